#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A loopback TCP relay in front of the test pod server that can cut connections: each of the next
// `cut` connections is closed as soon as its first request bytes arrive, with no answer, the way a
// server drops a kept-alive connection. It can also hold connections: their requests are read
// and never answered, as by a server that hangs. Other connections are relayed with their Host
// header pointed at the server (which answers only for its own address). It counts what passes.
class CuttingRelay : public QObject {
public:
    explicit CuttingRelay(quint16 serverPort);

    quint16 port() const { return _listener.serverPort(); }
    // The same address on the relay: the server's port replaced by the relay's.
    QString viaRelay(const QString& serverUrl) const;

    void cutNextConnections(int count) { _toCut = count; }
    void holdNextConnections(int count) { _toHold = count; }
    int connections() const { return _connections; }
    int cutConnections() const { return _cut; }
    // Held connections whose request bytes have arrived.
    int heldRequests() const { return _held; }
    // Requests that reached the server, and their bytes.
    int relayedRequests() const { return _relayed; }
    const QByteArray& relayedBytes() const { return _bytes; }

private:
    void accept();

    QTcpServer _listener;
    quint16 _serverPort;
    int _toCut = 0;
    int _toHold = 0;
    int _held = 0;
    int _connections = 0;
    int _cut = 0;
    int _relayed = 0;
    QByteArray _bytes;
};
