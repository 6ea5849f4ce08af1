#include "cli/tests/cli_runner.h"

#include <QProcess>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace tessary::cli::testing {

CliResult runCli(
    const QStringList& args, const QByteArray& stdinText, const QProcessEnvironment& extraEnv, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : extraEnv.keys())
        env.insert(key, extraEnv.value(key));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TESSARY_CLI_PATH), args);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "tessary-cli did not start";
        return {};
    }
    process.write(stdinText);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "tessary-cli did not finish in time: " << args.join(QLatin1Char(' ')).toStdString();
        return {};
    }
    CliResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QList<CliResult> runCliTogether(const QList<QStringList>& runs, int timeoutMs)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& args : runs) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(QStringLiteral(TESSARY_CLI_PATH), args);
    }
    QList<CliResult> results;
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess& process = *processes[i];
        process.closeWriteChannel();
        CliResult result;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "tessary-cli did not finish in time: "
                          << runs[qsizetype(i)].join(QLatin1Char(' ')).toStdString();
        } else if (process.exitStatus() == QProcess::NormalExit) {
            result.exitCode = process.exitCode();
        }
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        results.append(result);
    }
    return results;
}

QString testdataPath(const QString& name)
{
    return QStringLiteral(TESSARY_CLI_TESTDATA) + QLatin1Char('/') + name;
}

} // namespace tessary::cli::testing
