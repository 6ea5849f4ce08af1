// The whole login against the real pod server: the login agent plays the browser and the app's
// loopback listener on 127.0.0.1:4400 receives the authorization response.
#include "auth/dpop/dpop_key_manager.h"
#include "auth/dpop/dpop_token_generator.h"
#include "auth/models/solid_auth_exceptions.h"
#include "auth/oidc/oidc_client.h"
#include "auth/session/auth_data_manager.h"
#include "auth/session/auth_session.h"
#include "auth/session/solid_auth_session_store.h"
#include "auth/solid_auth_manager.h"
#include "auth/tests/auth_test_support.h"
#include "auth/tests/local_http_server.h"
#include "auth/utils/http.h"
#include "crypto/rsa.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "testing/login_agent/login_agent.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::auth;
using tessary::auth::testing::LogCapture;
using tessary::auth::testing::run;
using tessary::testing::LoginAgent;
using tessary::testing::PodAccount;
using tessary::testing::podServer;

namespace {

// The session's entries in the token store apart from "oidc_tokens". They are listed separately
// because one test removes the tokens and then expects these to be cleared as well.
const QStringList sessionKeys = {"ormond_issuer_uri", "ormond_scopes", "ormond_rsa_private", "ormond_rsa_public"};

// Gives each test an empty memory store and no key or session in memory. Services, session state
// and the DPoP key are process-wide, so without this a login from one test would still be there in
// the next. The URL launcher is not reset here: a test that logs in registers its own.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessary::auth::testing::ensureApp();
        store = platform::makeMemorySecureStore();
        platform::PlatformServices::provide<platform::SecureStore>(store);
        AuthDataManager::resetInMemoryState();
        // A test may install a fixed clock and stop early at an ASSERT, so the real clock is put
        // back before each one.
        AuthDataManager::setClock([] { return QDateTime::currentDateTimeUtc(); });
        DpopKeyManager::clearInstance();
    }

    // The redirect address is used for both login and logout. Client id and address come from the
    // pod server fixture, since the provider has to know them.
    SolidOidcConfig config() const
    {
        SolidOidcConfig c;
        c.oidcClientId = podServer().clientId;
        c.redirectUri = QUrl(podServer().redirectUri);
        c.postLogoutRedirectUri = c.redirectUri;
        return c;
    }

    // Registers a login agent as the app's URL launcher, so the page the login wants to open goes
    // to the agent. Email and password are overwritten with the account's; other options pass
    // through. The returned pointer lets a test ask later which addresses were opened.
    std::shared_ptr<LoginAgent> useAgent(const PodAccount& account, LoginAgent::Options extra = {})
    {
        extra.email = account.email;
        extra.password = account.password;
        auto agent = std::make_shared<LoginAgent>(extra);
        platform::PlatformServices::provide<platform::UrlLauncher>(agent);
        return agent;
    }

    // A full login, saved as the app saves it.
    std::pair<std::shared_ptr<SolidAuthManager>, SolidAuthData> login(const PodAccount& account)
    {
        useAgent(account);
        auto manager = std::make_shared<SolidAuthManager>(config());
        const SolidAuthData data = run(manager->authenticate(account.webId));
        // Saving is a step of its own after authenticate(). The tests that restore a session
        // depend on it, as does the logout test through getLogoutUrl() and removeAuthData().
        run(AuthDataManager::saveAuthData(data, manager, config().oidcClientId, config().redirectUri.toString()));
        return {manager, data};
    }

    // Nothing of a login is left in either store.
    void expectNothingStored()
    {
        // A login is spread over two places: "_ormond_data" directly in the secure store, and the
        // session entries with the tokens in the Solid token store. Both have to be empty.
        EXPECT_FALSE(run(store->contains("_ormond_data")));
        auto tokens = createSolidTokenStore();
        for (const QString& key : sessionKeys + QStringList{"oidc_tokens"})
            EXPECT_FALSE(run(tokens->contains(key))) << key.toStdString();
    }

    std::shared_ptr<platform::SecureStore> store;
};

// Sends one request with the given token and proof and waits for the answer. The two are passed
// separately so that a test can pair a valid token with a proof that does not fit it.
HttpResponse podRequest(
    const QByteArray& method, const QUrl& url, const QString& token, const QString& proof, const QByteArray& body = {})
{
    static QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "DPoP " + token.toLatin1());
    request.setRawHeader("DPoP", proof.toLatin1());
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    return run(sendRequest(network, method, request, body));
}

// Reads a claim without verifying the signature, which is enough for comparing tokens. An object
// such as "cnf" comes back as JSON text; a claim that is missing or is neither an object nor a
// string gives an empty string.
QString claimOf(const QString& jwt, const char* name)
{
    const QJsonObject claims = QJsonDocument::fromJson(
        QByteArray::fromBase64(jwt.section('.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding))
                                   .object();
    return claims.value(name).isObject() ? QString::fromUtf8(QJsonDocument(claims.value(name).toObject()).toJson())
                                         : claims.value(name).toString();
}

} // namespace

TEST_F(LoginTest, FullLoginGivesDpopBoundTokensThatThePodChecks)
{
    LogCapture log;
    const PodAccount& alice = podServer().account("alice");
    // From here on the access token, the stored session and the key in memory belong together, and
    // getTokensForResource() works from them.
    auto [manager, data] = login(alice);
    EXPECT_EQ(data.webId, alice.webId);
    EXPECT_EQ(data.issuer, podServer().baseUrl);
    // The comparison is exact, so it also shows that the printed form contains neither the access
    // token nor any other secret.
    EXPECT_EQ(data.toString(),
        "SolidAuthData(webId: " + alice.webId + ", issuer: " + podServer().baseUrl + ", expired: false)");
    EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().secsTo(data.expiresAt)), 3600.0, 30.0);
    EXPECT_EQ(manager->oidcManager().currentUser()->tokenType, "DPoP");
    // "cnf" is the claim that binds the token to the DPoP key. Without it the pod could not tell
    // which key a proof has to be signed with.
    EXPECT_FALSE(claimOf(data.accessToken, "cnf").isEmpty());
    EXPECT_TRUE(run(isUserLoggedIn()));
    EXPECT_EQ(run(getWebId()), std::optional<QString>(alice.webId));

    const QUrl resource(alice.podUrl + "auth-test/private.txt");
    const ResourceTokens put = run(getTokensForResource(resource, "PUT"));
    const int created = podRequest("PUT", resource, put.accessToken, put.dPopToken, "hello").status;
    // Either status counts as a successful write, whether the file was new or already there.
    EXPECT_TRUE(created == 201 || created == 205) << created;
    // The method is in lower case here while the request goes out as GET. The pod accepts it, so
    // the proof must carry the upper-case name.
    const ResourceTokens get = run(getTokensForResource(resource, "get"));
    const HttpResponse read = podRequest("GET", resource, get.accessToken, get.dPopToken);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "hello");

    // The server also takes Bearer tokens, so only refusals show the proof is checked.
    auto keys = manager->keyManager();
    // A sound key pair that has nothing to do with the token: its proofs are well formed and
    // correctly signed, just not by the key named in the token.
    const auto otherPair = crypto::generateRsaKeyPair();
    const DpopKeyManager otherKey(otherPair.privatePem, otherPair.publicPem);
    // The first three proofs are wrong in one respect each: the URL, the method or the key. The
    // last one was right but has been used by the read above, so it depends on that request having
    // been sent first.
    const struct {
        const char* what;
        QString proof;
    } wrong[] = {
        {"proof for another URL",
            DpopTokenGenerator::generateForRequest(
                data.accessToken, QUrl(alice.podUrl + "auth-test/other.txt"), "GET", *keys)},
        {"proof for another method",
            DpopTokenGenerator::generateForRequest(data.accessToken, resource, "DELETE", *keys)},
        {"proof signed by another key",
            DpopTokenGenerator::generateForRequest(data.accessToken, resource, "GET", otherKey)},
        {"replayed proof", get.dPopToken},
    };
    for (const auto& w : wrong)
        EXPECT_EQ(podRequest("GET", resource, data.accessToken, w.proof).status, 401) << w.what;
    // Without credentials the file is refused, so the 200 above was due to the token and not to a
    // public resource.
    QNetworkRequest anonymous(resource);
    EXPECT_EQ(run(sendRequest(authNetwork(), "GET", anonymous)).status, 401);

    const OidcUser user = *manager->oidcManager().currentUser();
    for (const QString& line : log.lines()) {
        // An empty string is contained in every line, so this also fails if the user lacks one of
        // the tokens instead of passing without having checked anything.
        for (const QString& secret : {user.accessToken, user.refreshToken, user.idToken, alice.password})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        EXPECT_FALSE(line.contains("PRIVATE KEY")) << line.toStdString();
    }
}

TEST_F(LoginTest, RestartRestoresOnceForConcurrentCallers)
{
    const auto [manager, data] = login(podServer().account("alice"));
    AuthDataManager::resetInMemoryState(); // as a new process: only the stores remain
    DpopKeyManager::clearInstance();
    platform::PlatformServices::remove<platform::UrlLauncher>(); // no browser is needed to restore

    // Counts the notifications that report a logged-in state. The context object is declared after
    // the counter and so destroyed before it, which ends the connection while the counter still
    // exists.
    int restores = 0;
    QObject counter;
    QObject::connect(&AuthDataManager::authStateNotifier(), &AuthStateNotifier::changed, &counter,
        [&](bool on) { restores += on ? 1 : 0; });
    // Both loads are started before either is waited for, so the second arrives while the first is
    // still restoring. It has to join that work: one notification and the same token for both.
    auto first = AuthDataManager::loadAuthData();
    auto second = AuthDataManager::loadAuthData();
    const auto a = run(std::move(first));
    const auto b = run(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(a->webId, podServer().account("alice").webId);
    EXPECT_EQ(a->accessToken, b->accessToken);
    // The old manager is still held here, so its address cannot be reused and a different pointer
    // really means a new object.
    EXPECT_NE(AuthDataManager::currentManager(), manager);
    // The restored key is the one the token is bound to: the pod accepts its proofs.
    const QUrl root(podServer().account("alice").podUrl + "auth-test/private.txt");
    // This test does not write the file it reads. The full-login test above does, so a 200 needs
    // that test to have run against the same pod or the file to be there already.
    const ResourceTokens tokens = run(getTokensForResource(root, "GET"));
    EXPECT_EQ(podRequest("GET", root, tokens.accessToken, tokens.dPopToken).status, 200);
}

TEST_F(LoginTest, TokenNearExpiryIsRefreshedOnceForConcurrentCallers)
{
    const auto [manager, data] = login(podServer().account("bob"));
    const QDateTime expiresAt = data.expiresAt;

    // The clock is moved instead of waiting. With 200 s left the token is returned unchanged; with
    // 100 s left, in the next step, it is refreshed, so the margin lies between those two values.
    AuthDataManager::setClock([expiresAt] { return expiresAt.addSecs(-200); });
    EXPECT_EQ(run(AuthDataManager::loadAuthData())->accessToken, data.accessToken);

    AuthDataManager::setClock([expiresAt] { return expiresAt.addSecs(-100); });
    // As with restoring, the second call starts before the first has finished and must share its
    // refresh.
    auto first = AuthDataManager::loadAuthData();
    auto second = AuthDataManager::loadAuthData();
    const auto a = run(std::move(first));
    const auto b = run(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->accessToken, data.accessToken);
    EXPECT_EQ(a->accessToken, b->accessToken); // two refreshes would have given two tokens
    // The access tokens carry their own identifiers, so a new jti shows that the provider issued
    // another token.
    EXPECT_NE(claimOf(a->accessToken, "jti"), claimOf(data.accessToken, "jti"));
    // The refreshed token is bound to the same key: the pod takes it.
    AuthDataManager::setClock([] { return QDateTime::currentDateTimeUtc(); });
    const QUrl resource(podServer().account("bob").podUrl + "auth-test/refreshed.txt");
    const ResourceTokens tokens = run(getTokensForResource(resource, "PUT"));
    // This equality needs the real clock. Seen from the fixed one, 100 s before the old expiry, a
    // token issued moments later could look due again and be replaced.
    EXPECT_EQ(tokens.accessToken, a->accessToken);
    const int written = podRequest("PUT", resource, tokens.accessToken, tokens.dPopToken, "x").status;
    EXPECT_TRUE(written == 201 || written == 205) << written;
}

TEST_F(LoginTest, StoredSessionWithoutTokensRestoresNothing)
{
    login(podServer().account("alice"));
    // Removes the tokens alone, so the session entries, the key and "_ormond_data" are still
    // stored when the load begins.
    run(createSolidTokenStore()->remove("oidc_tokens"));
    AuthDataManager::resetInMemoryState();
    DpopKeyManager::clearInstance();

    // A session that cannot be restored is cleared away: no manager, no key in memory and no
    // session entries in the store, so the next start does not find half a login.
    EXPECT_EQ(run(AuthDataManager::loadAuthData()), std::nullopt);
    EXPECT_EQ(AuthDataManager::currentManager(), nullptr);
    EXPECT_EQ(DpopKeyManager::instance(), nullptr);
    for (const QString& key : sessionKeys)
        EXPECT_FALSE(run(createSolidTokenStore()->contains(key))) << key.toStdString();
    EXPECT_FALSE(run(isUserLoggedIn()));
    // A caller that asks for tokens without a session gets an exception, not an empty token that
    // would fail later at the pod.
    EXPECT_THROW(run(getTokensForResource(QUrl(podServer().baseUrl), "GET")), std::runtime_error);
}

TEST_F(LoginTest, LogoutEndsTheProviderSessionAndForgetsLocally)
{
    const auto [manager, data] = login(podServer().account("carol"));
    // The cast holds because login() registered a LoginAgent as the launcher through useAgent().
    auto agent = std::static_pointer_cast<LoginAgent>(platform::PlatformServices::get<platform::UrlLauncher>());
    // The refresh token and the logout address are read now, because the session they come from is
    // gone after the steps below. The token is needed again to ask the provider about it.
    const QString refreshToken = manager->oidcManager().currentUser()->refreshToken;
    ASSERT_FALSE(refreshToken.isEmpty());
    const QString logoutUrl = AuthDataManager::getLogoutUrl().value_or("");
    EXPECT_EQ(logoutUrl, podServer().baseUrl + ".oidc/session/end");

    // logout() comes first, as it deals with the provider through the still existing session and
    // opens the end-session page. removeAuthData() then clears what is stored and held in memory.
    run(manager->logout());
    EXPECT_TRUE(run(AuthDataManager::removeAuthData()));
    ASSERT_FALSE(agent->openedUrls().isEmpty());
    const QUrl endSession = agent->openedUrls().last();
    EXPECT_EQ(endSession.toString(QUrl::RemoveQuery), logoutUrl);
    // Both values are read fully decoded, since the client id and the return address are compared
    // with their plain text while a query may carry them percent-encoded.
    EXPECT_EQ(QUrlQuery(endSession).queryItemValue("client_id", QUrl::FullyDecoded), podServer().clientId);
    EXPECT_EQ(
        QUrlQuery(endSession).queryItemValue("post_logout_redirect_uri", QUrl::FullyDecoded), podServer().redirectUri);
    EXPECT_EQ(DpopKeyManager::instance(), nullptr);
    expectNothingStored();
    EXPECT_FALSE(run(isUserLoggedIn()));

    // The refresh token no longer works anywhere.
    QNetworkRequest introspect(QUrl(podServer().baseUrl + ".oidc/token/introspection"));
    introspect.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QUrlQuery form;
    form.addQueryItem("token", refreshToken);
    form.addQueryItem("client_id", podServer().clientId);
    const HttpResponse answer
        = run(sendRequest(authNetwork(), "POST", introspect, form.toString(QUrl::FullyEncoded).toLatin1()));
    // The default for a missing value is true, so an error page or an answer without "active"
    // fails the test and is not taken for a revoked token.
    EXPECT_EQ(QJsonDocument::fromJson(answer.body).object().value("active").toBool(true), false)
        << answer.body.constData();
    // Let the agent confirm the end-session page before the next test replaces it.
    QCoro::waitFor([](std::shared_ptr<LoginAgent> a) -> QCoro::Task<void> {
        // Waits at most 500 times 20 ms, about 10 s, for two finished flows: the login and the
        // logout. The agent is passed as a parameter, so the coroutine keeps its own reference
        // while it is suspended.
        for (int i = 0; i < 500 && a->finishedFlows() < 2; ++i)
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }(agent));
    EXPECT_EQ(agent->finishedFlows(), 2);
    EXPECT_EQ(agent->lastError(), std::nullopt);
}

TEST_F(LoginTest, FailedLoginsSayWhyAndStoreNothing)
{
    const PodAccount& bob = podServer().account("bob");
    // Serves a 404 for every address and so stands for a WebID whose profile does not exist.
    tessary::auth::testing::LocalHttpServer profiles([](const auto&) {
        return tessary::auth::testing::LocalHttpServer::Response{404, {}, "not here"};
    });
    // Builds a function that changes one parameter of the redirect on its way back to the app. The
    // old value is removed first, since addQueryItem() would otherwise leave two of the same name.
    const auto replaceParam = [](const char* name, const char* value) {
        return [=](QUrl url) {
            QUrlQuery query(url);
            query.removeAllQueryItems(name);
            query.addQueryItem(name, value);
            url.setQuery(query);
            return url;
        };
    };
    // The provider's own redirect with the code and issuer taken out and `extra` put in.
    const auto withoutCode = [](QList<std::pair<QString, QString>> extra) {
        return [=](QUrl url) {
            QUrlQuery query(url);
            query.removeAllQueryItems("code");
            query.removeAllQueryItems("iss");
            for (const auto& [name, value] : extra)
                query.addQueryItem(name, value);
            url.setQuery(query);
            return url;
        };
    };
    // The message is the part of the error text that must appear. Cases that end by themselves get
    // 300 s, so a time-out cannot be mistaken for the expected error; "wrong state" and "user
    // never returns" end through the time-out and get 3 s and 1.5 s.
    const struct {
        const char* what;
        QString input;
        LoginAgent::Options agent;
        std::chrono::milliseconds timeout;
        QString message;
    } cases[] = {
        {"missing profile", profiles.url("/bob/profile/card#me"), {}, std::chrono::seconds(300),
            "Failed to fetch WebID profile: HTTP 404"},
        {"code refused", bob.webId, {{}, {}, replaceParam("code", "not-a-code"), true}, std::chrono::seconds(300),
            "The code exchange at " + podServer().baseUrl + ".oidc/token failed: invalid_grant"},
        // A redirect of another login is turned away; this one waits on for its own until it gives up.
        {"wrong state", bob.webId, {{}, {}, replaceParam("state", "forged"), true}, std::chrono::milliseconds(3000),
            "Login cancelled or failed."},
        {"wrong issuer", bob.webId, {{}, {}, replaceParam("iss", "http://localhost:1/"), true},
            std::chrono::seconds(300), "comes from the issuer \"http://localhost:1/\""},
        {"user never returns", bob.webId, {{}, {}, {}, false}, std::chrono::milliseconds(1500),
            "Login cancelled or failed."},
        {"consent denied", bob.webId, {{}, {}, withoutCode({{"error", "access_denied"}}), true},
            std::chrono::seconds(300), "The login was cancelled in the browser."},
        {"no code", bob.webId, {{}, {}, withoutCode({{"session", "x"}}), true}, std::chrono::seconds(300),
            "The login response carries no authorization code; it came back with \"session=x\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // The first two agent options are left empty in the table because useAgent() fills in the
        // account's email and password.
        useAgent(bob, c.agent);
        SolidOidcConfig cfg = config();
        cfg.loginTimeout = c.timeout;
        SolidAuthManager manager(cfg);
        try {
            run(manager.authenticate(c.input));
            ADD_FAILURE() << "login succeeded";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.message)) << e.what();
        }
        // Checked after every case, including those in which the provider had already accepted the
        // user and sent a code.
        expectNothingStored();
        // The conversion to QString makes this a comparison of text; two plain C strings would be
        // compared by address.
        if (QString(c.what) == "code refused") {
            EXPECT_TRUE(log.contains("Token endpoint rejected the code exchange: invalid_grant"));
        }
    }
}

TEST_F(LoginTest, CancelEndsTheBrowserWaitAndFreesThePort)
{
    // The user presses Cancel while the browser shows the provider's page; meanwhile the login
    // tells which page that is (for copying it by hand).
    struct CancellingBrowser : platform::UrlLauncher {
        QUrl opened;
        QUrl pendingWhileWaiting;
        // Returns at once, as a real browser launch does, and lets a timer act 200 ms later while
        // the login waits for the redirect. The pending address is read before the cancel, because
        // it is empty once the login has ended.
        bool openUrl(const QUrl& url) override
        {
            opened = url;
            QTimer::singleShot(std::chrono::milliseconds(200), [this] {
                pendingWhileWaiting = OidcClient::pendingLoginAddress();
                OidcClient::cancelPendingLogin();
            });
            return true;
        }
    };
    auto browser = std::make_shared<CancellingBrowser>();
    platform::PlatformServices::provide<platform::UrlLauncher>(browser);
    SolidAuthManager manager(config());
    bool cancelled = false;
    try {
        run(manager.authenticate(podServer().account("bob").webId));
    } catch (const SolidAuthTokenException& e) {
        cancelled = QString::fromUtf8(e.what()).contains("Login cancelled or failed.");
    }
    // The cancel has the same message as a time-out, and the exception must be a
    // SolidAuthTokenException; any other type would leave the test here.
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(browser->opened.isEmpty());
    EXPECT_EQ(browser->pendingWhileWaiting, browser->opened);
    EXPECT_TRUE(OidcClient::pendingLoginAddress().isEmpty()) << "nothing once the login has ended";
    // Listening on the port is the proof that the login has given it up. It is closed again
    // straight away, because the login below needs it.
    QTcpServer next;
    EXPECT_TRUE(next.listen(QHostAddress::LocalHost, 4400)) << next.errorString().toStdString();
    next.close();
    expectNothingStored();
    // The next login works.
    useAgent(podServer().account("bob"));
    // The same manager is used again, so a cancelled login must not leave it in a state that ends
    // the next one.
    EXPECT_EQ(run(manager.authenticate(podServer().account("bob").webId)).webId, podServer().account("bob").webId);
}

TEST_F(LoginTest, LoopbackPortInUseFailsBeforeTheBrowserOpens)
{
    QTcpServer squatter;
    // Occupies the port of the redirect address for the length of the test. If this failed, the
    // login could go through, so the test stops here.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 4400));
    auto agent = useAgent(podServer().account("bob"));
    SolidAuthManager manager(config());
    try {
        run(manager.authenticate(podServer().account("bob").webId));
        ADD_FAILURE() << "login succeeded";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Cannot receive the login redirect on 127.0.0.1:4400"))
            << e.what();
    }
    // The listener has to be set up before the browser: otherwise the user would log in on a page
    // whose answer could not reach the app.
    EXPECT_TRUE(agent->openedUrls().isEmpty());
    expectNothingStored();
}

TEST_F(LoginTest, PrewarmedServerLogsInWithItsIssuer)
{
    auto preferences = platform::makeMemoryPreferencesStore();
    // prewarm() gets no address as an argument; the server it prepares for is the one in this
    // preference.
    preferences->setString("defaultPodServer", podServer().baseUrl);
    platform::PlatformServices::provide<platform::PreferencesStore>(preferences);
    const PodAccount& erin = podServer().account("erin");
    useAgent(erin);
    SolidAuthManager manager(config());
    run(manager.prewarm());
    EXPECT_EQ(manager.oidcManager().issuer(), podServer().baseUrl);
    // The key pair is in place after prewarming too, so the login need not wait for it to be
    // generated.
    EXPECT_EQ(manager.keyManager(), DpopKeyManager::instance());

    // The address is kept to show below that authenticate() goes on with this client and does not
    // build another.
    const OidcClient* prewarmed = &manager.oidcManager();

    // A server address, not a WebID: the account chosen in the browser decides who logs in. The
    // server's root names no issuer, so the issuer is its origin, and the prewarmed client serves.
    const SolidAuthData data = run(manager.authenticate(podServer().baseUrl));
    EXPECT_EQ(data.webId, erin.webId);
    EXPECT_EQ(data.issuer, podServer().baseUrl.chopped(1));
    EXPECT_EQ(&manager.oidcManager(), prewarmed);
    // Registered services outlive the test and SetUp() does not touch this one, so it is removed
    // here.
    platform::PlatformServices::remove<platform::PreferencesStore>();
}
