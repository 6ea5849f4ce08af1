#include "host/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <unistd.h>

namespace tessary::host {

namespace {
const QByteArray raiseRequest = QByteArrayLiteral("raise\n");
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), _name(std::move(name))
{
    // Only the same user may reach the socket.
    _server.setSocketOptions(QLocalServer::UserAccessOption);
}

QString SingleInstance::defaultName()
{
    // The desktop session's own folder; without one, a name in the temporary folder per user.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("tessary.socket"));
    return QStringLiteral("tessary-%1").arg(::getuid());
}

bool SingleInstance::signalRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(raiseRequest);
    // The write above only queues the bytes; they must leave before the socket is destroyed on
    // return.
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> onRaise)
{
    _onRaise = std::move(onRaise);
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections.
        while (QLocalSocket* socket = _server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().contains("raise") && _onRaise)
                    _onRaise();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    if (_server.listen(_name))
        return true;
    // No one answered on the name, so what is left of it belongs to a program that ended.
    QLocalServer::removeServer(_name);
    return _server.listen(_name);
}

} // namespace tessary::host
