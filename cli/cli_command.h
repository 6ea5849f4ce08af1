#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <string>
#include <variant>
#include <vector>

namespace tessary::cli {

// One command group of tessary-cli ("portfolio", "rates", "login"…). A *_commands.cpp file
// registers its groups with a static CommandRegistration.
struct Command {
    const char* name;
    const char* usage; // one or more lines, without the program name
    int (*run)(const QStringList& args); // the arguments after the group name; returns the exit code
};

const std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

void writeOut(const QByteArray& bytes);
// Pieces of one text, written straight after each other.
void writeOut(const std::vector<std::string>& pieces);
void writeOut(const QString& text);
void writeErr(const QString& text);
// "error: " + message on stderr; returns kExitFailure.
int fail(const QString& message);
// The usage text of one group on stderr; returns kExitUsage.
int usageError(const char* group);

// Input files are read whole; anything larger is refused rather than read without end.
inline constexpr qint64 kMaxInputBytes = qint64(1) << 30;
// The bytes of an input file without a leading UTF-8 byte-order mark, or why it cannot be read:
// missing, not a regular file (a folder, a device), larger than kMaxInputBytes.
std::variant<QByteArray, QString> readInputFile(const QString& path);

// An error as the user reads it: the typed errors' own message, without their class name.
QString errorText(const std::exception& error);

// One line from stdin without its line end (secrets: never echoed, never logged).
QString readStdinLine();

} // namespace tessary::cli
