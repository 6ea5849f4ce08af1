#pragma once

#include "pod/core/pod_session.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>

// A loopback TCP relay in front of the test pod server that can cut connections: each of the next
// `cut` connections is closed as soon as its first request bytes arrive, with no answer, the way a
// server drops a kept-alive connection. It can also hold connections: their requests are read
// and never answered, as by a server that hangs. Other connections are relayed with the server's
// address in place of the relay's (the server answers only for its own) and the relay's in place of
// the server's in the answers, so that the documents name what the client asked for; chosen
// requests can be slowed down. (Both addresses have as many digits, as ephemeral ports do, so
// lengths stay right; one split across two reads is left as it is.) It counts what passes.
class CuttingRelay : public QObject {
public:
    explicit CuttingRelay(quint16 serverPort);

    quint16 port() const { return _listener.serverPort(); }
    // The same address on the relay: the server's port replaced by the relay's.
    QString viaRelay(const QString& serverUrl) const;

    void cutNextConnections(int count) { _toCut = count; }
    // Drops every connection open now, as a server that goes away mid-transfer.
    void cutOpenConnections();
    void holdNextConnections(int count) { _toHold = count; }
    // Each request whose request line contains `match` (for example "PUT " or "/accounts.ttl")
    // reaches the server `beforeForwarding` late, and its answer the client `inAnswer` late. Bytes
    // still held when the client gives up are dropped: the server never sees that request.
    void delayRequests(
        const QByteArray& match, std::chrono::milliseconds beforeForwarding, std::chrono::milliseconds inAnswer = {});
    void stopDelaying() { _delayMatch.clear(); }
    // Requests slowed so far.
    int delayedRequests() const { return _delayed; }
    int connections() const { return _connections; }
    int cutConnections() const { return _cut; }
    // Held connections whose request bytes have arrived.
    int heldRequests() const { return _held; }
    // Requests that reached the server, and their bytes.
    int relayedRequests() const { return _relayed; }
    const QByteArray& relayedBytes() const { return _bytes; }

private:
    void accept();

    struct Relayed;
    void relay(QTcpSocket* client);

    QTcpServer _listener;
    quint16 _serverPort;
    int _toCut = 0;
    int _toHold = 0;
    int _held = 0;
    int _connections = 0;
    int _cut = 0;
    int _relayed = 0;
    QByteArray _delayMatch;
    std::chrono::milliseconds _delayBefore{};
    std::chrono::milliseconds _delayAnswer{};
    int _delayed = 0;
    QByteArray _bytes;
};

// While it lives, this process's pod requests go through the relay, signed for the server's own
// address (which the proofs must name): the logged-in WebID's pod seen through the relay.
// Its own pod session on top of the program's: fresh connections and key caches.
class ThroughRelay {
public:
    ThroughRelay(const CuttingRelay& relay, const QString& webId);

private:
    tessary::pod::PodSession _session;
};
