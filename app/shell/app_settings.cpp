#include "app/shell/app_settings.h"

#include "auth/models/solid_oidc_config.h"
#include "platform/preferences_store.h"

namespace tessary {

QString AppSettings::defaultPodServer()
{
    const QString fromEnvironment = qEnvironmentVariable(defaultServerVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const auto stored = platform::preferences()->getString(QString::fromLatin1(defaultServerKey));
    if (stored && !stored->isEmpty())
        return *stored;
    return QString::fromLatin1(builtInServer);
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
