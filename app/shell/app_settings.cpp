/*
 * Builds the login card's title and passes on login settings from SolidOidcConfig.
 */
#include "app/shell/app_settings.h"

#include "auth/models/solid_oidc_config.h"

namespace tessary {

QString AppSettings::loginTitle()
{
    // "Tessary - Monitor Your Accounts" becomes "Tessary" above "Monitor Your Accounts".
    return QString::fromUtf8(title).replace(QStringLiteral(" - "), QStringLiteral("\n"));
}

QString AppSettings::oidcClientId()
{
    return auth::SolidOidcConfig::configuredClientId();
}

QStringList AppSettings::redirectUris()
{
    return {auth::SolidOidcConfig::loopbackRedirectUri().toString()};
}

} // namespace tessary
