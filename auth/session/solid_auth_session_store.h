#pragma once

#include "auth/models/solid_auth_data.h"
#include "auth/session/login_facts.h"
#include "platform/secure_store.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tessary::auth {

// The OpenID Connect client's own secure store: its namespace of the machine's secure store.
std::shared_ptr<platform::SecureStore> createSolidTokenStore();

// The issuer, scopes and DPoP key pair of the login in progress or in force, so that a restart
// can restore the key the tokens are bound to.
class SolidAuthSessionStore {
public:
    explicit SolidAuthSessionStore(std::shared_ptr<platform::SecureStore> store = createSolidTokenStore());

    QCoro::Task<void> saveSession(QString issuer, QString rsaPrivatePem, QString rsaPublicPem, QStringList scopes);
    // Nothing unless issuer and both PEM texts are there and not empty.
    QCoro::Task<std::optional<SolidAuthSessionData>> loadSession();
    // The session keys and the facts kept beside them.
    QCoro::Task<void> clearSession();

    // Nothing when none are kept or they cannot be read: they are learned again then.
    QCoro::Task<std::optional<LoginFacts>> loadFacts();
    QCoro::Task<void> saveFacts(LoginFacts facts);

    static constexpr const char* issuerKey = "ormond_issuer_uri";
    static constexpr const char* scopesKey = "ormond_scopes";
    static constexpr const char* privateKey = "ormond_rsa_private";
    static constexpr const char* publicKey = "ormond_rsa_public";
    static constexpr const char* factsKey = "tessary_login_facts";

private:
    std::shared_ptr<platform::SecureStore> _store;
};

} // namespace tessary::auth
