/*
 * Works out the client identifier anew at each call; a preference of nothing but blanks counts as
 * unset, while the environment's value is taken as it is, untrimmed.
 */
#include "auth/models/solid_oidc_config.h"

#include "platform/preferences_store.h"

namespace tessary::auth {

QString SolidOidcConfig::configuredClientId()
{
    const QString fromEnvironment = qEnvironmentVariable("TESSARY_OIDC_CLIENT_ID");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromPreferences
        = platform::preferences()->getString(QStringLiteral("oidcClientId")).value_or(QString());
    return fromPreferences.trimmed().isEmpty() ? QString::fromLatin1(projectClientId) : fromPreferences.trimmed();
}

} // namespace tessary::auth
