// The whole login against Node Solid Server, a provider that knows only the clients it registered,
// signs ID tokens with RS256, names its tokens "Bearer" and sits behind a private CA. The login
// agent fills in its HTML login and consent forms.
#include "auth/dpop/dpop_key_manager.h"
#include "auth/oidc/client_registration.h"
#include "auth/oidc/oidc_client.h"
#include "auth/session/auth_data_manager.h"
#include "auth/session/auth_session.h"
#include "auth/solid_auth_manager.h"
#include "auth/tests/auth_test_support.h"
#include "auth/utils/http.h"
#include "auth/utils/tls_trust.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "testing/login_agent/login_agent.h"
#include "testing/nss-server/nss_server_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::auth;
using tessary::auth::testing::run;
using tessary::testing::LoginAgent;
using tessary::testing::nssServer;

namespace {

HttpResponse get(const QUrl& url, const QByteArray& authorization = {}, const QString& proof = {})
{
    // A client of its own each time: one that met the untrusted certificate keeps its connection set-up.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    if (!proof.isEmpty())
        request.setRawHeader("DPoP", proof.toLatin1());
    return run(sendRequest(network, "GET", request));
}

} // namespace

TEST(NssLogin, RegistersOnceLogsInAndThePodTakesTheDpopBoundToken)
{
    tessary::auth::testing::ensureApp();
    const auto& server = nssServer();
    const auto& alice = server.account("alice");
    const QUrl privateFolder(alice.podUrl + "private/");

    // Before the test CA is trusted the server's certificate is refused, and the error says whose.
    const HttpResponse untrusted = get(QUrl(server.baseUrl));
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_TRUE(untrusted.networkError.startsWith(
        QStringLiteral("The certificate of localhost:%1 is not trusted: ").arg(QUrl(server.baseUrl).port())))
        << untrusted.networkError.toStdString();

    qputenv("TESSARY_CA_FILE", server.caFile.toLocal8Bit());
    EXPECT_EQ(trustExtraCaCertificates(), 1);
    EXPECT_EQ(get(privateFolder).status, 401);

    auto preferences = platform::makeMemoryPreferencesStore();
    platform::PlatformServices::provide<platform::PreferencesStore>(preferences);
    platform::PlatformServices::provide<platform::SecureStore>(platform::makeMemorySecureStore());
    AuthDataManager::resetInMemoryState();
    DpopKeyManager::clearInstance();
    LoginAgent::Options options{alice.email, alice.password, {}, true};
    options.username = alice.username;
    auto agent = std::make_shared<LoginAgent>(options);
    platform::PlatformServices::provide<platform::UrlLauncher>(agent);

    SolidOidcConfig config;
    config.oidcClientId = QStringLiteral("https://app.example/client-id.jsonld"); // the provider cannot fetch it
    config.redirectUri = QUrl(server.redirectUri);
    config.postLogoutRedirectUri = config.redirectUri;
    auto manager = std::make_shared<SolidAuthManager>(config);
    const SolidAuthData data = run(manager->authenticate(alice.webId));
    ASSERT_EQ(agent->lastError(), std::nullopt);
    EXPECT_EQ(data.webId, alice.webId);
    const QString issuer = server.baseUrl.chopped(1); // no trailing slash on this provider
    EXPECT_EQ(manager->oidcManager().issuer(), issuer);

    // The registration, kept for the issuer, is what the login ran under.
    const QJsonObject kept = QJsonDocument::fromJson(preferences->getString(kClientRegistrationsKey)->toUtf8())
                                 .object()
                                 .value(issuer)
                                 .toObject();
    const QString clientId = kept.value("client_id").toString();
    ASSERT_FALSE(clientId.isEmpty());
    EXPECT_EQ(manager->oidcManager().clientId(), clientId);
    const QUrl authorization = agent->openedUrls().value(0);
    EXPECT_EQ(authorization.toString(QUrl::RemoveQuery), issuer + "/authorize");
    EXPECT_TRUE(authorization.query(QUrl::FullyDecoded).contains("client_id=" + clientId));
    EXPECT_FALSE(authorization.query(QUrl::FullyDecoded).contains("profile")); // not among its scopes
    EXPECT_EQ(manager->oidcManager().currentUser()->tokenType, "Bearer");
    run(AuthDataManager::saveAuthData(data, manager, config.oidcClientId, config.redirectUri.toString()));

    // Bearer by name, DPoP-bound in fact: the pod takes the token with a proof.
    const ResourceTokens tokens = run(getTokensForResource(privateFolder, "GET"));
    EXPECT_EQ(get(privateFolder, "DPoP " + tokens.accessToken.toLatin1(), tokens.dPopToken).status, 200);

    // A second client for the same provider reuses the registration.
    OidcClientSettings settings;
    settings.clientId = config.oidcClientId;
    settings.redirectUri = config.redirectUri;
    settings.preferences = preferences;
    OidcClient again(
        settings, QUrl(issuer + "/.well-known/openid-configuration"), platform::makeMemorySecureStore(), {});
    run(again.init());
    EXPECT_EQ(again.clientId(), clientId);
}
