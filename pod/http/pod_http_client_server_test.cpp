/*
 * Checks what the pod client does when connections fail, stall, trickle, overflow or redirect, by
 * sending real requests over loopback and reading the outcome from three places: the answer or
 * error text, the captured log, and what the server side counted. Requests to the test pod server
 * go through a relay that can cut or hold connections, while a small scripted server stands in
 * where the answer itself has to be malformed or endless. A session must exist before the client
 * is asked for, since the client belongs to the session in force; some tests put their own
 * session, with its own signer, over the fixture's. Servers and client share one event loop, which
 * wait() runs.
 */
#include "pod/http/pod_http_client.h"

#include "auth/session/auth_data_manager.h"
#include "platform/preferences_store.h"
#include "pod/http/start_reads.h"
#include "pod/session/login_pod_session.h"
#include "pod/session/login_session.h"

#include "pod/tests/cutting_relay.h"
#include "pod/tests/error_of.h"
#include "pod/tests/gtest_qt_printers.h"
#include "pod/tests/test_event_loop.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QCoroTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace tessary::pod;

namespace {

// A session whose requests carry what `signer` gives (no WebID: these tests name full URLs).
PodSession signedBy(PodRequestSigner signer)
{
    // Built directly in the caller's variable, with no copy or move on the way, so the session
    // lives just as long as that variable does.
    return PodSession(PodSessionSetup{std::move(signer), {}, {}});
}

// Gives each test a session that signs nothing, a relay in front of the test pod server and an
// empty log. The members are built in declaration order and depend on it: the application comes
// before the Qt objects, and the relay before the root address that is derived from it. They are
// destroyed in reverse.
class PodHttpClientTest : public ::testing::Test {
protected:
    // The log outlives a single test, so lines left by an earlier one would be counted by
    // retryLines().
    void SetUp() override { capturedLog().clear(); }
    void TearDown() override
    {
        // Tests shorten these times to one second; left in place, that would reach the tests that
        // run afterwards. TearDown also runs after a failed assertion, so the defaults come back
        // either way.
        tessary::platform::preferences()->remove(QString::fromLatin1(kPodTransferTimeoutKey));
        tessary::platform::preferences()->remove(QString::fromLatin1(kPodRequestDeadlineKey));
    }

    // Runs the event loop until the relay has read the request of a held connection.
    void waitForHeldRequest()
    {
        // Polls at most 500 times with 10 ms between, about 5 s, so that a request that never
        // arrives fails the test instead of hanging it.
        for (int i = 0; i < 500 && relay.heldRequests() == 0; ++i)
            wait(QCoro::sleepFor(std::chrono::milliseconds(10)));
        // A fatal assertion inside a helper leaves only the helper: the calling test goes on after
        // a failure here.
        ASSERT_EQ(relay.heldRequests(), 1);
    }

    // The comma expression calls ensureTestApp() for its effect while the members are being built;
    // the value true only gives the member something to hold.
    const bool app = (ensureTestApp(), true);
    // Anonymous requests: these tests are about connections, not logins. Each test starts without
    // kept-alive connections.
    PodSession session = signedBy([](QUrl, QByteArray) -> QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> {
        co_return QList<std::pair<QByteArray, QByteArray>>{};
    });
    // The relay needs the port spelled out in the base URL: QUrl::port() returns -1 when there is
    // none.
    CuttingRelay relay{quint16(QUrl(tessary::testing::podServer().baseUrl).port())};
    // Grace's pod root is readable by anybody, so these requests need no login.
    const QString root = relay.viaRelay(tessary::testing::podServer().account("judy").podUrl);

    // Counts the client's own resends by their log text. Qt's silent reconnect writes no such
    // line, so a request can use two connections and still count zero here.
    int retryLines() const { return int(capturedLog().filter(QStringLiteral("after connection error")).size()); }
};

// A server of the test's own on loopback that answers each request as `answer` says.
class HostileServer {
public:
    // One parsed request. Its body is waited for and then dropped, so tests can check the method,
    // path and headers only.
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const
        {
            // The first match wins whatever its case. An absent header and one with an empty value
            // both come back empty, so comparing with "" covers both.
            for (const auto& [key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
    };
    using Answer = std::function<void(QTcpSocket*, const Request&)>;

    explicit HostileServer(Answer answer) : _answer(std::move(answer))
    {
        // No port is given, so the system picks a free one and several servers can run side by
        // side; url() reads the chosen port back.
        EXPECT_TRUE(_listener.listen(QHostAddress::LocalHost));
        QObject::connect(&_listener, &QTcpServer::newConnection, &_listener, [this] {
            // Takes every connection waiting at that moment, as more than one may be pending when
            // the signal is handled. The sockets are children of the listener and go with it.
            while (QTcpSocket* socket = _listener.nextPendingConnection())
                serve(socket);
        });
    }

    QUrl url(const QString& path) const
    {
        // The path is filled in last, so a percent sequence in it is not mistaken for a place
        // marker.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_listener.serverPort()).arg(path));
    }
    const QList<Request>& requests() const { return _requests; }

    // Writes `piece` again and again, every `every`, until the client goes away.
    static void keepWriting(QTcpSocket* socket, QByteArray piece, std::chrono::milliseconds every = {})
    {
        // Owned by the socket, the timer ends with it: serve() deletes the socket on
        // disconnection, and that stops the writing. The default interval of zero fires on each
        // pass of the event loop.
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, piece] {
            // Holds back while four pieces or more are still unsent, or an endless body would pile
            // up in memory whenever the client reads slowly. With 64 KiB pieces writing pauses at
            // 256 KiB, so less than 320 KiB is ever queued.
            if (socket->bytesToWrite() < 4 * piece.size())
                socket->write(piece);
        });
        timer->start(every);
    }

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Kept across readyRead signals because a request may arrive in several parts. The
        // connected lambda shares ownership, so the buffer lasts as long as the connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // One read can complete several requests on a kept-alive connection; the loop takes
            // them one by one and leaves when the rest is not yet a whole request.
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request request;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                // "GET /doc HTTP/1.1" gives "GET" and "/doc". value() yields an empty array for a
                // part that is absent, where indexing would be out of range.
                const QList<QByteArray> first = lines.first().trimmed().split(' ');
                request.method = first.value(0);
                request.path = first.value(1);
                qsizetype length = 0;
                for (const QByteArray& line : lines.mid(1)) {
                    const qsizetype colon = line.indexOf(':');
                    request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
                    if (request.headers.last().first.compare("content-length", Qt::CaseInsensitive) == 0)
                        length = request.headers.last().second.toLongLong();
                }
                // The 4 is the blank line's "\r\n\r\n". A PUT with a 15-byte body is complete at
                // end + 19 bytes; until then nothing is removed, and the next readyRead parses the
                // headers again from the start.
                if (buffer->size() < end + 4 + length)
                    return;
                buffer->remove(0, end + 4 + length);
                // Recorded before it is answered, so the count already includes a request whose
                // answer is cut off or never ends.
                _requests.append(request);
                _answer(socket, request);
            }
        });
    }

    Answer _answer;
    QTcpServer _listener;
    QList<Request> _requests;
};

} // namespace

// Two cuts use up the first attempt (its connection and Qt's reconnect), and the resend gets
// through on the third connection. Hence two cuts, one relayed request and one log line.
TEST_F(PodHttpClientTest, GetIsSentOnceMoreAfterAConnectionFailure)
{
    // Qt reconnects once by itself; the second cut connection reaches the retry layer.
    relay.cutNextConnections(2);
    // Whoever watches the body sees each attempt start over, then the whole body as it grows.
    int startsOver = 0;
    QByteArray watched;
    const BodyWatcher watch = [&](QByteArrayView received, qsizetype) {
        if (received.isEmpty())
            ++startsOver;
        // Within an attempt each call must show at least one byte more than the call before; an
        // empty view is accepted at any time and resets the comparison.
        EXPECT_GE(received.size(), received.isEmpty() ? 0 : watched.size() + 1);
        watched = received.toByteArray();
    };
    const PodResponse response = wait(PodHttpClient::instance().send({"get", QUrl(root), {}, {}, watch}));
    EXPECT_EQ(response.status, 200);
    // One empty view for the first attempt and one for the resend. Qt's own reconnect is not
    // announced to the watcher.
    EXPECT_EQ(startsOver, 2);
    EXPECT_EQ(watched, response.body);
    EXPECT_FALSE(response.body.isEmpty());
    EXPECT_TRUE(response.header("content-type").startsWith("text/turtle"));
    EXPECT_EQ(relay.cutConnections(), 2);
    EXPECT_EQ(relay.relayedRequests(), 1);
    ASSERT_EQ(retryLines(), 1);
    EXPECT_TRUE(capturedLog()
                    .filter(QStringLiteral("after connection error"))
                    .first()
                    .startsWith(QStringLiteral("Retrying GET ") + root + QStringLiteral(" after connection error: ")));
}

// Ten cuts are more than two attempts can use up, even at two connections each, so no attempt gets
// through and the single log line shows where the client stops.
TEST_F(PodHttpClientTest, OnlyOneResend)
{
    relay.cutNextConnections(10);
    EXPECT_THROW(
        wait(PodHttpClient::instance().send({"PUT", QUrl(root + "x.txt"), {{"Content-Type", "text/plain"}}, "x"})),
        PodConnectionError);
    EXPECT_EQ(retryLines(), 1);
    EXPECT_EQ(relay.relayedRequests(), 0);
}

TEST_F(PodHttpClientTest, PostAndPatchAreNeverResent)
{
    for (const QByteArray& method : {QByteArray("POST"), QByteArray("PATCH")}) {
        SCOPED_TRACE(method.toStdString());
        capturedLog().clear();
        // Just enough cuts to fail one attempt together with Qt's reconnect. A resend by the
        // client would find the relay open and succeed, so the expected exception itself proves
        // there was none.
        relay.cutNextConnections(2);
        EXPECT_THROW(wait(PodHttpClient::instance().send({method, QUrl(root), {{"Content-Type", "text/plain"}}, "x"})),
            PodConnectionError);
        EXPECT_EQ(retryLines(), 0);
        relay.cutNextConnections(0);
    }
}

TEST_F(PodHttpClientTest, HttpStatusesAreAnswersNotRetried)
{
    // Anonymous access to a private resource: 401, passed up as it is.
    const PodResponse response = wait(PodHttpClient::instance().send({"GET", QUrl(root + "private.ttl"), {}, {}}));
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(relay.relayedRequests(), 1);
    EXPECT_EQ(retryLines(), 0);
}

TEST_F(PodHttpClientTest, ClosedClientIsMadeAgainAndKeepsConnectionsAlive)
{
    // instance() is called anew for each request instead of keeping a reference, because closing
    // ends the client that the reference would name.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wait(PodHttpClient::instance().send({"HEAD", QUrl(root), {}, {}})).status, 200);
    EXPECT_EQ(relay.connections(), 1) << "requests share one kept-alive connection";
    closePodHttpClient();
    EXPECT_EQ(wait(PodHttpClient::instance().send({"GET", QUrl(root), {}, {}})).status, 200);
    EXPECT_EQ(relay.connections(), 2);
}

TEST_F(PodHttpClientTest, WithoutALoginNothingIsSent)
{
    // The session's signer, with no session held (nothing in the secure store).
    tessary::auth::AuthDataManager::resetInMemoryState();
    // Takes the place of the fixture's session, whose signer would let the request out unsigned.
    // The signer used here needs a login and throws before a connection is opened.
    PodSession onTheLogin(loginSessionSetup());
    try {
        wait(PodHttpClient::instance().send({"GET", QUrl(root), {}, {}}));
        FAIL() << "sent without a login";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Authentication data not available. Please login first.");
    }
    EXPECT_EQ(relay.connections(), 0);
}

TEST_F(PodHttpClientTest, SignerHeadersGoOutWithEveryAttempt)
{
    // Declared before the session because the signer writes to it by reference and must not
    // outlive it.
    QList<QByteArray> signedMethods;
    PodSession signing
        = signedBy([&](QUrl url, QByteArray method) -> QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> {
              EXPECT_EQ(url, QUrl(root));
              signedMethods.append(method);
              co_return QList<std::pair<QByteArray, QByteArray>>{
                  {"Authorization", "DPoP not-a-token"}, {"DPoP", "not-a-proof"}};
          });
    relay.cutNextConnections(2);
    wait(PodHttpClient::instance().send({"get", QUrl(root), {}, {}}));
    // The request was given as "get", yet the signer sees "GET": the method is put in upper case
    // before signing. A single entry for two attempts means the resend reuses the first signature.
    EXPECT_EQ(signedMethods, QList<QByteArray>{"GET"}) << "signed once, for the method as sent";
    EXPECT_EQ(retryLines(), 1);
    // The resend that got through carried the headers.
    EXPECT_EQ(relay.relayedRequests(), 1);
    // The line breaks on both sides make this match a whole header line, not part of a longer name
    // or value.
    EXPECT_TRUE(relay.relayedBytes().contains("\r\nAuthorization: DPoP not-a-token\r\n"));
    EXPECT_TRUE(relay.relayedBytes().contains("\r\nDPoP: not-a-proof\r\n"));
}

TEST_F(PodHttpClientTest, LogoutWhileAPutIsPendingEndsItWithAnError)
{
    // A held connection has its request read but gets no answer, so the PUT is surely in flight
    // when the logout comes.
    relay.holdNextConnections(1);
    // A QCoro task starts running when it is created, so the PUT is under way before anything
    // waits for it; the task is awaited only after the logout, to collect its error.
    QCoro::Task<PodResponse> put
        = PodHttpClient::instance().send({"PUT", QUrl(root + "held.txt"), {{"Content-Type", "text/plain"}}, "x"});
    waitForHeldRequest();
    EXPECT_TRUE(wait(tessary::pod::logoutPod()));
    EXPECT_FALSE(PodHttpClient::isOpen());
    // Ended by the logout itself, not by the transfer time-out.
    EXPECT_EQ(tessary::pod::testing::errorOf([&] { wait(std::move(put)); }),
        "Operation canceled (the pod client was closed)");
    EXPECT_EQ(retryLines(), 0) << "an aborted request is not resent";
    EXPECT_EQ(relay.connections(), 1);
    // The next request gets a new client.
    EXPECT_EQ(wait(PodHttpClient::instance().send({"HEAD", QUrl(root), {}, {}})).status, 200);
}

TEST_F(PodHttpClientTest, ClosingWhileTheSignerWaitsSendsNothing)
{
    // The signer suspends (as a token refresh does); the client goes away meanwhile.
    PodSession slowSigner = signedBy([](QUrl, QByteArray) -> QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        co_return QList<std::pair<QByteArray, QByteArray>>{};
    });
    // Runs at once as far as the signer's 50 ms sleep and returns there, so the close on the next
    // line falls between signing and sending.
    QCoro::Task<PodResponse> get = PodHttpClient::instance().send({"GET", QUrl(root), {}, {}});
    closePodHttpClient();
    EXPECT_EQ(tessary::pod::testing::errorOf([&] { wait(std::move(get)); }),
        "Operation canceled (the pod client was closed)");
    EXPECT_EQ(relay.connections(), 0);
}

TEST_F(PodHttpClientTest, AStalledRequestEndsAfterTheTransferTimeOutAndIsNotResent)
{
    EXPECT_EQ(PodHttpClient::transferTimeout(), std::chrono::seconds(30)) << "the default";
    // The preference counts whole seconds; this is the "1 s" that appears in the message below.
    tessary::platform::preferences()->setInt(QString::fromLatin1(kPodTransferTimeoutKey), 1);
    relay.holdNextConnections(1);
    const std::string error = tessary::pod::testing::errorOf([&] {
        wait(PodHttpClient::instance().send({"GET", QUrl(root + "slow.ttl"), {}, {}}));
    });
    // Removing the path leaves scheme, host and port, to which the message adds a slash; the full
    // address follows after the method.
    EXPECT_EQ(error,
        "Cannot reach the pod server at " + QUrl(root).adjusted(QUrl::RemovePath).toString().toStdString()
            + "/: no answer to GET " + root.toStdString() + "slow.ttl within 1 s");
    EXPECT_EQ(relay.heldRequests(), 1);
    EXPECT_EQ(relay.connections(), 1) << "a stalled server is not asked again";
    EXPECT_EQ(retryLines(), 0);
}

TEST_F(PodHttpClientTest, AnAnswerCutShortIsAConnectionError)
{
    // A few bytes of an announced body, then the server hangs up: they are not the resource (a GET
    // is asked once more, then fails).
    HostileServer cutter([](QTcpSocket* socket, const HostileServer::Request&) {
        // Four bytes of the 100 announced. disconnectFromHost() still delivers what was written
        // before it closes, so the client does receive this part.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/turtle\r\nContent-Length: 100\r\n\r\n<#a>");
        socket->disconnectFromHost();
    });
    const std::string error = tessary::pod::testing::errorOf([&] {
        wait(PodHttpClient::instance().send({"GET", cutter.url("/doc.ttl"), {}, {}}));
    });
    EXPECT_NE(error.find("(4 of the answer's bytes arrived)"), std::string::npos) << error;
    // The first send and one resend. Qt does not reconnect by itself here, because bytes of the
    // answer had already arrived; otherwise there would be more requests.
    EXPECT_EQ(cutter.requests().size(), 2);
    EXPECT_EQ(retryLines(), 1);
}

TEST_F(PodHttpClientTest, AnswersLargerThanTheirBoundEndWithAnErrorAndAreNotAskedAgain)
{
    // Served endlessly: a body that announces 100 GB, or chunks without an end.
    HostileServer announcing([](QTcpSocket* socket, const HostileServer::Request&) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/turtle\r\nContent-Length: 100000000000\r\n\r\n");
        HostileServer::keepWriting(socket, QByteArray(64 * 1024, 'x'));
    });
    HostileServer chunking([](QTcpSocket* socket, const HostileServer::Request&) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/turtle\r\nTransfer-Encoding: chunked\r\n\r\n");
        // A complete chunk: the size in hexadecimal, 10000 for 65536 bytes, then the data and its
        // line end. Sixteen of them make exactly the 1048576 bytes allowed below, so the
        // seventeenth goes over.
        HostileServer::keepWriting(socket, "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n");
    });
    struct Case {
        const char* label;
        // A reference, so both servers must be declared before the table and outlive it.
        HostileServer& server;
        qsizetype bound;
        std::string message;
    };
    // The first answer breaks its bound by announcement, 100000000000 against 256 * 1024 * 1024 =
    // 268435456. The second announces no length, so only counting the received bytes can stop it.
    const Case cases[] = {
        {"100 GB announced, the default bound", announcing, kMaxPodBodyBytes, "268435456 bytes"},
        {"chunked without end, a request's own bound", chunking, 1024 * 1024, "1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QUrl url = c.server.url("/accounts.ttl");
        PodRequest request{"GET", url, {}, {}, {}, c.bound};
        const std::string error
            = tessary::pod::testing::errorOf([&] { wait(PodHttpClient::instance().send(request)); });
        EXPECT_EQ(error,
            "The pod server's answer to GET " + url.toString().toStdString() + " is larger than the " + c.message
                + " taken for it");
        EXPECT_EQ(c.server.requests().size(), 1);
    }
    EXPECT_EQ(retryLines(), 0);
}

TEST_F(PodHttpClientTest, ABodyTricklingInEndsAtTheRequestDeadline)
{
    // A byte every 100 ms never trips the silence time-out (30 s here); the deadline ends it.
    tessary::platform::preferences()->setInt(QString::fromLatin1(kPodRequestDeadlineKey), 1);
    HostileServer trickling([](QTcpSocket* socket, const HostileServer::Request&) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/turtle\r\nContent-Length: 100000\r\n\r\n");
        // The whole body would take 100000 × 100 ms, nearly three hours. At the one-second
        // deadline about ten bytes have come, each of them soon enough to count as activity.
        HostileServer::keepWriting(socket, "x", std::chrono::milliseconds(100));
    });
    const QUrl url = trickling.url("/accounts.ttl");
    const std::string error = tessary::pod::testing::errorOf([&] {
        wait(PodHttpClient::instance().send({"GET", url, {}, {}}));
    });
    EXPECT_EQ(error,
        "Cannot reach the pod server at " + trickling.url("/").toString().toStdString() + ": GET "
            + url.toString().toStdString() + " took longer than 1 s");
    EXPECT_EQ(trickling.requests().size(), 1) << "not resent";
}

TEST_F(PodHttpClientTest, CredentialsGoOnlyToTheRequestsOrigin)
{
    // Each request is signed with a proof naming its address.
    QList<QUrl> signedFor;
    PodSession signing = signedBy([&](QUrl url, QByteArray) -> QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> {
        signedFor.append(url);
        co_return QList<std::pair<QByteArray, QByteArray>>{
            {"Authorization", "DPoP the-token"}, {"DPoP", "proof-for-" + url.path().toLatin1()}};
    });
    // Same host as the pod server below but another port, which makes it another origin. It comes
    // first because the pod server's answers refer to it.
    HostileServer elsewhere([](QTcpSocket* socket, const HostileServer::Request&) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nelsewhere");
    });
    HostileServer pod([&](QTcpSocket* socket, const HostileServer::Request& request) {
        // Builds a chain of two redirects: /doc leads to /moved by a relative address, and /moved
        // leads to the other server by an absolute one. One read thus passes through both cases.
        const QByteArray to = request.path == "/moved" ? elsewhere.url("/taken").toEncoded() : QByteArray("/moved");
        socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n");
    });

    // A read follows: to the same origin with a fresh proof, to another with no credentials at all.
    const PodResponse read = wait(PodHttpClient::instance().send({"GET", pod.url("/doc"), {}, {}}));
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "elsewhere");
    // Two signatures for three requests: the hop that leaves the origin never asks the signer.
    EXPECT_EQ(signedFor, (QList<QUrl>{pod.url("/doc"), pod.url("/moved")}));
    ASSERT_EQ(pod.requests().size(), 2);
    EXPECT_EQ(pod.requests()[1].header("dpop"), "proof-for-/moved");
    ASSERT_EQ(elsewhere.requests().size(), 1);
    EXPECT_EQ(elsewhere.requests()[0].header("authorization"), "");
    EXPECT_EQ(elsewhere.requests()[0].header("dpop"), "");

    // A write is never followed, whether the redirect stays on the origin or leaves it.
    for (const char* path : {"/doc", "/moved"}) {
        SCOPED_TRACE(path);
        const QUrl url = pod.url(path);
        const std::string error = tessary::pod::testing::errorOf([&] {
            wait(PodHttpClient::instance().send({"PUT", url, {{"Content-Type", "text/turtle"}}, "<#a> <#b> <#c>."}));
        });
        // Searching backwards from position 0 can match only at the start, so this tests a prefix
        // and leaves the rest of the message open.
        EXPECT_EQ(
            error.rfind("PUT " + url.toString().toStdString() + " was answered with a redirect (HTTP 307)", 0), 0u)
            << error;
    }
    // Two requests from the read's chain and one for each PUT; a followed write would have added
    // more.
    EXPECT_EQ(pod.requests().size(), 4);
    EXPECT_EQ(elsewhere.requests().size(), 1) << "the writes went nowhere else";
}

// While a start is open, reads of one address share one answer and what they showed is kept; a
// write to the address, and the start's end, send the next read to the server again.
TEST_F(PodHttpClientTest, AStartsReadsAreSharedUntilAWriteOrTheStartsEnd)
{
    // Raised by each PUT and returned by each GET, so a body tells whether it was fetched before
    // or after the write.
    int version = 0;
    HostileServer server([&version](QTcpSocket* socket, const HostileServer::Request& request) {
        if (request.method == "PUT")
            ++version;
        const QByteArray body = request.method == "GET" ? "v" + QByteArray::number(version) : QByteArray();
        const QByteArray status = request.path.endsWith("missing") ? "404 Not Found" : "200 OK";
        socket->write(
            "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    });
    PodHttpClient& client = PodHttpClient::instance();
    const auto request = [&](const QByteArray& method, const QString& path) {
        PodRequest sent{method, server.url(path), {{"Accept", "*/*"}}, {}, {}};
        return client.send(std::move(sent));
    };
    const auto read = [&](const QString& path) { return wait(request("GET", path)).body; };
    const auto gets = [&] {
        // Counts the reads of this one address as the server saw them; the PUT and the read of the
        // missing document are left out.
        return std::count_if(server.requests().cbegin(), server.requests().cend(),
            [](const HostileServer::Request& r) { return r.method == "GET" && r.path == "/folder/doc"; });
    };
    client.startReads().open(std::chrono::seconds(30));

    // Two at once and one later: one request.
    auto first = request("GET", "/folder/doc");
    // Both tasks are already running before either is awaited, so the second read finds the first
    // still in flight and shares its answer.
    auto second = request("GET", "/folder/doc");
    EXPECT_EQ(wait(std::move(first)).body, "v0");
    EXPECT_EQ(wait(std::move(second)).body, "v0");
    EXPECT_EQ(read("/folder/doc"), "v0");
    EXPECT_EQ(gets(), 1);
    // What the reads showed: there, not there, and the folder of what is there.
    (void)read("/folder/missing");
    // Refers to an object the client owns and which close() leaves in place, so it can still be
    // asked after the start is over.
    const StartReads& reads = client.startReads();
    EXPECT_EQ(reads.seen(server.url("/folder/doc").toString()), std::optional<bool>(true));
    EXPECT_EQ(reads.seen(server.url("/folder/missing").toString()), std::optional<bool>(false));
    // The folder was never requested: that it exists follows from the document found in it. An
    // address that no read bears on gives no value, which is different from false.
    EXPECT_EQ(reads.seen(server.url("/folder/").toString()), std::optional<bool>(true));
    EXPECT_EQ(reads.seen(server.url("/other/").toString()), std::nullopt);

    // A write to it: the next read is the server's.
    (void)wait(request("PUT", "/folder/doc"));
    // Unknown, not true, although the PUT was answered with 200: a write drops what was kept and
    // puts nothing in its place.
    EXPECT_EQ(reads.seen(server.url("/folder/doc").toString()), std::nullopt);
    EXPECT_EQ(read("/folder/doc"), "v1");
    EXPECT_EQ(gets(), 2);

    // Once the start is over every read is its own.
    client.startReads().close();
    (void)read("/folder/doc");
    (void)read("/folder/doc");
    // Two before the close and one for each read after it, even though both ask for the same
    // address.
    EXPECT_EQ(gets(), 4);
    EXPECT_EQ(reads.seen(server.url("/folder/doc").toString()), std::nullopt);
}
