#pragma once

#include "auth/models/solid_auth_data.h"
#include "auth/models/solid_oidc_config.h"
#include "auth/session/login_facts.h"
#include "auth/session/solid_auth_session_store.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tessary::auth {

class DpopKeyManager;
class OidcClient;
struct OidcUser;

// Signs one user in to a Solid identity provider and keeps the login: issuer discovery, the
// client for that issuer, the DPoP key, and the session record that survives a restart.
class SolidAuthManager {
public:
    explicit SolidAuthManager(SolidOidcConfig config,
        std::shared_ptr<SolidAuthSessionStore> sessionStore = std::make_shared<SolidAuthSessionStore>());

    // The default pod server's address: TESSARY_POD_SERVER, else the preference "defaultPodServer",
    // else the local pod.
    static QString defaultServer();

    // Starts the slow steps early: issuer lookup, clock synchronisation, key generation.
    QCoro::Task<void> prewarm();
    // With `knownDiscovery` the provider's discovery document is not fetched again.
    QCoro::Task<void> initForIssuer(QString issuer, std::optional<QStringList> scopeOverride = std::nullopt,
        std::optional<QJsonObject> knownDiscovery = std::nullopt);
    // Interactive login for a WebID or a server address.
    QCoro::Task<SolidAuthData> authenticate(QString webIdOrServer);
    QCoro::Task<SolidAuthData> login(QString issuer);
    // With `fromKeptFacts`, on the facts kept beside the session while they are fresh (no clock
    // or discovery request); when the login does not restore on them, they are learned afresh.
    QCoro::Task<std::optional<SolidAuthData>> tryRestoreSession(bool fromKeptFacts = false);
    // The kept facts the restore started on; nothing when it learned them itself.
    const std::optional<LoginFacts>& keptFacts() const { return _keptFacts; }
    // Keeps the facts of the login in force with the WebID's storage root; writes only what changed.
    QCoro::Task<void> keepFacts(QString webId, QString storageRoot);
    std::optional<SolidAuthData> currentAuthData() const;
    QCoro::Task<std::optional<SolidAuthData>> refreshToken();
    // Provider end-session, then local clearing (session record, DPoP key).
    QCoro::Task<void> logout();
    QCoro::Task<void> forgetUser();

    const SolidOidcConfig& config() const { return _config; }
    std::optional<SolidAuthData> authData() const { return _authData; }
    OidcClient& oidcManager() const;
    std::shared_ptr<DpopKeyManager> keyManager() const;

private:
    SolidAuthData toAuthData(const OidcUser& user, const QString& issuer) const;

    SolidOidcConfig _config;
    std::shared_ptr<SolidAuthSessionStore> _sessionStore;
    std::optional<SolidAuthData> _authData;
    std::shared_ptr<OidcClient> _client;
    std::shared_ptr<DpopKeyManager> _keyManager;
    std::optional<QString> _prewarmedSource;
    std::optional<QString> _prewarmedIssuer;
    std::optional<LoginFacts> _keptFacts;
};

} // namespace tessary::auth
