/*
 * Builds an OIDC client whose token requests carry a DPoP proof, together with the key manager
 * that signs them. create synchronises the clock, settles scopes and prompts, fetches the key
 * manager and hands the client a DpopTokenHook. The hook and the caller share one key manager, so
 * proofs made later by the caller can use the key the tokens were requested with.
 */
#include "auth/oidc/solid_oidc_manager_factory.h"

#include "auth/dpop/dpop_key_manager.h"
#include "auth/dpop/dpop_token_generator.h"
#include "auth/dpop/server_clock.h"
#include "auth/oidc/oidc_client.h"
#include "auth/oidc/oidc_errors.h"
#include "auth/session/solid_auth_session_store.h"
#include "platform/preferences_store.h"

#include <QDebug>

#include <set>

namespace tessary::auth {
namespace {

// Binds every token request to the DPoP key, and names the token endpoint when it refuses a code.
class DpopTokenHook : public TokenRequestHook {
public:
    explicit DpopTokenHook(std::shared_ptr<DpopKeyManager> keyManager) : _keyManager(std::move(keyManager)) { }

    void before(TokenRequest& request) override
    {
        // The proof is made for this request's own endpoint, so it has to be generated per request
        // and not kept for reuse.
        request.headers.append(
            {"DPoP", DpopTokenGenerator::generateForTokenEndpoint(*_keyManager, request.endpoint).toLatin1()});
    }

    QCoro::Task<QJsonObject> around(TokenRequest request, Send send) override
    {
        // Both values are copied before the request is moved into send; the handler below could
        // not read them from the moved-from request.
        const QString grantType = request.grantType;
        const QString endpoint = request.endpoint.toString();
        try {
            co_return co_await send(std::move(request));
        } catch (const OidcProtocolException& e) {
            // Only the code exchange is reworded. Errors of other grants, such as a refresh, pass
            // through as the same exception object.
            if (grantType != QLatin1String("authorization_code"))
                throw;
            const QString detail = e.error + (e.errorDescription.isEmpty() ? QString() : ": " + e.errorDescription);
            qWarning().noquote() << "Token endpoint rejected the code exchange: " + detail;
            // The new exception keeps the error code and description, so callers can still branch
            // on them, and carries a copy of the first one as its cause. "invalid_grant" with the
            // description "code expired" reads "invalid_grant: code expired" in the message.
            throw OidcProtocolException(QStringLiteral("The code exchange at %1 failed: %2").arg(endpoint, detail),
                e.error, e.errorDescription, std::make_shared<OidcProtocolException>(e));
        }
    }

private:
    std::shared_ptr<DpopKeyManager> _keyManager;
};

} // namespace

namespace SolidOidcManagerFactory {

QStringList effectiveScopes(const QStringList& scopes)
{
    if (scopes.contains(QLatin1String("webid")))
        return scopes;
    qWarning().noquote() << "webid scope missing from config — adding it automatically (required by Solid-OIDC).";
    return scopes + QStringList{QStringLiteral("webid")};
}

QStringList promptValues(const SolidOidcConfig& config, const QStringList& scopes)
{
    // The set removes duplicates as well as sorting: "login" and "consent" configured with
    // "offline_access" give "consent", "login", with "consent" once.
    std::set<QString> values(config.prompt.begin(), config.prompt.end());
    if (scopes.contains(QLatin1String("offline_access")))
        values.insert(QStringLiteral("consent"));
    return QStringList(values.begin(), values.end());
}

// The parameters are taken by value because the coroutine suspends before it uses most of them;
// references could outlive the caller's objects.
QCoro::Task<std::pair<std::shared_ptr<DpopKeyManager>, std::shared_ptr<OidcClient>>> create(
    SolidOidcConfig config, QString issuer)
{
    // Done before the client exists, so that the clock is synchronised before the hook can make
    // its first proof.
    co_await ServerClock::syncWith(QUrl(issuer));
    const QStringList scopes = effectiveScopes(config.scopes);
    std::shared_ptr<DpopKeyManager> keyManager = co_await DpopKeyManager::getInstance();

    OidcClientSettings settings;
    settings.clientId = config.oidcClientId;
    settings.redirectUri = config.redirectUri;
    settings.postLogoutRedirectUri = config.postLogoutRedirectUri;
    settings.scopes = scopes;
    // Takes the completed scope list, the same one that goes into the settings, so that prompt and
    // scopes agree.
    settings.prompt = promptValues(config, scopes);
    settings.refreshBeforeExpiry = std::chrono::seconds(60);
    settings.loginTimeout = config.loginTimeout;
    settings.preferences = platform::preferences();

    QString base = issuer;
    // Adds the slash only when it is missing: an issuer ending in "/realm" or "/realm/" leads to
    // "/realm/.well-known/openid-configuration" either way.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    auto client = std::make_shared<OidcClient>(settings,
        QUrl(base + QStringLiteral(".well-known/openid-configuration")), createSolidTokenStore(),
        std::vector<std::shared_ptr<TokenRequestHook>>{std::make_shared<DpopTokenHook>(keyManager)});
    co_return std::make_pair(keyManager, client);
}

} // namespace SolidOidcManagerFactory

} // namespace tessary::auth
