#pragma once

#include <QString>

namespace tessary::auth {

// Why the desktop keyring refused: the login screen words its advice by this.
enum class KeyringFailure {
    locked, // the keyring (or its "login" collection) is locked or was never created
    noSecretService, // nothing answers as the Secret Service on the session bus
    other,
};

// From QtKeychain's error code and text (it reports most failures as "other error" with a text).
KeyringFailure classifyKeyringFailure(int keychainError, const QString& text);

// The marker a secure-store error message carries for its class ("KeyringLocked",
// "NoSecretService", or empty for other failures).
QString keyringFailureMarker(KeyringFailure failure);
// The class of a secure-store error message, read back from its marker.
KeyringFailure keyringFailureOf(const QString& errorMessage);

} // namespace tessary::auth
