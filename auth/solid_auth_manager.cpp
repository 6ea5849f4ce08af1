#include "auth/solid_auth_manager.h"

#include "auth/dpop/dpop_key_manager.h"
#include "auth/models/solid_auth_exceptions.h"
#include "auth/oidc/oidc_client.h"
#include "auth/oidc/oidc_errors.h"
#include "auth/oidc/solid_oidc_manager_factory.h"
#include "auth/utils/web_id_utils.h"
#include "platform/preferences_store.h"

#include <QDebug>

#include <stdexcept>

namespace tessary::auth {

SolidAuthManager::SolidAuthManager(SolidOidcConfig config, std::shared_ptr<SolidAuthSessionStore> sessionStore)
        : _config(std::move(config)), _sessionStore(std::move(sessionStore))
{
}

QString SolidAuthManager::defaultServer()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSARY_POD_SERVER").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // None of our own: an installed program contacts no server before the user names one.
    return platform::preferences()->getString(QStringLiteral("defaultPodServer")).value_or(QString()).trimmed();
}

OidcClient& SolidAuthManager::oidcManager() const
{
    if (!_client)
        throw std::logic_error("SolidAuthManager has not been initialised for an issuer yet. Call loginFromWebId() or "
                               "initForIssuer() first.");
    return *_client;
}

std::shared_ptr<DpopKeyManager> SolidAuthManager::keyManager() const
{
    if (!_keyManager)
        throw std::logic_error(
            "SolidAuthManager has not been initialised. Call loginFromWebId() or initForIssuer() first.");
    return _keyManager;
}

QCoro::Task<void> SolidAuthManager::prewarm()
{
    const QString server = defaultServer();
    if (server.isEmpty())
        co_return;
    const QString issuer = co_await WebIdUtils::getIssuer(server);
    co_await initForIssuer(issuer);
    _prewarmedSource = server;
    _prewarmedIssuer = issuer;
}

QCoro::Task<void> SolidAuthManager::initForIssuer(QString issuer, std::optional<QStringList> scopeOverride)
{
    // An origin ("http://host:port") names the same issuer as its discovery document's "…/".
    const auto trimmed = [](const QString& url) { return url.endsWith(QLatin1Char('/')) ? url.chopped(1) : url; };
    if (_client && trimmed(_client->issuer()) == trimmed(issuer) && !scopeOverride)
        co_return;
    SolidOidcConfig config = _config;
    if (scopeOverride) {
        config.scopes = *scopeOverride;
        if (!config.scopes.contains(QLatin1String("webid")))
            config.scopes << QStringLiteral("webid");
    }
    const auto created = co_await SolidOidcManagerFactory::create(config, issuer);
    _keyManager = created.first;
    _client = created.second;
    co_await _client->init();
}

QCoro::Task<SolidAuthData> SolidAuthManager::authenticate(QString webIdOrServer)
{
    // co_await only as a whole statement: g++ 12 frees temporaries early inside ?: and conditions.
    QString issuer;
    if (_prewarmedSource == webIdOrServer && _prewarmedIssuer)
        issuer = *_prewarmedIssuer;
    else
        issuer = co_await WebIdUtils::getIssuer(webIdOrServer);
    co_await initForIssuer(issuer);
    // Kept before the browser opens, so the key the tokens will be bound to survives a restart.
    co_await _sessionStore->saveSession(issuer, QString::fromLatin1(_keyManager->rsaPrivatePem()),
        QString::fromLatin1(_keyManager->rsaPublicPem()), _config.scopes);
    std::exception_ptr failure;
    try {
        SolidAuthData data = co_await login(issuer);
        _authData = data;
        co_return data;
    } catch (...) {
        failure = std::current_exception();
    }
    // A login that did not finish leaves nothing behind.
    co_await _sessionStore->clearSession();
    std::rethrow_exception(failure);
}

QCoro::Task<SolidAuthData> SolidAuthManager::login(QString issuer)
{
    const std::optional<OidcUser> user = co_await oidcManager().loginAuthorizationCodeFlow();
    if (!user)
        throw SolidAuthTokenException(QStringLiteral("Login cancelled or failed."));
    co_return toAuthData(*user, issuer);
}

SolidAuthData SolidAuthManager::toAuthData(const OidcUser& user, const QString& issuer) const
{
    SolidAuthData data;
    data.accessToken = user.accessToken;
    const QJsonValue webId = user.claims.value("webid");
    const QJsonValue sub = user.claims.value("sub");
    if (webId.isString() && !webId.toString().isEmpty())
        data.webId = webId.toString();
    else if (sub.isString() && sub.toString().startsWith(QLatin1String("http")))
        data.webId = sub.toString();
    else
        data.webId = user.subject;
    data.issuer = issuer;
    data.expiresAt = user.expiresAt.value_or(QDateTime::currentDateTimeUtc());
    return data;
}

std::optional<SolidAuthData> SolidAuthManager::currentAuthData() const
{
    if (!_client)
        return std::nullopt;
    const std::optional<OidcUser> user = _client->currentUser();
    if (!user)
        return std::nullopt;
    return toAuthData(*user, _client->issuer());
}

QCoro::Task<std::optional<SolidAuthData>> SolidAuthManager::tryRestoreSession()
{
    try {
        const std::optional<SolidAuthSessionData> session = co_await _sessionStore->loadSession();
        if (!session)
            co_return std::nullopt;
        DpopKeyManager::restoreFromPem(session->rsaPrivatePem.toLatin1(), session->rsaPublicPem.toLatin1());
        co_await initForIssuer(session->issuerUri, session->scopes);
        std::optional<SolidAuthData> data = currentAuthData();
        if (data) {
            _authData = data;
            co_return data;
        }
        qInfo().noquote() << "SolidAuthManager: the stored session has no usable tokens";
    } catch (const ProviderUnreachableException& e) {
        // An outage is not a logout: the stored session stays for when the server is back.
        qWarning().noquote() << "SolidAuthManager: restoring the session failed:" << e.what();
        throw;
    } catch (const std::exception& e) {
        qWarning().noquote() << "SolidAuthManager: restoring the session failed:" << e.what();
    }
    try {
        co_await _sessionStore->clearSession();
    } catch (const std::exception& e) {
        qWarning().noquote() << "SolidAuthManager: clearing the session failed:" << e.what();
    }
    DpopKeyManager::clearInstance();
    _client.reset();
    _keyManager.reset();
    co_return std::nullopt;
}

QCoro::Task<std::optional<SolidAuthData>> SolidAuthManager::refreshToken()
{
    const std::optional<OidcUser> user = co_await oidcManager().refreshToken();
    if (!user)
        co_return std::nullopt;
    _authData = toAuthData(*user, _client->issuer());
    co_return std::optional<SolidAuthData>(_authData);
}

QCoro::Task<void> SolidAuthManager::logout()
{
    co_await oidcManager().logout();
    co_await _sessionStore->clearSession();
    DpopKeyManager::clearInstance();
    _keyManager.reset();
    _authData.reset();
}

QCoro::Task<void> SolidAuthManager::forgetUser()
{
    co_await oidcManager().forgetUser();
    co_await _sessionStore->clearSession();
    _authData.reset();
}

} // namespace tessary::auth
