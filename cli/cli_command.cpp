#include "cli/cli_command.h"

#include "auth/models/solid_auth_exceptions.h"
#include "pod/core/pod_exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>

namespace tessary::cli {
namespace {

std::vector<Command>& registry()
{
    // A function-local static is built on first use. Registrations run from static constructors in
    // other source files, whose order is not fixed, so a plain global vector might not exist yet
    // when the first one arrives.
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
    // Written by length, not as a C string, so zero bytes in binary content pass through.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void writeOut(const std::vector<std::string>& pieces)
{
    for (const std::string& piece : pieces)
        std::fwrite(piece.data(), 1, piece.size(), stdout);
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
    // A group name that is not registered prints nothing, yet the caller still gets the usage exit
    // code.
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

std::variant<QByteArray, QString> readInputFile(const QString& path)
{
    const auto refused = [&path](const QString& why) { return QStringLiteral("cannot read %1: %2").arg(path, why); };
    const QFileInfo info(path);
    // These checks apply to paths that exist; a missing file falls through to open(), whose error
    // text then gives the reason. Testing the type first keeps a folder or device from being
    // opened at all.
    if (info.exists() && info.isDir())
        return refused(QStringLiteral("it is a folder, not a file"));
    if (info.exists() && !info.isFile())
        return refused(QStringLiteral("it is not a regular file"));
    if (info.exists() && info.size() > kMaxInputBytes)
        return refused(QStringLiteral("it is larger than 1 GiB"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(file.errorString());
    // One byte over the limit tells a file that grew since it was looked at.
    QByteArray bytes = file.read(kMaxInputBytes + 1);
    // read() can return fewer bytes, or none, after an error, so the error state is what tells a
    // failed read from a short or empty file.
    if (file.error() != QFile::NoError)
        return refused(file.errorString());
    if (bytes.size() > kMaxInputBytes)
        return refused(QStringLiteral("it is larger than 1 GiB"));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}

QString errorText(const std::exception& error)
{
    if (const auto* typed = dynamic_cast<const pod::PodException*>(&error))
        return typed->message();
    if (const auto* discovery = dynamic_cast<const auth::SolidAuthDiscoveryException*>(&error))
        return QStringLiteral("the login server of %1 could not be found: %2")
            .arg(discovery->webId, discovery->message);
    if (const auto* token = dynamic_cast<const auth::SolidAuthTokenException*>(&error))
        return token->message;
    return QString::fromUtf8(error.what());
}

QString readStdinLine()
{
    std::string line;
    // At end of input the line stays empty, so callers see no input and a blank line as the same
    // thing. A trailing carriage return from Windows line ends is dropped below, or it would
    // become part of a key.
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace tessary::cli
