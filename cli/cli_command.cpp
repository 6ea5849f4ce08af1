#include "cli/cli_command.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace tessary::cli {
namespace {

std::vector<Command>& registry()
{
    static std::vector<Command> all;
    return all;
}

} // namespace

const std::vector<Command>& commands()
{
    return registry();
}

CommandRegistration::CommandRegistration(Command command)
{
    registry().push_back(command);
}

void writeOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void writeOut(const QString& text)
{
    writeOut(text.toUtf8());
}

void writeErr(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

int fail(const QString& message)
{
    writeErr(QStringLiteral("error: ") + message + QLatin1Char('\n'));
    return kExitFailure;
}

int usageError(const char* group)
{
    for (const Command& c : commands()) {
        if (QLatin1String(c.name) == QLatin1String(group)) {
            writeErr(QStringLiteral("usage:\n"));
            for (const QString& line : QString::fromUtf8(c.usage).split(QLatin1Char('\n')))
                writeErr(QStringLiteral("  tessary-cli ") + line + QLatin1Char('\n'));
            return kExitUsage;
        }
    }
    return kExitUsage;
}

QString readStdinLine()
{
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace tessary::cli
