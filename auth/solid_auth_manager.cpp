/*
 * Takes one user from a WebID or server address to tokens, and brings that login back after a
 * restart. authenticate finds the issuer, builds the client and key through initForIssuer, stores
 * the session and then runs the login; tryRestoreSession goes the other way, from the stored
 * session to a client that already has a user. The client and key manager are set together by
 * initForIssuer, so the methods that use them throw std::logic_error before it has run. toAuthData
 * is the one place where the client's user becomes login data.
 */
#include "auth/solid_auth_manager.h"

#include "auth/dpop/dpop_key_manager.h"
#include "auth/dpop/server_clock.h"
#include "auth/models/solid_auth_exceptions.h"
#include "auth/oidc/oidc_client.h"
#include "auth/oidc/oidc_errors.h"
#include "auth/oidc/solid_oidc_manager_factory.h"
#include "auth/utils/web_id_utils.h"
#include "platform/preferences_store.h"

#include <QDebug>

#include <stdexcept>

namespace tessary::auth {
namespace {

// An origin ("http://host:port") names the same issuer as its discovery document's "…/".
bool sameIssuer(const QString& a, const QString& b)
{
    const auto trimmed = [](const QString& url) { return url.endsWith(QLatin1Char('/')) ? url.chopped(1) : url; };
    return trimmed(a) == trimmed(b);
}

} // namespace

SolidAuthManager::SolidAuthManager(SolidOidcConfig config, std::shared_ptr<SolidAuthSessionStore> sessionStore)
        : _config(std::move(config)), _sessionStore(std::move(sessionStore))
{
}

// Both sources are trimmed, so a variable holding only blanks counts as unset. The result may be
// empty, which prewarm takes as nothing to do.
QString SolidAuthManager::defaultServer()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSARY_POD_SERVER").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // None of our own: an installed program contacts no server before the user names one.
    return platform::preferences()->getString(QStringLiteral("defaultPodServer")).value_or(QString()).trimmed();
}

// The reference is to the client held at this moment. Do not keep it across initForIssuer or
// tryRestoreSession, which can replace or drop that client.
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

QCoro::Task<void> SolidAuthManager::initForIssuer(
    QString issuer, std::optional<QStringList> scopeOverride, std::optional<QJsonObject> knownDiscovery)
{
    if (_client && sameIssuer(_client->issuer(), issuer) && !scopeOverride)
        co_return;
    // A copy, so that the scopes of one restored session do not change the configuration used for
    // later logins. An override of {"openid"} becomes {"openid", "webid"}.
    SolidOidcConfig config = _config;
    if (scopeOverride) {
        config.scopes = *scopeOverride;
        if (!config.scopes.contains(QLatin1String("webid")))
            config.scopes << QStringLiteral("webid");
    }
    const auto created = co_await SolidOidcManagerFactory::create(config, issuer);
    _keyManager = created.first;
    _client = created.second;
    co_await _client->init(std::move(knownDiscovery));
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
    // C++ does not allow co_await in a catch block, so the exception is carried out of it and
    // thrown again after the session is cleared.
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

// Needs initForIssuer first, and returns the data without storing it; authenticate does that.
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
    // A token without a known expiry is treated as running out now, not as lasting for ever.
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

// Ends in one of three ways: with login data, with nothing, or with ProviderUnreachableException
// when the server cannot be reached. When no session is stored it returns at once and clears
// nothing; a stored session that yields no usable tokens is removed, with its key and client.
QCoro::Task<std::optional<SolidAuthData>> SolidAuthManager::tryRestoreSession(bool fromKeptFacts)
{
    _keptFacts.reset();
    try {
        // The facts are read together with the session keys.
        std::optional<QCoro::Task<std::optional<LoginFacts>>> factsRead;
        if (fromKeptFacts)
            factsRead.emplace(_sessionStore->loadFacts());
        std::optional<SolidAuthSessionData> session;
        // The error is held back until the facts read has been awaited as well; throwing here
        // would abandon a read still under way.
        std::exception_ptr unread;
        try {
            session = co_await _sessionStore->loadSession();
        } catch (...) {
            unread = std::current_exception();
        }
        std::optional<LoginFacts> facts;
        if (factsRead)
            facts = co_await std::move(*factsRead);
        if (unread)
            std::rethrow_exception(unread);
        if (!session)
            co_return std::nullopt;
        // The stored key must be back before the client starts, because the stored tokens are
        // bound to it and a new key would not fit them.
        DpopKeyManager::restoreFromPem(session->rsaPrivatePem.toLatin1(), session->rsaPublicPem.toLatin1());
        // Facts learned from another issuer are passed over, as are stale ones; the restore then
        // asks the provider as usual.
        if (facts && sameIssuer(facts->issuer, session->issuerUri)
            && isFresh(*facts, QDateTime::currentDateTimeUtc())) {
            ServerClock::adopt(facts->clockOffset);
            co_await initForIssuer(session->issuerUri, session->scopes, facts->discovery);
            std::optional<SolidAuthData> data = currentAuthData();
            if (data) {
                _authData = data;
                // Set only when the restore succeeded on these facts, so that keepFacts can tell
                // whether anything has changed since.
                _keptFacts = facts;
                co_return data;
            }
            // Perhaps the provider moved its token endpoint: it is asked again before the login is given up.
            qInfo().noquote() << "SolidAuthManager: the login did not restore on the kept facts; asking the provider";
            // Drops the kept clock offset, so that the second attempt does not run on a value that
            // may be part of the trouble.
            ServerClock::reset();
        }
        // Passing the scopes matters even when they are the same: without an override,
        // initForIssuer would keep the client just built on the kept discovery document and ask
        // nobody.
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
        // Leaves before the clearing below. This handler has to stay ahead of the general one,
        // which would go on to clear the session.
        throw;
    } catch (const std::exception& e) {
        qWarning().noquote() << "SolidAuthManager: restoring the session failed:" << e.what();
    }
    // A failure to clear is only logged; the caller still learns that there is no login.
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

QCoro::Task<void> SolidAuthManager::keepFacts(QString webId, QString storageRoot)
{
    LoginFacts facts{QDateTime::currentDateTimeUtc(), oidcManager().issuer(), oidcManager().discoveryDocument(),
        ServerClock::offset(), webId, storageRoot};
    // Unchanged facts are not rewritten, so their age runs on from when they were learned: facts
    // kept at 08:00 and confirmed at 20:00 still go stale at 08:00 the next day. When the restore
    // did not start on kept facts, there is nothing to compare and they are written.
    if (_keptFacts && sameFacts(*_keptFacts, facts))
        co_return;
    co_await _sessionStore->saveFacts(facts);
}

QCoro::Task<std::optional<SolidAuthData>> SolidAuthManager::refreshToken()
{
    const std::optional<OidcUser> user = co_await oidcManager().refreshToken();
    // Without a user the earlier login data stays as it was; the caller decides what that means.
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

// Unlike logout, this leaves the key manager in place, so keyManager() still answers afterwards.
QCoro::Task<void> SolidAuthManager::forgetUser()
{
    co_await oidcManager().forgetUser();
    co_await _sessionStore->clearSession();
    _authData.reset();
}

} // namespace tessary::auth
