#pragma once

#include "auth/models/solid_oidc_config.h"

#include <QCoroTask>

#include <memory>
#include <utility>

namespace tessary::auth {

class DpopKeyManager;
class OidcClient;

namespace SolidOidcManagerFactory {

// The configured scopes with "webid" appended when missing (Solid-OIDC needs it).
QStringList effectiveScopes(const QStringList& scopes);
// The configured prompt values, plus "consent" with "offline_access", sorted.
QStringList promptValues(const SolidOidcConfig& config, const QStringList& scopes);

// Synchronises the server clock, takes the process's DPoP key and builds the client for the
// issuer with the DPoP token hook. The client is not yet initialised.
QCoro::Task<std::pair<std::shared_ptr<DpopKeyManager>, std::shared_ptr<OidcClient>>> create(
    SolidOidcConfig config, QString issuer);

} // namespace SolidOidcManagerFactory

} // namespace tessary::auth
