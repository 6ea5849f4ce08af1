#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tessary::cli::testing {

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built tessary-cli as a separate process, with optional stdin and extra environment.
CliResult runCli(const QStringList& args, const QByteArray& stdinText = {},
                 const QProcessEnvironment& extraEnv = {}, int timeoutMs = 60000);

QString testdataPath(const QString& name);

} // namespace tessary::cli::testing
