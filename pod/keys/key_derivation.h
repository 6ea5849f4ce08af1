#pragma once

#include "pod/keys/key_files.h"

#include <QByteArray>
#include <QString>

namespace tessary::pod {

struct DerivedKeys {
    QByteArray masterKey; // 32 bytes
    QString verificationKey; // Base64 of 32 bytes (44 characters)
};

// Version 2: Argon2id of the security key and salt, then HKDF-SHA-256 for each key. CPU-heavy
// (Argon2id): run it off the event loop.
DerivedKeys deriveKeys(const QString& securityKey, const QByteArray& salt);
QByteArray generateSalt();
QByteArray genRandIndividualKey();

// Version 1 (read and migrate only): prefixes of hexadecimal digests.
QByteArray genLegacyMasterKey(const QString& securityKey);
QString genLegacyVerificationKey(const QString& securityKey);
// Constant-time comparison of a version 1 verification key with the one the security key gives.
bool verifySecurityKey(const QString& securityKey, const QString& storedVerificationKey);

// Constant-time text comparison: different lengths differ at once, equal lengths are compared in full.
bool verificationKeysEqual(const QString& a, const QString& b);

struct VerifiedMasterKey {
    QByteArray masterKey;
    int version;
};

// Checks a security key against an encryption-keys file and gives its master key. Throws
// SecurityKeyVerificationException "Unable to verify the security key" + ending for a wrong key and
// std::runtime_error "Missing key-derivation salt for a version N POD" + ending for a file without
// salt. `ending` is "!" for the app's own pod.
VerifiedMasterKey verifyAndDerive(
    const QString& securityKey, const EncKeysFile& file, const QString& ending = QStringLiteral("!"));

// The result of checking a security key against another app's folder; it carries nothing callers use.
struct PodAppKey { };

// Checks a security key against another app's encryption-keys file (already read): its own subject,
// else any subject with a verification key ("Malformed encryption keys file at " + URL when none,
// "No verification key found in " + URL when it has no value, both AppEncryptionNotSetupException),
// then the file's own version and salt, with the messages ending without "!".
PodAppKey verifyOtherAppSecurityKey(const QString& turtle, const QString& fileUrl, const QString& securityKey);

// A version 2 encryption-keys file for the private key under a fresh salt, and its master key.
struct RekeyedFile {
    EncKeysFile file;
    QByteArray masterKey;
};
RekeyedFile rekeyPrivateKey(const QString& privateKeyPem, const QString& securityKey);

} // namespace tessary::pod
