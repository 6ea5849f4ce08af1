#include "pod/http/pod_http_client.h"

#include "auth/session/auth_data_manager.h"
#include "platform/preferences_store.h"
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

#include <chrono>

#include <gtest/gtest.h>

using namespace tessary::pod;

namespace {

// A session whose requests carry what `signer` gives (no WebID: these tests name full URLs).
PodSession signedBy(PodRequestSigner signer)
{
    return PodSession(PodSessionSetup{std::move(signer), {}, {}});
}

class PodHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { capturedLog().clear(); }
    void TearDown() override { tessary::platform::preferences()->remove(QString::fromLatin1(kPodTransferTimeoutKey)); }

    // Runs the event loop until the relay has read the request of a held connection.
    void waitForHeldRequest()
    {
        for (int i = 0; i < 500 && relay.heldRequests() == 0; ++i)
            wait(QCoro::sleepFor(std::chrono::milliseconds(10)));
        ASSERT_EQ(relay.heldRequests(), 1);
    }

    const bool app = (ensureTestApp(), true);
    // Anonymous requests: these tests are about connections, not logins. Each test starts without
    // kept-alive connections.
    PodSession session = signedBy([](QUrl, QByteArray) -> QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> {
        co_return QList<std::pair<QByteArray, QByteArray>>{};
    });
    CuttingRelay relay{quint16(QUrl(tessary::testing::podServer().baseUrl).port())};
    // Grace's pod root is readable by anybody, so these requests need no login.
    const QString root = relay.viaRelay(tessary::testing::podServer().account("judy").podUrl);

    int retryLines() const
    {
        return int(capturedLog().filter(QStringLiteral("after connection error")).size());
    }
};

} // namespace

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
        EXPECT_GE(received.size(), received.isEmpty() ? 0 : watched.size() + 1);
        watched = received.toByteArray();
    };
    const PodResponse response = wait(PodHttpClient::instance().send({"get", QUrl(root), {}, {}, watch}));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(startsOver, 2);
    EXPECT_EQ(watched, response.body);
    EXPECT_FALSE(response.body.isEmpty());
    EXPECT_TRUE(response.header("content-type").startsWith("text/turtle"));
    EXPECT_EQ(relay.cutConnections(), 2);
    EXPECT_EQ(relay.relayedRequests(), 1);
    ASSERT_EQ(retryLines(), 1);
    EXPECT_TRUE(capturedLog().filter(QStringLiteral("after connection error")).first().startsWith(
        QStringLiteral("Retrying GET ") + root + QStringLiteral(" after connection error: ")));
}

TEST_F(PodHttpClientTest, OnlyOneResend)
{
    relay.cutNextConnections(10);
    EXPECT_THROW(wait(PodHttpClient::instance().send({"PUT", QUrl(root + "x.txt"), {{"Content-Type", "text/plain"}}, "x"})),
                 PodConnectionError);
    EXPECT_EQ(retryLines(), 1);
    EXPECT_EQ(relay.relayedRequests(), 0);
}

TEST_F(PodHttpClientTest, PostAndPatchAreNeverResent)
{
    for (const QByteArray& method : {QByteArray("POST"), QByteArray("PATCH")}) {
        SCOPED_TRACE(method.toStdString());
        capturedLog().clear();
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
    QList<QByteArray> signedMethods;
    PodSession signing = signedBy([&](QUrl url, QByteArray method) -> QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> {
        EXPECT_EQ(url, QUrl(root));
        signedMethods.append(method);
        co_return QList<std::pair<QByteArray, QByteArray>>{{"Authorization", "DPoP not-a-token"}, {"DPoP", "not-a-proof"}};
    });
    relay.cutNextConnections(2);
    wait(PodHttpClient::instance().send({"get", QUrl(root), {}, {}}));
    EXPECT_EQ(signedMethods, QList<QByteArray>{"GET"}) << "signed once, for the method as sent";
    EXPECT_EQ(retryLines(), 1);
    // The resend that got through carried the headers.
    EXPECT_EQ(relay.relayedRequests(), 1);
    EXPECT_TRUE(relay.relayedBytes().contains("\r\nAuthorization: DPoP not-a-token\r\n"));
    EXPECT_TRUE(relay.relayedBytes().contains("\r\nDPoP: not-a-proof\r\n"));
}

TEST_F(PodHttpClientTest, LogoutWhileAPutIsPendingEndsItWithAnError)
{
    relay.holdNextConnections(1);
    QCoro::Task<PodResponse> put =
        PodHttpClient::instance().send({"PUT", QUrl(root + "held.txt"), {{"Content-Type", "text/plain"}}, "x"});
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
    QCoro::Task<PodResponse> get = PodHttpClient::instance().send({"GET", QUrl(root), {}, {}});
    closePodHttpClient();
    EXPECT_EQ(tessary::pod::testing::errorOf([&] { wait(std::move(get)); }),
              "Operation canceled (the pod client was closed)");
    EXPECT_EQ(relay.connections(), 0);
}

TEST_F(PodHttpClientTest, AStalledRequestEndsAfterTheTransferTimeOutAndIsNotResent)
{
    EXPECT_EQ(PodHttpClient::transferTimeout(), std::chrono::seconds(30)) << "the default";
    tessary::platform::preferences()->setInt(QString::fromLatin1(kPodTransferTimeoutKey), 1);
    relay.holdNextConnections(1);
    const std::string error = tessary::pod::testing::errorOf(
        [&] { wait(PodHttpClient::instance().send({"GET", QUrl(root + "slow.ttl"), {}, {}})); });
    EXPECT_EQ(error, "Cannot reach the pod server at " + QUrl(root).adjusted(QUrl::RemovePath).toString().toStdString()
                         + "/: no answer to GET " + root.toStdString() + "slow.ttl within 1 s");
    EXPECT_EQ(relay.heldRequests(), 1);
    EXPECT_EQ(relay.connections(), 1) << "a stalled server is not asked again";
    EXPECT_EQ(retryLines(), 0);
}

TEST_F(PodHttpClientTest, AnAnswerCutShortIsAConnectionErrorAndTheLengthIsNotBelieved)
{
    // A server that announces 100 GB, sends a few bytes and hangs up: the client must not try to
    // make room for what it announced (it would abort on the allocation), and the few bytes are
    // not the resource (a GET is asked once more, then fails).
    QTcpServer liar;
    ASSERT_TRUE(liar.listen(QHostAddress::LocalHost));
    int answered = 0;
    QObject::connect(&liar, &QTcpServer::newConnection, &liar, [&] {
        QTcpSocket* socket = liar.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &answered] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/turtle\r\nContent-Length: 100000000000\r\n\r\n<#a>");
            socket->flush();
            ++answered;
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    qsizetype expected = 0;
    const BodyWatcher watch = [&](QByteArrayView received, qsizetype size) {
        if (!received.isEmpty())
            expected = size;
    };
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/doc.ttl").arg(liar.serverPort()));
    const std::string error =
        tessary::pod::testing::errorOf([&] { wait(PodHttpClient::instance().send({"GET", url, {}, {}, watch})); });
    EXPECT_NE(error.find("(4 of the answer's bytes arrived)"), std::string::npos) << error;
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(retryLines(), 1);
    EXPECT_EQ(expected, 256 * 1024 * 1024) << "what a watcher is told to expect is bounded too";
}
