/*
 * Accepts connections on a loopback port and chooses for each whether to cut it, swallow its
 * requests, or pair it with a second socket to the server. A relayed pair runs on socket signals
 * and timers alone, and its handlers share one state record that says what is being held back.
 * Sockets are owned in a chain, relay to client to server socket, so deleting a client ends its
 * pair. The session built at the end sends pod traffic here while signing for the server's real
 * port.
 */
#include "pod/tests/cutting_relay.h"

#include "pod/address/pod_paths.h"
#include "pod/http/pod_http_client.h"
#include "pod/resources/app_resources.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

CuttingRelay::CuttingRelay(quint16 serverPort) : _serverPort(serverPort)
{
    // Port 0 lets the system pick a free port, which port() then reports.
    _listener.listen(QHostAddress::LocalHost, 0);
    connect(&_listener, &QTcpServer::newConnection, this, &CuttingRelay::accept);
}

QString CuttingRelay::viaRelay(const QString& serverUrl) const
{
    QString url = serverUrl;
    // With the server on 40001 and the relay on 50002, "localhost:40001/x" becomes
    // "localhost:50002/x"; a URL without that text comes back unchanged.
    return url.replace(QStringLiteral("localhost:%1").arg(_serverPort), QStringLiteral("localhost:%1").arg(port()));
}

void CuttingRelay::cutOpenConnections()
{
    // Direct children are the client sockets adopted in accept(). Server sockets hang below them
    // and close through the client's disconnected handler.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
        socket->abort();
}

void CuttingRelay::accept()
{
    while (QTcpSocket* client = _listener.nextPendingConnection()) {
        ++_connections;
        client->setParent(this);
        // Cuts are used up before holds: with one of each set, the first connection is cut, the
        // second held and the third relayed.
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
            // `counted` lives in this connection's closure, so a request arriving in several reads
            // adds one to _held.
            connect(client, &QTcpSocket::readyRead, client, [this, client, counted = false]() mutable {
                client->readAll();
                if (!std::exchange(counted, true))
                    ++_held;
            });
            continue;
        }
        relay(client);
    }
}

// One relayed connection, with what it holds back while a slowed request or answer waits.
struct CuttingRelay::Relayed {
    QByteArray forServer; // until the connection to the server is made
    bool holdingRequest = false;
    QByteArray heldRequest;
    std::chrono::milliseconds answerDelay{}; // for the next answer, when a slowed request asked it
    bool holdingAnswer = false;
    QByteArray heldAnswer;
    bool serverClosed = false;
    bool clientGone = false;
};

// Read as each request arrives: one already held keeps the delays it started with.
void CuttingRelay::delayRequests(
    const QByteArray& match, std::chrono::milliseconds beforeForwarding, std::chrono::milliseconds inAnswer)
{
    _delayMatch = match;
    _delayBefore = beforeForwarding;
    _delayAnswer = inAnswer;
}

void CuttingRelay::relay(QTcpSocket* client)
{
    auto* server = new QTcpSocket(client);
    auto state = std::make_shared<Relayed>();
    const QByteArray relayHost = QStringLiteral("localhost:%1").arg(port()).toLatin1();
    const QByteArray serverHost = QStringLiteral("localhost:%1").arg(_serverPort).toLatin1();
    const auto toServer = [=, this](const QByteArray& bytes) {
        // Counts ends of request lines, so body chunks add nothing and two requests in one chunk
        // add two.
        _relayed += int(bytes.count(" HTTP/1.1\r\n"));
        _bytes += bytes;
        if (server->state() == QAbstractSocket::ConnectedState)
            server->write(bytes);
        else
            state->forServer.append(bytes);
    };
    connect(client, &QTcpSocket::readyRead, client, [=, this] {
        const QByteArray bytes = client->readAll().replace(relayHost, serverHost);
        // The client sends its next request only after the answer to the last: a request starts
        // a read.
        const QByteArray requestLine = bytes.left(bytes.indexOf("\r\n"));
        // The " HTTP/1.1" ending keeps a later chunk of a body from being taken for a new request,
        // even if it contains the match.
        if (!state->holdingRequest && !_delayMatch.isEmpty() && requestLine.endsWith(" HTTP/1.1")
            && requestLine.contains(_delayMatch)) {
            ++_delayed;
            state->holdingRequest = true;
            state->answerDelay = _delayAnswer;
            // Even a zero delay goes through the event loop, so the bytes wait in heldRequest
            // first. With the client as context, the timer dies with it.
            QTimer::singleShot(_delayBefore, client, [=] {
                state->holdingRequest = false;
                if (!state->clientGone)
                    toServer(std::exchange(state->heldRequest, {}));
            });
        }
        if (state->holdingRequest)
            state->heldRequest += bytes;
        else
            toServer(bytes);
    });
    connect(server, &QTcpSocket::connected, server, [=] { server->write(std::exchange(state->forServer, {})); });
    connect(server, &QTcpSocket::readyRead, server, [=] {
        const QByteArray bytes = server->readAll().replace(serverHost, relayHost);
        // The delay runs from the answer's first bytes, and taking it out of the state limits it
        // to this one answer.
        if (state->answerDelay.count() > 0 && !state->holdingAnswer) {
            state->holdingAnswer = true;
            QTimer::singleShot(std::exchange(state->answerDelay, {}), client, [=] {
                state->holdingAnswer = false;
                client->write(std::exchange(state->heldAnswer, {}));
                // The server's close was put off while the answer was held, so it is passed on
                // here, after the write.
                if (state->serverClosed)
                    client->disconnectFromHost();
            });
        }
        if (state->holdingAnswer)
            state->heldAnswer += bytes;
        else
            client->write(bytes);
    });
    connect(server, &QTcpSocket::disconnected, client, [=] {
        state->serverClosed = true;
        // Closing now would lose the held answer; the timer closes instead.
        if (!state->holdingAnswer)
            client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, client, [=] {
        state->clientGone = true; // what it still held never reaches the server
        server->disconnectFromHost();
        // Deferred because this runs inside the client's own signal, possibly while
        // cutOpenConnections() walks its list.
        client->deleteLater();
    });
    server->connectToHost(QHostAddress::LocalHost, _serverPort);
}

namespace {

tessary::pod::PodSessionSetup relayedSession(const CuttingRelay& relay, const QString& webId)
{
    using namespace tessary::pod;
    // Must be read before the new session exists, since its signer and folder name are carried
    // over.
    const PodSession& login = PodSession::active();
    const QString relayed = relay.viaRelay(webId);
    const int serverPort = QUrl(tessary::testing::podServer().baseUrl).port();
    PodRequestSigner signer = [serverPort, inner = login.signer()](QUrl url, QByteArray method) {
        // Changes just the signer's copy of the URL: the request still goes to the relay.
        url.setPort(serverPort);
        return inner(url, method);
    };
    return PodSessionSetup{
        std::move(signer), [relayed] { return std::optional<QString>(relayed); }, login.appDirName()};
}

} // namespace

ThroughRelay::ThroughRelay(const CuttingRelay& relay, const QString& webId) : _session(relayedSession(relay, webId)) { }
