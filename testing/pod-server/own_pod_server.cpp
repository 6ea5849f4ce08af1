/*
 * Drives a pod server through shell scripts that find the instance by the info file path given as
 * their first argument. The constructor starts it and publishes that path in the environment;
 * kill, start, hang and resume pass a verb to restart.sh; the destructor stops it.
 */
#include "testing/pod-server/own_pod_server.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace tessary::testing {

OwnPodServer::OwnPodServer() : _info(_state.filePath(QStringLiteral("pod-server.json")))
{
    run(QStringLiteral("start.sh"), {_info});
    // Reached only when start.sh succeeded, since run() throws otherwise.
    qputenv("TESSARY_POD_SERVER_INFO", _info.toLocal8Bit());
}

OwnPodServer::~OwnPodServer()
{
    // Bypasses run(), because an exception leaving a destructor would end the process.
    QProcess::execute(QStringLiteral(TESSARY_POD_SERVER_SCRIPTS "/stop.sh"), {_info});
}

void OwnPodServer::kill()
{
    run(QStringLiteral("restart.sh"), {_info, QStringLiteral("kill")});
}

void OwnPodServer::start()
{
    run(QStringLiteral("restart.sh"), {_info, QStringLiteral("start")});
}

void OwnPodServer::hang()
{
    run(QStringLiteral("restart.sh"), {_info, QStringLiteral("hang")});
}

void OwnPodServer::resume()
{
    run(QStringLiteral("restart.sh"), {_info, QStringLiteral("resume")});
}

QString OwnPodServer::dataFolder() const
{
    QFile work(_state.filePath(QStringLiteral("pod-server.workdir")));
    if (!work.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(work.readAll().trimmed()) + QStringLiteral("/data");
}

void OwnPodServer::run(const QString& script, const QStringList& args) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(TESSARY_POD_SERVER_SCRIPTS "/") + script, args);
    // Three minutes at most; a timeout, a crash and a nonzero exit code all throw.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(("pod server script failed: " + script).toStdString());
}

} // namespace tessary::testing
