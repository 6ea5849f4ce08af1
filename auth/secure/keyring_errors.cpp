/*
 * Sorts keyring failures into classes and lets the class travel inside a plain error message. The
 * classifier works from QtKeychain's code and text, the marker function gives the word that is
 * written into the message, and keyringFailureOf searches for that word later. The marker strings
 * must therefore stay the same in both functions.
 */
#include "auth/secure/keyring_errors.h"

#include <qt6keychain/keychain.h>

namespace tessary::auth {

KeyringFailure classifyKeyringFailure(int keychainError, const QString& text)
{
    // A telling error code decides alone; the text is searched only after that.
    if (keychainError == QKeychain::NoBackendAvailable)
        return KeyringFailure::noSecretService;
    if (keychainError == QKeychain::AccessDenied || keychainError == QKeychain::AccessDeniedByUser)
        return KeyringFailure::locked;
    // The order of the two searches matters: a text naming both "org.freedesktop.secrets" and a
    // dismissed prompt counts as locked, since a service that prompts is there.
    const auto mentions = [&](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // gnome-keyring without its default collection answers for a path that does not exist.
    if (mentions("locked") || mentions("collection/login") || mentions("prompt") || mentions("dismissed"))
        return KeyringFailure::locked;
    if (mentions("Could not connect") || mentions("org.freedesktop.secrets") || mentions(".service files")
        || mentions("ServiceUnknown") || mentions("No keychain service") || mentions("not provided by any")
        || mentions("Secret Service") || mentions("D-Bus is not running"))
        return KeyringFailure::noSecretService;
    return KeyringFailure::other;
}

QString keyringFailureMarker(KeyringFailure failure)
{
    switch (failure) {
    case KeyringFailure::locked:
        return QStringLiteral("KeyringLocked");
    case KeyringFailure::noSecretService:
        return QStringLiteral("NoSecretService");
    case KeyringFailure::other:
        break;
    }
    return {};
}

KeyringFailure keyringFailureOf(const QString& errorMessage)
{
    if (errorMessage.contains(QLatin1String("KeyringLocked")))
        return KeyringFailure::locked;
    if (errorMessage.contains(QLatin1String("NoSecretService")))
        return KeyringFailure::noSecretService;
    return KeyringFailure::other;
}

} // namespace tessary::auth
