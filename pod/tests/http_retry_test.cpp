// The retry layer against a loopback server that drops connections without answering.
#include "pod/solid/api/pod_http_client.h"
#include "pod/tests/pod_test_support.h"
#include "platform/run_sync.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace tessary::pod {
namespace {

// Closes the first `dropCount` connections at once; answers later ones with 200 "ok".
class DroppingServer {
public:
    explicit DroppingServer(int dropCount) : _dropCount(dropCount)
    {
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                // The count before the increment decides: with a drop count of 1, connection 0 is
                // dropped and connection 1 is answered.
                if (_connections++ < _dropCount) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    // The length matches the two bytes of "ok". Closing after each answer stops
                    // the client from reusing a connection, so the connection count also shows a
                    // resend.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 asks for a free port, and url() is right only once this has run.
        _server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/r").arg(_server.serverPort())); }
    int connections() const { return _connections; }

private:
    QTcpServer _server;
    int _dropCount;
    int _connections = 0;
};

// How many connections one attempt of `method` uses up when every connection is dropped (the
// platform client may reconnect on its own before it reports the failure).
int connectionsPerFailedAttempt()
{
    // 1000 is meant to be more than one attempt can use up, so no connection is answered and the
    // attempt must fail.
    DroppingServer server(1000);
    // POST is used because the retry layer does not resend it, so the count belongs to a single
    // attempt.
    EXPECT_THROW(platform::runSync(sendPodRequest("POST", server.url(), {})), std::runtime_error);
    return server.connections();
}

TEST(PodHttpRetry, ResendsIdempotentMethodsOnceAfterAConnectionFailureButNeverPostOrPatch)
{
    testing::ensureApp();
    const int perAttempt = connectionsPerFailedAttempt();
    ASSERT_GE(perAttempt, 1);

    for (const QByteArray method : {"GET", "HEAD", "PUT", "DELETE"}) {
        // Just enough drops to use up the first attempt. If an attempt takes 2 connections, both
        // are dropped and the resend gets the third, which makes the expected count 3.
        DroppingServer server(perAttempt);
        const PodReply reply = platform::runSync(sendPodRequest(method, server.url(), {}, "x"));
        EXPECT_EQ(reply.status, 200) << method.constData();
        EXPECT_EQ(server.connections(), perAttempt + 1) << method.constData();
    }
    for (const QByteArray method : {"POST", "PATCH"}) {
        DroppingServer server(perAttempt);
        EXPECT_THROW(platform::runSync(sendPodRequest(method, server.url(), {}, "x")), std::runtime_error)
            << method.constData();
        // The next connection would have been answered, so a resend would show twice: as a missing
        // exception and as a higher count.
        EXPECT_EQ(server.connections(), perAttempt) << method.constData();
    }
}

TEST(PodHttpRetry, ASecondConnectionFailureIsRaised)
{
    testing::ensureApp();
    // Both the first attempt and the resend meet dropped connections, so the failure has to reach
    // the caller instead of being retried further.
    DroppingServer server(1000);
    EXPECT_THROW(platform::runSync(sendPodRequest("GET", server.url(), {})), std::runtime_error);
}

// An answer with an error status proves that the server received the request, so it is returned as
// a reply and not treated as a connection failure.
TEST(PodHttpRetry, AnHttpErrorStatusIsNotResent)
{
    testing::ensureApp();
    QTcpServer server;
    int requests = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &requests] {
            socket->readAll();
            // Counts requests rather than connections, so connections opened without sending
            // anything do not matter.
            ++requests;
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        });
    });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/r").arg(server.serverPort()));
    // GET is a method that would be resent after a dropped connection, so the single request shows
    // that the status alone starts no retry.
    EXPECT_EQ(platform::runSync(sendPodRequest("GET", url, {})).status, 503);
    EXPECT_EQ(requests, 1);
}

} // namespace
} // namespace tessary::pod
