/*
 * Logs a user in to an OpenID provider through the system browser, keeps the resulting tokens in a
 * secure store, refreshes them and ends the session. init must run first: the endpoints, the
 * issuer and possibly the client id come from the discovery document it loads. A login sends the
 * browser out, waits on a loopback listener, then exchanges the returned code. The exchange and
 * the refresh share one path: requestToken passes the request through the hooks to the POST,
 * userFromTokenResponse checks the reply, and saveUser writes it. Two file-level pointers to
 * listeners let a login, a logout or a cancel reach a listener that another client started.
 */
#include "auth/oidc/oidc_client.h"

#include "auth/dpop/server_clock.h"
#include "auth/oidc/client_registration.h"
#include "auth/oidc/loopback_listener.h"
#include "auth/oidc/oidc_documents.h"
#include "auth/oidc/oidc_errors.h"
#include "auth/utils/http.h"
#include "crypto/random.h"
#include "crypto/sha.h"
#include "platform/platform_services.h"
#include "platform/url_launcher.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

namespace tessary::auth {
namespace {

// No answer, or the server failing (5xx): the provider is out of reach, whatever the login.
void throwIfUnreachable(const QUrl& url, const HttpResponse& response)
{
    // Status 0 stands for no HTTP answer at all. So 404 returns here and is left to the caller,
    // while 503 throws with "HTTP 503" and 0 throws with the network error text.
    if (response.status != 0 && response.status < 500)
        return;
    // Path, query and fragment are dropped so the message names the server, not one endpoint.
    // Dropping the path takes its leading slash too, hence the one added back.
    const QString server = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString() + '/';
    throw ProviderUnreachableException(
        server, response.status ? QStringLiteral("HTTP %1").arg(response.status) : response.networkError);
}

// init, saveUser, forgetUser and removeStoredTokens must agree on this key. Two clients given the
// same store namespace would overwrite each other's tokens.
const QString tokensKey = QStringLiteral("oidc_tokens");

// Answers the browser's return from the provider's logout page for a while; a new login takes the
// port back at once.
QPointer<LoopbackListener> postLogoutListener;
// The listener of the login waiting for its redirect, so that a cancel can end the wait.
QPointer<LoopbackListener> loginListener;
// The login page the browser was sent to, while the login waits for its redirect.
QUrl pendingLoginPage;

// What the browser page says about a login that failed after its redirect arrived.
QString failureInWords(const std::exception_ptr& failure)
{
    // An exception_ptr can only be inspected by rethrowing it. The handlers are tried in order, so
    // the protocol error must stand before the general std::exception, or the provider's
    // description would never be used.
    QString reason;
    try {
        std::rethrow_exception(failure);
    } catch (const OidcProtocolException& e) {
        const bool cancelled = e.error == QLatin1String("access_denied");
        // For a cancelled login our own wording wins over the provider's description; for other
        // protocol errors the description wins unless it is empty.
        reason = cancelled || e.errorDescription.isEmpty() ? QString::fromUtf8(e.what()) : e.errorDescription;
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        reason = QStringLiteral("An unexpected error occurred.");
    }
    // Another sentence follows the reason in the page text, so it needs a full stop:
    // "invalid_scope" becomes "invalid_scope." and a reason that already ends in one is left as it
    // is.
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return QStringLiteral("Tessary could not complete the login: %1 You can close this window and try again.")
        .arg(reason);
}

// The listener has no parent and owns its own lifetime: it goes after the first redirect or after
// two minutes, whichever comes first. A port that cannot be opened costs only the goodbye page, so
// the error is logged and the logout continues.
void listenForPostLogoutRedirect(const QUrl& address)
{
    try {
        auto* listener = new LoopbackListener(address);
        listener->setPageText(QStringLiteral("You are logged out. You can close this window."));
        // The queued connection lets the code that emits the signal finish with the listener
        // before its deletion is requested.
        QObject::connect(
            listener, &LoopbackListener::redirectReceived, listener, &QObject::deleteLater, Qt::QueuedConnection);
        // With the listener as context object, the timer does nothing if the listener has already
        // been deleted. The QPointer likewise turns null by itself.
        QTimer::singleShot(std::chrono::minutes(2), listener, &QObject::deleteLater);
        postLogoutListener = listener;
    } catch (const OidcException& e) {
        qWarning().noquote() << "OidcClient:" << e.what();
    }
}

// The URL-safe alphabet without "=" padding is what PKCE prescribes, and it passes through a query
// string without escaping. 32 bytes give 43 characters.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QJsonObject jsonObject(const QByteArray& bytes)
{
    return jsonObjectOf(bytes);
}

QNetworkRequest jsonRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    return request;
}

// Claims and subject are not stored, because userFromJson derives them again from the ID token. A
// missing expiry is left out rather than written as 0, which would read back as 1970.
QJsonObject userToJson(const OidcUser& user)
{
    QJsonObject out{{"access_token", user.accessToken}, {"token_type", user.tokenType},
        {"refresh_token", user.refreshToken}, {"id_token", user.idToken}};
    if (user.expiresAt)
        out.insert("expires_at", double(user.expiresAt->toSecsSinceEpoch()));
    return out;
}

QJsonObject idTokenClaims(const QString& idToken)
{
    return unverifiedClaims(idToken);
}

// Absent fields become empty strings instead of errors. init relies on this: an empty access token
// means there is nothing usable in the store.
OidcUser userFromJson(const QJsonObject& json)
{
    OidcUser user;
    user.accessToken = json.value("access_token").toString();
    user.tokenType = json.value("token_type").toString();
    user.refreshToken = json.value("refresh_token").toString();
    user.idToken = json.value("id_token").toString();
    user.claims = idTokenClaims(user.idToken);
    user.subject = user.claims.value("sub").toString();
    if (json.contains("expires_at"))
        user.expiresAt = QDateTime::fromSecsSinceEpoch(qint64(json.value("expires_at").toDouble()), Qt::UTC);
    return user;
}

// The parameters of a redirect as the user may read them: names and values, the state left out
// (it only matches the request), long values cut short.
QString redirectInWords(const QUrlQuery& redirect)
{
    QStringList parts;
    for (const auto& [name, value] : redirect.queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("state"))
            continue;
        // A value of 80 characters is shown whole; one of 81 is cut to its first 80 plus an
        // ellipsis.
        parts.append(value.size() > 80 ? name + QStringLiteral("=") + value.left(80) + QStringLiteral("…")
                                       : name + QStringLiteral("=") + value);
    }
    return parts.isEmpty() ? QStringLiteral("no parameters besides the state")
                           : QStringLiteral("\"") + parts.join(QStringLiteral("&")) + QStringLiteral("\"");
}

} // namespace

OidcClient::OidcClient(OidcClientSettings settings, QUrl discoveryUrl, std::shared_ptr<platform::SecureStore> store,
    std::vector<std::shared_ptr<TokenRequestHook>> hooks)
        : _settings(std::move(settings)), _discoveryUrl(std::move(discoveryUrl)), _store(std::move(store)),
          _hooks(std::move(hooks))
{
}

// Empty until init has loaded the discovery document. The redirect's "iss" and the ID token's
// claims are both checked against this value.
QString OidcClient::issuer() const
{
    return _discovery.value("issuer").toString();
}

// The order matters: registration and scope selection read the discovery document, and a refresh
// needs both the token endpoint and the final client id.
QCoro::Task<void> OidcClient::init(std::optional<QJsonObject> knownDiscovery)
{
    if (knownDiscovery) {
        // This skips only the discovery request. The steps below still run, so a refresh may
        // contact the provider.
        _discovery = std::move(*knownDiscovery);
    } else {
        const HttpResponse response = co_await sendRequest(authNetwork(), "GET", jsonRequest(_discoveryUrl));
        // Must come before the general check, so that callers can tell an outage from a provider
        // that answered with something unusable, such as a 404.
        throwIfUnreachable(_discoveryUrl, response);
        const std::optional<QJsonObject> discovery = parseDiscovery(response.body);
        if (response.status != 200 || !discovery)
            throw OidcException(
                QStringLiteral("Discovery at %1 failed: %2")
                    .arg(_discoveryUrl.toString(),
                        response.status ? QStringLiteral("HTTP %1").arg(response.status) : response.networkError));
        _discovery = *discovery;
    }
    // The registered id replaces the configured one in the settings, so the login, token,
    // revocation and ID-token checks all use the same id. Without a preferences store the
    // configured id stays.
    if (_settings.preferences && !acceptsClientIdDocument(_discovery))
        _settings.clientId = co_await registeredClientId(_discovery, _settings.redirectUri,
            _settings.postLogoutRedirectUri, requestedScopes(), _settings.preferences);

    // Cleared first, so each early return below leaves no current user, even when init runs a
    // second time.
    _user.reset();
    const std::optional<QString> stored = co_await _store->read(tokensKey);
    if (!stored)
        co_return;
    OidcUser user = userFromJson(jsonObject(stored->toUtf8()));
    if (user.accessToken.isEmpty())
        co_return;
    // Set before the refresh, because refreshToken takes its refresh token from _user.
    _user = user;
    // An unknown expiry counts as near. With the default margin of 60 s, a token expiring at
    // 12:00:00 is refreshed from 11:59:00 on. expiresAt was computed from ServerClock as well, so
    // both sides of the comparison use the same clock.
    const bool nearExpiry
        = !user.expiresAt || ServerClock::now().addSecs(_settings.refreshBeforeExpiry.count()) >= *user.expiresAt;
    if (nearExpiry) {
        const auto refreshed = co_await refreshToken();
        // Reached when there is no refresh token or the refresh was refused; the stored entry
        // stays. An unreachable provider throws past this line instead.
        if (!refreshed)
            _user.reset();
    }
}

QStringList OidcClient::requestedScopes() const
{
    // A missing list and an empty one look the same here, and both mean the configured scopes are
    // sent unfiltered.
    const QJsonArray supported = _discovery.value("scopes_supported").toArray();
    if (supported.isEmpty())
        return _settings.scopes;
    QStringList scopes;
    // Keeps the configured order. With "openid webid offline_access" configured and only "openid"
    // listed by the provider, "openid webid" remains.
    for (const QString& scope : _settings.scopes)
        if (scope == QLatin1String("openid") || scope == QLatin1String("webid")
            || supported.contains(QJsonValue(scope)))
            scopes << scope;
    return scopes;
}

bool OidcClient::openBrowser(const QUrl& url) const
{
    if (_settings.openBrowser)
        return _settings.openBrowser(url);
    return platform::PlatformServices::get<platform::UrlLauncher>()->openUrl(url);
}

QCoro::Task<std::optional<OidcUser>> OidcClient::loginAuthorizationCodeFlow()
{
    // The state ties the redirect to this login and is matched by the listener. The verifier stays
    // in this process until the code exchange; only its hash travels through the browser.
    const QString state = QString::fromLatin1(base64Url(crypto::randomBytes(32)));
    const QString verifier = QString::fromLatin1(base64Url(crypto::randomBytes(32)));
    // The hash is taken over the verifier's 43 characters as text, not over the 32 random bytes,
    // since the provider hashes the text it receives.
    const QString challenge = QString::fromLatin1(base64Url(crypto::sha256(verifier.toLatin1())));

    // Listen before the browser can come back; an earlier login still waiting gives way.
    delete postLogoutListener.data();
    // The redirect address has one port, so the earlier login must release it before the new
    // listener can bind. Its wait then ends with nothing.
    if (loginListener)
        loginListener->cancel();
    // Lives in the coroutine frame, so each way out of this function closes it and frees the port,
    // and loginListener becomes null with it. A port in use throws here, before a browser window
    // opens.
    LoopbackListener listener(_settings.redirectUri, state);
    loginListener = &listener;

    QUrl authorization(_discovery.value("authorization_endpoint").toString());
    QUrlQuery query;
    query.addQueryItem("response_type", "code");
    query.addQueryItem("client_id", _settings.clientId);
    query.addQueryItem("redirect_uri", _settings.redirectUri.toString());
    query.addQueryItem("scope", requestedScopes().join(QLatin1Char(' ')));
    query.addQueryItem("state", state);
    query.addQueryItem("code_challenge", challenge);
    query.addQueryItem("code_challenge_method", "S256");
    if (!_settings.prompt.isEmpty())
        query.addQueryItem("prompt", _settings.prompt.join(QLatin1Char(' ')));
    // QUrlQuery leaves a literal "+" alone, but form decoding reads it as a space. Spaces are
    // already "%20" at this point, so any "+" left is a real one: "a+b c" becomes "a%2Bb%20c".
    authorization.setQuery(QString::fromLatin1(query.toString(QUrl::FullyEncoded).toLatin1().replace("+", "%2B")));

    if (!openBrowser(authorization))
        throw BrowserNotOpenedException();

    // Set only once the browser was opened and cleared when the wait ends, so pendingLoginAddress
    // never offers a page whose redirect is no longer awaited.
    pendingLoginPage = authorization;
    const std::optional<QUrlQuery> redirect = co_await listener.waitForRedirect(_settings.loginTimeout);
    pendingLoginPage.clear();
    if (!redirect) {
        // Both outcomes arrive as an empty result. A cancel gives the port back, a time-out does
        // not, so a listener still listening means the time ran out.
        if (listener.isListening())
            qWarning().noquote() << "OidcClient: no login redirect within"
                                 << std::chrono::duration_cast<std::chrono::seconds>(_settings.loginTimeout).count()
                                 << "s";
        else
            qInfo().noquote() << "OidcClient: the login was cancelled";
        co_return std::nullopt;
    }

    // The browser is still waiting for its page. The failure is held until finish has told it the
    // outcome, then goes on to the caller unchanged.
    std::exception_ptr failure;
    try {
        co_await exchangeCode(*redirect, verifier);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        listener.finish(false, failureInWords(failure));
        std::rethrow_exception(failure);
    }
    // Success is announced only now, after the ID token was verified and the tokens were saved.
    listener.finish(true, QStringLiteral("You are logged in. You can close this window and return to Tessary."));
    co_return std::optional<OidcUser>(_user);
}

QUrl OidcClient::pendingLoginAddress()
{
    return loginListener ? pendingLoginPage : QUrl();
}

// Static, since it finds the waiting login through loginListener; without one it does nothing.
void OidcClient::cancelPendingLogin()
{
    if (loginListener)
        loginListener->cancel();
}

// The store is taken by value so the coroutine holds it across the suspension. A client that
// already loaded these tokens keeps them in memory.
QCoro::Task<void> OidcClient::removeStoredTokens(std::shared_ptr<platform::SecureStore> store)
{
    co_await store->remove(tokensKey);
}

// The state was already matched by the listener, so it is not looked at here. Both parameters are
// copies, because the coroutine must own them while it is suspended.
QCoro::Task<void> OidcClient::exchangeCode(QUrlQuery redirect, QString verifier)
{
    const auto param = [&](const char* name) { return formValue(redirect, QLatin1String(name)); };
    // An answer without a code hands nothing over, so it is told in words before the issuer check
    // (providers leave the issuer out of their error answers).
    if (redirect.hasQueryItem("error")) {
        // A refusal by the user gets its own sentence, which failureInWords then shows on the
        // browser page.
        if (param("error") == QLatin1String("access_denied"))
            throw OidcProtocolException(
                QStringLiteral("The login was cancelled in the browser."), param("error"), param("error_description"));
        // With error "invalid_scope" and description "unknown scope" the text ends in
        // "invalid_scope: unknown scope"; without a description the second colon is dropped too.
        throw OidcProtocolException(
            QStringLiteral("The provider refused the login: %1%2")
                .arg(param("error"),
                    param("error_description").isEmpty() ? QString() : ": " + param("error_description")),
            param("error"), param("error_description"));
    }
    const QString code = param("code");
    if (code.isEmpty())
        throw OidcException(QStringLiteral("The login response carries no authorization code; it came back with %1.")
                                .arg(redirectInWords(redirect)));
    // RFC 9207: the response names its issuer; a mix-up would hand our code to another provider.
    const bool issRequired = _discovery.value("authorization_response_iss_parameter_supported").toBool();
    // A provider that announces the parameter must send it: a missing "iss" reads as empty and
    // fails the comparison. One that does not announce it may omit it, but a value that is present
    // must equal the issuer exactly. This has to precede the token request, which gives the code
    // away.
    if ((issRequired || redirect.hasQueryItem("iss")) && param("iss") != issuer())
        throw OidcException(QStringLiteral("The login response comes from the issuer \"%1\", not from %2.")
                                .arg(param("iss"), issuer()));

    TokenRequest request;
    request.endpoint = QUrl(_discovery.value("token_endpoint").toString());
    request.grantType = QStringLiteral("authorization_code");
    request.form.addQueryItem("grant_type", request.grantType);
    request.form.addQueryItem("code", code);
    // The provider compares this with the address in the authorization request, so both must be
    // built from the same setting in the same form.
    request.form.addQueryItem("redirect_uri", _settings.redirectUri.toString());
    request.form.addQueryItem("client_id", _settings.clientId);
    request.form.addQueryItem("code_verifier", verifier);
    const QJsonObject response = co_await requestToken(request);
    // Passing no previous user makes an ID token mandatory. If a check throws, _user and the store
    // keep what they had.
    _user = co_await userFromTokenResponse(response, std::nullopt);
    co_await saveUser();
}

QCoro::Task<std::optional<OidcUser>> OidcClient::refreshToken()
{
    if (!_user || _user->refreshToken.isEmpty())
        co_return std::nullopt;
    TokenRequest request;
    request.endpoint = QUrl(_discovery.value("token_endpoint").toString());
    // Kept beside the form entry so that hooks can tell a refresh from a code exchange without
    // reading the form.
    request.grantType = QStringLiteral("refresh_token");
    request.form.addQueryItem("grant_type", request.grantType);
    request.form.addQueryItem("refresh_token", _user->refreshToken);
    request.form.addQueryItem("client_id", _settings.clientId);
    try {
        const QJsonObject response = co_await requestToken(request);
        // The current user is the starting point, so a reply without a new refresh token or ID
        // token keeps the old ones.
        _user = co_await userFromTokenResponse(response, _user);
    } catch (const ProviderUnreachableException&) {
        throw; // an outage is not a refusal: the refresh token is still good
    } catch (const OidcException& e) {
        // Covers refusals as well as replies that fail the checks. _user is left as it was; the
        // caller decides whether to drop it, as init does.
        qWarning().noquote() << "OidcClient: token refresh failed:" << e.what();
        co_return std::nullopt;
    }
    // The provider may have replaced the refresh token. Without this write the next start would
    // present the old one.
    co_await saveUser();
    co_return std::optional<OidcUser>(_user);
}

QCoro::Task<QJsonObject> OidcClient::requestToken(TokenRequest request)
{
    // These calls run once per token request, in list order, and may change the request in place.
    // They are not repeated when a hook sends again from within around.
    for (const auto& hook : _hooks)
        hook->before(request);
    co_return co_await sendThroughHooks(std::move(request), 0);
}

// Nests the hooks: with two of them, hook 0 wraps hook 1, which wraps the POST. A hook may call
// send more than once, for instance to retry with another header, and only the later hooks and the
// POST run again. The callback holds a plain this, so the client must outlive the request.
QCoro::Task<QJsonObject> OidcClient::sendThroughHooks(TokenRequest request, size_t hookIndex)
{
    if (hookIndex < _hooks.size())
        co_return co_await _hooks[hookIndex]->around(std::move(request),
            [this, hookIndex](TokenRequest next) { return sendThroughHooks(std::move(next), hookIndex + 1); });

    QNetworkRequest http = jsonRequest(request.endpoint);
    http.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Applied after our own headers, so a hook's header of the same name replaces ours.
    for (const auto& [name, value] : request.headers)
        http.setRawHeader(name, value);
    const QByteArray body = request.form.toString(QUrl::FullyEncoded).toLatin1().replace("+", "%2B");
    const HttpResponse response = co_await sendRequest(authNetwork(), "POST", http, body);
    const QJsonObject json = jsonObject(response.body);
    if (response.status == 200)
        co_return json;
    // A JSON error is an answer even with a 5xx status. A 500 with "error" becomes a protocol
    // exception, which refreshToken treats as a refusal; a 503 without it counts as an outage,
    // which refreshToken passes on.
    if (!json.contains("error"))
        throwIfUnreachable(request.endpoint, response);
    if (json.contains("error")) {
        const QString error = json.value("error").toString();
        const QString description = json.value("error_description").toString();
        throw OidcProtocolException(QStringLiteral("Token request failed: %1%2")
                                        .arg(error, description.isEmpty() ? QString() : ": " + description),
            error, description);
    }
    // What remains is an answer below 500 that is neither 200 nor a JSON error, such as a 404
    // page.
    throw OidcException(
        QStringLiteral("Token request to %1 failed: %2")
            .arg(request.endpoint.toString(),
                response.status ? QStringLiteral("HTTP %1").arg(response.status) : response.networkError));
}

QCoro::Task<OidcUser> OidcClient::userFromTokenResponse(QJsonObject response, std::optional<OidcUser> previous)
{
    OidcUser user = previous.value_or(OidcUser{});
    user.accessToken = response.value("access_token").toString();
    if (user.accessToken.isEmpty())
        throw OidcException(QStringLiteral("The token response carries no access token."));
    user.tokenType = response.value("token_type").toString();
    if (response.contains("refresh_token"))
        user.refreshToken = response.value("refresh_token").toString();
    // The token is verified before its claims are read, since idTokenClaims itself checks no
    // signature. Only a refresh may come without an ID token.
    if (response.contains("id_token")) {
        co_await verifyIdToken(response.value("id_token").toString());
        user.idToken = response.value("id_token").toString();
        user.claims = idTokenClaims(user.idToken);
        user.subject = user.claims.value("sub").toString();
    } else if (!previous) {
        throw OidcException(QStringLiteral("The token response carries no ID token."));
    }
    // The lifetime is relative: 3600 received at 12:00 gives 13:00. Without one the expiry is
    // cleared, or the previous token's expiry would be kept for the new token.
    if (response.contains("expires_in"))
        user.expiresAt = ServerClock::now().addSecs(response.value("expires_in").toInteger());
    else
        user.expiresAt.reset();
    co_return user;
}

QCoro::Task<void> OidcClient::verifyIdToken(QString idToken)
{
    const DecodedJwt jwt = decodeJwt(idToken);
    const QString alg = jwt.header.value("alg").toString();
    // The header names the algorithm, but only the accepted ones get through, so a token cannot
    // choose "none" or a shared-secret scheme.
    const std::optional<IdTokenAlgorithm> algorithm = idTokenAlgorithm(alg);
    if (!algorithm)
        throw OidcException(
            QStringLiteral("The ID token is signed with \"%1\"; only RS256, PS256 and ES256 are accepted.").arg(alg));

    const QString kid = jwt.header.value("kid").toString();
    // Tries the keys kept from an earlier fetch first, which spares a request on most refreshes.
    std::optional<QJsonObject> key = findSigningKey(_jwks, *algorithm, kid);
    if (!key) { // first use, or the provider rotated its keys
        const HttpResponse response
            = co_await sendRequest(authNetwork(), "GET", jsonRequest(QUrl(_discovery.value("jwks_uri").toString())));
        if (response.status != 200)
            throw OidcException(
                QStringLiteral("Could not fetch the provider's signing keys (%1).")
                    .arg(response.status ? QStringLiteral("HTTP %1").arg(response.status) : response.networkError));
        // Replaces the whole set, so keys the provider has withdrawn disappear. There is one fetch
        // per verification; a key still missing afterwards is an error.
        _jwks = jsonObject(response.body);
        key = findSigningKey(_jwks, *algorithm, kid);
    }
    if (!key)
        throw OidcException(QStringLiteral("The ID token's %1 signing key is not among the provider's keys.").arg(alg));
    // Comes before the claims check, because issuer, audience and expiry mean nothing until the
    // signature holds.
    if (!signatureVerifies(jwt, *algorithm, *key))
        throw OidcException(QStringLiteral("The ID token's signature does not verify."));
    // The provider's clock.
    checkIdTokenClaims(jwt.claims, issuer(), _settings.clientId, ServerClock::now());
}

QCoro::Task<void> OidcClient::saveUser()
{
    if (_user)
        co_await _store->write(
            tokensKey, QString::fromUtf8(QJsonDocument(userToJson(*_user)).toJson(QJsonDocument::Compact)));
}

QCoro::Task<void> OidcClient::logout()
{
    // A copy, so the refresh token stays available across the suspensions below even if _user
    // changes meanwhile.
    const std::optional<OidcUser> user = _user;
    const QString revocation = _discovery.value("revocation_endpoint").toString();
    if (user && !user->refreshToken.isEmpty() && !revocation.isEmpty()) {
        // Ending the provider's browser session leaves refresh tokens valid; revoke ours.
        QNetworkRequest request = jsonRequest(QUrl(revocation));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QUrlQuery form;
        form.addQueryItem("token", user->refreshToken);
        form.addQueryItem("token_type_hint", "refresh_token");
        form.addQueryItem("client_id", _settings.clientId);
        const HttpResponse response = co_await sendRequest(
            authNetwork(), "POST", request, form.toString(QUrl::FullyEncoded).toLatin1().replace("+", "%2B"));
        // Only logged: a failed revocation must not keep the user from logging out here.
        if (response.status != 200)
            qWarning().noquote() << "OidcClient: revoking the refresh token failed:"
                                 << (response.status ? QStringLiteral("HTTP %1").arg(response.status)
                                                     : response.networkError);
    }
    const QString endSession = _discovery.value("end_session_endpoint").toString();
    if (!endSession.isEmpty()) {
        QUrl url(endSession);
        // The client id names us; the ID token stays out of the address (browser history, terminals).
        QUrlQuery query;
        query.addQueryItem("client_id", _settings.clientId);
        // The old listener is deleted first because it would hold the port, and the new one
        // listens before the browser opens so that the return cannot be missed.
        if (_settings.postLogoutRedirectUri) {
            query.addQueryItem("post_logout_redirect_uri", _settings.postLogoutRedirectUri->toString());
            delete postLogoutListener.data();
            listenForPostLogoutRedirect(*_settings.postLogoutRedirectUri);
        }
        url.setQuery(query);
        if (!openBrowser(url))
            qWarning().noquote() << "OidcClient: could not open the browser for the provider's logout";
    }
    // Comes last and does not depend on the steps above: a refused revocation or a browser that
    // did not open still ends with the local tokens removed.
    co_await forgetUser();
}

QCoro::Task<void> OidcClient::forgetUser()
{
    _user.reset();
    co_await _store->remove(tokensKey);
}

} // namespace tessary::auth
