/*
 * Checks the DPoP proofs that tie access tokens to an RSA key, the process-wide key that signs
 * them, and the clock offset that goes into their time claim. Proofs are taken apart by decode(),
 * so a test can look at the exact JSON text as well as the parsed values and verify the signature
 * over the bytes as sent. The key pair and the clock offset belong to the process, not to a test,
 * so tests that need a known start call clearInstance() or reset() first. Coroutines are driven to
 * their end with run(), and small local servers supply the Date headers.
 */
#include "auth/dpop/dpop_key_manager.h"
#include "auth/dpop/dpop_token_generator.h"
#include "auth/dpop/server_clock.h"
#include "auth/tests/auth_test_support.h"
#include "auth/tests/local_http_server.h"
#include "crypto/rsa.h"
#include "crypto/sha.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace tessary::auth;
using tessary::auth::testing::LocalHttpServer;
using tessary::auth::testing::LogCapture;
using tessary::auth::testing::run;

namespace {

// The JSON text is kept beside the parsed objects because QJsonObject sorts its keys: the order of
// members can be checked on the text alone.
struct Decoded {
    QByteArray headerText, claimsText;
    QJsonObject header, claims;
    QByteArray signingInput, signature;
};

Decoded decode(const QString& proof)
{
    // value() gives an empty string for a missing part, so a malformed proof shows up as failed
    // expectations instead of an out-of-range access. EXPECT is used because ASSERT cannot leave a
    // function that returns a value.
    const QStringList parts = proof.split('.');
    EXPECT_EQ(parts.size(), 3);
    Decoded d;
    // With the abort option a character outside the alphabet makes the whole part empty; without
    // it Qt would skip the character and decode the rest.
    const auto opts = QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors;
    d.headerText = QByteArray::fromBase64(parts.value(0).toLatin1(), opts);
    d.claimsText = QByteArray::fromBase64(parts.value(1).toLatin1(), opts);
    d.header = QJsonDocument::fromJson(d.headerText).object();
    d.claims = QJsonDocument::fromJson(d.claimsText).object();
    // A JWS signature covers the encoded text, so the two parts are joined as they arrived.
    // Encoding the parsed JSON again could change the member order and break the verification.
    d.signingInput = (parts.value(0) + '.' + parts.value(1)).toLatin1();
    d.signature = QByteArray::fromBase64(parts.value(2).toLatin1(), opts);
    return d;
}

std::shared_ptr<DpopKeyManager> keys()
{
    return run(DpopKeyManager::getInstance());
}

// The caller must pass UTC, since GMT is added as fixed text and nothing is converted. The C
// locale keeps the day and month names English, as HTTP dates require.
QByteArray httpDate(const QDateTime& utc)
{
    return QLocale::c().toString(utc, "ddd, dd MMM yyyy HH:mm:ss 'GMT'").toLatin1();
}

} // namespace

TEST(DpopProof, HtuKeepsSchemeHostNonDefaultPortAndPath)
{
    // A port is dropped when it is the default of its own scheme: 443 for https and 80 for http,
    // while 8443 and 3000 stay. Query and fragment go, the trailing slash stays, and %20 must not
    // be decoded to a space.
    const struct {
        const char* url;
        const char* htu;
    } cases[] = {
        {"https://pod.example:8443/data/a%20b.ttl?x=1#frag", "https://pod.example:8443/data/a%20b.ttl"},
        {"https://pod.example/data/", "https://pod.example/data/"},
        {"https://pod.example:443/data/", "https://pod.example/data/"},
        {"http://localhost:3000/.oidc/token", "http://localhost:3000/.oidc/token"},
        {"http://localhost:80/x", "http://localhost/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DpopTokenGenerator::htu(QUrl(c.url)), c.htu) << c.url;
}

TEST(DpopProof, HeaderAndClaimsInOrderSignedByTheKey)
{
    auto km = keys();
    const QString token = "eyJhbGciOiJFUzI1NiJ9.eyJzdWIiOiJ4In0.c2ln";
    // The method is given in lower case and the URL with a query and a fragment, so the claims
    // below show that both are normalised inside the generator.
    const Decoded d
        = decode(DpopTokenGenerator::generateForRequest(token, QUrl("https://pod.example:8443/a?q#f"), "put", *km));

    EXPECT_TRUE(d.headerText.startsWith(R"({"alg":"RS256","typ":"dpop+jwt","jwk":{)")) << d.headerText.constData();
    EXPECT_EQ(d.header["jwk"].toObject(), km->publicJwk());
    EXPECT_EQ(km->publicJwk()["alg"].toString(), "RS256");
    EXPECT_TRUE(d.claimsText.startsWith(R"({"htu":"https://pod.example:8443/a","htm":"PUT","jti":")"))
        << d.claimsText.constData();
    EXPECT_LT(d.claimsText.indexOf("\"iat\""), d.claimsText.indexOf("\"ath\""));
    // The expected hash is computed here independently: SHA-256 of the token's ASCII text in
    // unpadded base64url. Its 32 bytes become 43 characters, where padding would add one '='.
    const QByteArray ath = tessary::crypto::sha256(token.toLatin1())
                               .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    EXPECT_EQ(d.claims["ath"].toString().toLatin1(), ath);
    EXPECT_FALSE(d.claims["ath"].toString().contains('='));
    // The claim follows the ServerClock offset, so this comparison with the device clock holds
    // while that offset is about zero.
    EXPECT_NEAR(d.claims["iat"].toDouble(), double(QDateTime::currentSecsSinceEpoch()), 2.0);
    EXPECT_TRUE(tessary::crypto::rsaVerifySha256(km->rsaPublicPem(), d.signingInput, d.signature));

    // At the token endpoint there is no access token yet, hence no hash of one. The differing jti
    // shows that two proofs from the same key do not share an identifier.
    const Decoded endpoint
        = decode(DpopTokenGenerator::generateForTokenEndpoint(*km, QUrl("http://localhost:3000/.oidc/token")));
    EXPECT_FALSE(endpoint.claims.contains("ath"));
    EXPECT_EQ(endpoint.claims["htm"].toString(), "POST");
    EXPECT_NE(endpoint.claims["jti"].toString(), d.claims["jti"].toString());
}

TEST(DpopKeys, OnePairPerProcessUntilReplaced)
{
    // Drops a key made by an earlier test; otherwise nothing would be generated and the log count
    // below would be 0.
    DpopKeyManager::clearInstance();
    LogCapture log;
    auto first = DpopKeyManager::getInstance();
    auto second = DpopKeyManager::getInstance(); // arrives while the first is still generating
    auto a = run(std::move(first));
    auto b = run(std::move(second));
    EXPECT_EQ(a, b);
    EXPECT_EQ(run(DpopKeyManager::getInstance()), a);
    EXPECT_EQ(log.lines().filter("Generating RSA-2048 key pair for DPoP").size(), 1);

    // Restoring replaces the current pair in place. The modulus is compared with the stored PEM,
    // and the next getInstance() must hand out the restored object instead of generating a new
    // one.
    const auto stored = tessary::crypto::generateRsaKeyPair();
    auto restored = DpopKeyManager::restoreFromPem(stored.privatePem, stored.publicPem);
    EXPECT_EQ(DpopKeyManager::instance(), restored);
    EXPECT_EQ(restored->publicJwk()["n"], tessary::crypto::rsaPublicPemToJwk(stored.publicPem)["n"]);
    EXPECT_EQ(run(DpopKeyManager::getInstance()), restored);
}

TEST(ServerClockSync, FollowsTheIssuersDateAndResyncsOnlyWhenDue)
{
    ServerClock::reset();
    LogCapture log;
    LocalHttpServer ahead([](const LocalHttpServer::Request&) {
        return LocalHttpServer::Response{200, {{"Date", httpDate(QDateTime::currentDateTimeUtc().addSecs(90))}}, {}};
    });
    run(ServerClock::syncWith(QUrl(ahead.url())));
    // The Date header carries whole seconds, so up to a second of the 90 is cut off. The tolerance
    // of 1500 ms covers that and the round trip, and it is why the log may say 89 or 90.
    EXPECT_NEAR(double(ServerClock::offset().count()), 90000.0, 1500.0);
    EXPECT_TRUE(log.contains("This device's clock is 89s behind") || log.contains("This device's clock is 90s behind"));
    EXPECT_TRUE(log.contains("DPoP proofs will be signed with the server time instead."));
    const Decoded d = decode(DpopTokenGenerator::generateForTokenEndpoint(*keys(), QUrl(ahead.url())));
    EXPECT_NEAR(d.claims["iat"].toDouble(), double(QDateTime::currentSecsSinceEpoch() + 90), 2.0);

    // The first sync succeeded a moment ago, so this call sends nothing and the server still
    // counts one request.
    run(ServerClock::syncWith(QUrl(ahead.url())));
    EXPECT_EQ(ahead.requestCount(), 1);
}

TEST(ServerClockSync, FailuresKeepTheOffsetAndRetry)
{
    ServerClock::reset();
    // An answer without a usable date does not count as a sync: the second call asks again, which
    // gives two requests, and the offset stays 0.
    LocalHttpServer noDate([](const LocalHttpServer::Request&) { return LocalHttpServer::Response{}; });
    run(ServerClock::syncWith(QUrl(noDate.url())));
    run(ServerClock::syncWith(QUrl(noDate.url())));
    EXPECT_EQ(noDate.requestCount(), 2);
    EXPECT_EQ(ServerClock::offset().count(), 0);

    LocalHttpServer badDate([](const LocalHttpServer::Request&) {
        return LocalHttpServer::Response{200, {{"Date", "yesterday"}}, {}};
    });
    run(ServerClock::syncWith(QUrl(badDate.url())));
    run(ServerClock::syncWith(QUrl(badDate.url())));
    EXPECT_EQ(badDate.requestCount(), 2);
    EXPECT_EQ(ServerClock::offset().count(), 0);

    // A server behind the device gives a negative offset: 30 s behind is about -30000 ms.
    LocalHttpServer behind([](const LocalHttpServer::Request&) {
        return LocalHttpServer::Response{200, {{"Date", httpDate(QDateTime::currentDateTimeUtc().addSecs(-30))}}, {}};
    });
    run(ServerClock::syncWith(QUrl(behind.url())));
    EXPECT_NEAR(double(ServerClock::offset().count()), -30000.0, 1500.0);
    run(ServerClock::syncWith(QUrl("http://localhost:1/"))); // within 600 s: not even tried
    EXPECT_NEAR(double(ServerClock::offset().count()), -30000.0, 1500.0);
}

TEST(ServerClockSync, AServerThatNeverAnswersIsGivenUpOnAndNothingBreaks)
{
    // Accepts the connection and reads the request, but never answers: the time-out ends the wait.
    tessary::auth::testing::ensureApp();
    ServerClock::reset();
    LogCapture log;
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // One entry per accepted connection, so its size tells how often a sync was tried. Each
    // attempt waits out the limit, which makes this test take about 20 s.
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held.append(silent.nextPendingConnection()); });
    const QUrl url(QStringLiteral("http://localhost:%1/").arg(silent.serverPort()));
    run(ServerClock::syncWith(url));
    EXPECT_EQ(ServerClock::offset().count(), 0);
    EXPECT_TRUE(
        log.contains(QStringLiteral("ServerClock: could not reach %1 - no answer within 10 s").arg(url.toString())))
        << log.lines().join("\n").toStdString();
    // The event loop goes on after the given-up request (the reply is cleaned up safely).
    run(ServerClock::syncWith(url));
    EXPECT_EQ(held.size(), 2) << "a failed sync is tried again";
}
