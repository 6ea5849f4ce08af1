/*
 * Logs a seeded account in on the test server and hands the result on in one of three forms: a
 * signer setup that carries its own token, a login saved once as the process-wide one, or a held
 * login that can be saved again to switch users. All three go through the same coroutine, which
 * registers an agent for that account as the process's URL launcher before the login starts.
 */
#include "pod/tests/pod_test_login.h"

#include "auth/dpop/dpop_token_generator.h"
#include "auth/models/solid_oidc_config.h"
#include "auth/session/auth_data_manager.h"
#include "auth/solid_auth_manager.h"
#include "platform/platform_services.h"
#include "platform/secure_store.h"
#include "pod/address/pod_paths.h"
#include "pod/http/pod_http_client.h"
#include "testing/login_agent/login_agent.h"

#include <QHostAddress>
#include <QTcpServer>

#include <memory>
#include <stdexcept>

namespace {

struct TestLogin {
    // Kept with the token because it owns the key that signs the DPoP proofs; the token is of no
    // use without it.
    std::shared_ptr<tessary::auth::SolidAuthManager> manager;
    tessary::auth::SolidAuthData data;
    tessary::auth::SolidOidcConfig config;
};

// With `asTheAppDoes`, the manager's own entry (discovery, the session record, the login kept in
// the manager as the app's session reads it); otherwise the bare login for the test server.
QCoro::Task<TestLogin> logIn(tessary::testing::PodAccount account, bool asTheAppDoes = false)
{
    using namespace tessary;
    const auto& server = testing::podServer();
    // Provided only when absent, so a second login in the same program keeps what the first one
    // stored.
    if (!platform::PlatformServices::has<platform::SecureStore>())
        platform::PlatformServices::provide<platform::SecureStore>(platform::makeMemorySecureStore());
    platform::PlatformServices::provide<platform::UrlLauncher>(
        std::make_shared<testing::LoginAgent>(testing::LoginAgent::Options{account.email, account.password, {}, true}));

    auth::SolidOidcConfig config;
    config.oidcClientId = server.clientId;
    // A loopback port of our own (the document's client type allows any): other test runs on this
    // machine may hold the one it lists.
    QUrl redirect(server.redirectUri);
    {
        // Port 0 lets the system pick a free port. The block closes the probe, so the port can be
        // bound again when the login needs it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        redirect.setPort(probe.serverPort());
    }
    config.redirectUri = redirect;
    auto manager = std::make_shared<auth::SolidAuthManager>(config);
    auth::SolidAuthData data;
    if (asTheAppDoes) {
        data = co_await manager->authenticate(server.baseUrl);
    } else {
        // The test server is its own issuer.
        co_await manager->initForIssuer(server.baseUrl);
        data = co_await manager->login(server.baseUrl);
    }
    // The WebID is compared as well, so that no test goes on as the wrong user.
    if (data.accessToken.isEmpty() || data.webId != account.webId)
        throw std::runtime_error("test login gave no token or another WebID");
    TestLogin login;
    login.manager = manager;
    login.data = data;
    login.config = config;
    co_return login;
}

} // namespace

QCoro::Task<tessary::pod::PodSessionSetup> logInForPodTests(tessary::testing::PodAccount account)
{
    using namespace tessary;
    const TestLogin login = co_await logIn(account);
    const auto manager = login.manager;
    const QString webId = login.data.webId;
    const QString token = login.data.accessToken;
    pod::PodSessionSetup setup;
    // Both lambdas hold copies, so the setup outlives this coroutine; the signer's copy keeps the
    // manager alive.
    setup.webId = [webId] { return std::optional<QString>(webId); };
    // The token is fixed at login and is not renewed here. The body has no co_await, so it never
    // resumes after its closure is gone; adding one would require the signer to outlive the task.
    setup.signer = pod::PodRequestSigner(
        [manager, token](QUrl url, QByteArray method) -> QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> {
            const QString proof = auth::DpopTokenGenerator::generateForRequest(
                token, url, QString::fromLatin1(method), *manager->keyManager());
            co_return QList<std::pair<QByteArray, QByteArray>>{
                {"Authorization", "DPoP " + token.toLatin1()}, {"DPoP", proof.toLatin1()}};
        });
    co_return setup;
}

QCoro::Task<void> saveSessionForPodTests(tessary::testing::PodAccount account)
{
    // The saved redirect address carries the port picked for this login, not the one the server
    // fixture lists.
    const TestLogin login = co_await logIn(account);
    co_await tessary::auth::AuthDataManager::saveAuthData(
        login.data, login.manager, login.config.oidcClientId, login.config.redirectUri.toString());
}

// Defined here so that the header needs only a forward declaration; the shared pointer allows an
// incomplete type there.
struct PodTestSession::Login {
    TestLogin login;
};

QCoro::Task<PodTestSession> PodTestSession::logIn(tessary::testing::PodAccount account)
{
    PodTestSession session;
    auto held = std::make_shared<Login>();
    // The leading :: is needed: inside the member, plain logIn would find the member itself.
    held->login = co_await ::logIn(account, true);
    session._login = held;
    co_return session;
}

QCoro::Task<void> PodTestSession::use() const
{
    // Needs a session that came from logIn, since a default-constructed one holds a null pointer.
    // The reference also requires the session to live until the task ends.
    const TestLogin& login = _login->login;
    co_await tessary::auth::AuthDataManager::saveAuthData(
        login.data, login.manager, login.config.oidcClientId, login.config.redirectUri.toString());
}

const QString& PodTestSession::webId() const
{
    return _login->login.data.webId;
}
