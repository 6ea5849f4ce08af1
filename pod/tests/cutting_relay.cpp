#include "pod/tests/cutting_relay.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <utility>

CuttingRelay::CuttingRelay(quint16 serverPort) : _serverPort(serverPort)
{
    _listener.listen(QHostAddress::LocalHost, 0);
    connect(&_listener, &QTcpServer::newConnection, this, &CuttingRelay::accept);
}

QString CuttingRelay::viaRelay(const QString& serverUrl) const
{
    QString url = serverUrl;
    return url.replace(QStringLiteral("localhost:%1").arg(_serverPort), QStringLiteral("localhost:%1").arg(port()));
}

void CuttingRelay::accept()
{
    while (QTcpSocket* client = _listener.nextPendingConnection()) {
        ++_connections;
        client->setParent(this);
        if (_toCut > 0) {
            --_toCut;
            connect(client, &QTcpSocket::readyRead, client, [this, client] {
                client->readAll();
                ++_cut;
                client->abort();
                client->deleteLater();
            });
            continue;
        }
        if (_toHold > 0) {
            --_toHold;
            connect(client, &QTcpSocket::readyRead, client, [this, client, counted = false]() mutable {
                client->readAll();
                if (!std::exchange(counted, true))
                    ++_held;
            });
            continue;
        }
        auto* server = new QTcpSocket(client);
        auto pending = std::make_shared<QByteArray>();
        const QByteArray relayHost = QStringLiteral("localhost:%1").arg(port()).toLatin1();
        const QByteArray serverHost = QStringLiteral("localhost:%1").arg(_serverPort).toLatin1();
        connect(client, &QTcpSocket::readyRead, client, [=, this] {
            QByteArray bytes = client->readAll().replace(relayHost, serverHost);
            _relayed += int(bytes.count(" HTTP/1.1\r\n"));
            _bytes += bytes;
            if (server->state() == QAbstractSocket::ConnectedState)
                server->write(bytes);
            else
                pending->append(bytes);
        });
        connect(server, &QTcpSocket::connected, server, [=] {
            server->write(*pending);
            pending->clear();
        });
        connect(server, &QTcpSocket::readyRead, server, [=] { client->write(server->readAll()); });
        connect(server, &QTcpSocket::disconnected, client, [=] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, client, [=] {
            server->disconnectFromHost();
            client->deleteLater();
        });
        server->connectToHost(QHostAddress::LocalHost, _serverPort);
    }
}
