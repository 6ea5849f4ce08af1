#pragma once

#include <QByteArray>
#include <QList>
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
CliResult runCli(const QStringList& args, const QByteArray& stdinText = {}, const QProcessEnvironment& extraEnv = {},
    int timeoutMs = 60000);

// Starts one tessary-cli per argument list at once and waits for all of them.
QList<CliResult> runCliTogether(const QList<QStringList>& runs, int timeoutMs = 120000);

QString testdataPath(const QString& name);

} // namespace tessary::cli::testing
