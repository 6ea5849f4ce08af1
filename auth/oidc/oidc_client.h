#pragma once

#include "platform/preferences_store.h"
#include "platform/secure_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary::auth {

struct OidcClientSettings {
    QString clientId; // a public client ("none" authentication)
    QUrl redirectUri; // a loopback address: the listener receives the browser's redirect there
    std::optional<QUrl> postLogoutRedirectUri;
    QStringList scopes;
    QStringList prompt;
    std::chrono::seconds refreshBeforeExpiry{60}; // stored tokens this close to expiry are refreshed on init
    std::chrono::milliseconds loginTimeout{std::chrono::seconds(300)};
    // Hands the authorization (or end-session) address to the browser; the URL launcher service when unset.
    std::function<bool(const QUrl&)> openBrowser;
    // Where registrations with providers that cannot take `clientId` are kept; without it the
    // client always names itself by `clientId`.
    std::shared_ptr<platform::PreferencesStore> preferences;
};

// One request to the token endpoint, as the hooks see it.
struct TokenRequest {
    QUrl endpoint;
    QString grantType;
    QUrlQuery form;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// Runs before and around every token request (the code exchange and every refresh).
class TokenRequestHook {
public:
    using Send = std::function<QCoro::Task<QJsonObject>(TokenRequest)>;
    virtual ~TokenRequestHook() = default;
    virtual void before(TokenRequest& request) = 0;
    virtual QCoro::Task<QJsonObject> around(TokenRequest request, Send send) = 0;
};

struct OidcUser {
    QString accessToken;
    QString tokenType;
    QString refreshToken;
    QString idToken;
    QJsonObject claims; // of the ID token
    QString subject; // its "sub"
    std::optional<QDateTime> expiresAt;
};

// The authorization-code flow with PKCE (S256) for a native public client: discovery, the
// browser hand-off and loopback redirect, state and issuer checks, code exchange and refresh
// through the hooks, ID-token checks (RS256, PS256 or ES256 against the issuer's keys, iss, aud,
// exp), end-session. Where the provider cannot take the client identifier document, the client
// registers itself (see client_registration.h). Tokens are kept in the given secure store.
class OidcClient {
public:
    OidcClient(OidcClientSettings settings, QUrl discoveryUrl, std::shared_ptr<platform::SecureStore> store,
        std::vector<std::shared_ptr<TokenRequestHook>> hooks);

    // Fetches the discovery document, registers with the provider where it needs that, and loads
    // stored tokens; tokens near expiry are refreshed, and when that fails there is no current
    // user. Throws OidcException when discovery or the registration fails. With `knownDiscovery`
    // (a document fetched earlier) nothing is fetched.
    QCoro::Task<void> init(std::optional<QJsonObject> knownDiscovery = std::nullopt);

    const QJsonObject& discoveryDocument() const { return _discovery; }
    QString issuer() const;
    // The id the provider knows us by: the client identifier document's address, or the one it
    // registered.
    QString clientId() const { return _settings.clientId; }
    // The configured scopes the provider lists in "scopes_supported" (all when it lists none);
    // "openid" and "webid" are always asked for.
    QStringList requestedScopes() const;
    std::optional<OidcUser> currentUser() const { return _user; }

    // The whole interactive login. Nothing when the user did not finish within the time limit;
    // throws OidcException / OidcProtocolException for every other failure. Stores nothing unless
    // it succeeds.
    QCoro::Task<std::optional<OidcUser>> loginAuthorizationCodeFlow();
    // Ends the wait of the login in progress at once (it then gives nothing) and frees its port.
    static void cancelPendingLogin();
    // The provider's login page the browser was sent to, while that login waits; empty otherwise.
    static QUrl pendingLoginAddress();
    // The tokens a client keeps in `store` (the client's own namespace), without a client.
    static QCoro::Task<void> removeStoredTokens(std::shared_ptr<platform::SecureStore> store);
    // Nothing when there is no refresh token or the provider refuses it.
    QCoro::Task<std::optional<OidcUser>> refreshToken();
    // Revokes the refresh token, sends the browser to the end-session address and forgets the user.
    QCoro::Task<void> logout();
    // Local only: the stored tokens and the current user go.
    QCoro::Task<void> forgetUser();

private:
    // Checks the redirect, exchanges its code and keeps the user.
    QCoro::Task<void> exchangeCode(QUrlQuery redirect, QString verifier);
    QCoro::Task<QJsonObject> requestToken(TokenRequest request);
    QCoro::Task<QJsonObject> sendThroughHooks(TokenRequest request, size_t hookIndex);
    QCoro::Task<OidcUser> userFromTokenResponse(QJsonObject response, std::optional<OidcUser> previous);
    QCoro::Task<void> verifyIdToken(QString idToken);
    QCoro::Task<void> saveUser();
    bool openBrowser(const QUrl& url) const;

    OidcClientSettings _settings;
    QUrl _discoveryUrl;
    std::shared_ptr<platform::SecureStore> _store;
    std::vector<std::shared_ptr<TokenRequestHook>> _hooks;
    QJsonObject _discovery;
    QJsonObject _jwks;
    std::optional<OidcUser> _user;
};

} // namespace tessary::auth
