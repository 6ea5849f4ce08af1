#include "pod/keys/key_derivation.h"

#include "crypto/kdf.h"
#include "crypto/random.h"
#include "crypto/sha.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/turtle_reader.h"
#include "pod/format/vocabularies.h"
#include "pod/keys/encryption.h"

#include <stdexcept>

namespace tessary::pod {
namespace {

constexpr crypto::Argon2idParams kArgon2Params{1, 10000, 4};
constexpr int kKeyBytes = 32;
constexpr int kSaltBytes = 16;
constexpr qsizetype kLegacyHexDigits = 32;

} // namespace

DerivedKeys deriveKeys(const QString& securityKey, const QByteArray& salt)
{
    const QByteArray secret = crypto::argon2id(securityKey.toUtf8(), salt, kArgon2Params, kKeyBytes);
    return {crypto::hkdfSha256(secret, salt, "norvik/v2/master-key", kKeyBytes),
        QString::fromLatin1(crypto::hkdfSha256(secret, salt, "norvik/v2/verification", kKeyBytes).toBase64())};
}

QByteArray generateSalt()
{
    return crypto::randomBytes(kSaltBytes);
}

QByteArray genRandIndividualKey()
{
    return crypto::randomBytes(kKeyBytes);
}

QByteArray genLegacyMasterKey(const QString& securityKey)
{
    return crypto::sha256(securityKey.toUtf8()).toHex().left(kLegacyHexDigits);
}

QString genLegacyVerificationKey(const QString& securityKey)
{
    return QString::fromLatin1(crypto::sha224(securityKey.toUtf8()).toHex().left(kLegacyHexDigits));
}

bool verificationKeysEqual(const QString& a, const QString& b)
{
    return crypto::constantTimeEquals(a.toUtf8(), b.toUtf8());
}

bool verifySecurityKey(const QString& securityKey, const QString& storedVerificationKey)
{
    return verificationKeysEqual(genLegacyVerificationKey(securityKey), storedVerificationKey);
}

VerifiedMasterKey verifyAndDerive(const QString& securityKey, const EncKeysFile& file, const QString& ending)
{
    if (file.keyVersion <= 1) {
        if (verifySecurityKey(securityKey, file.verificationKey))
            return {genLegacyMasterKey(securityKey), 1};
    } else {
        if (!file.salt)
            throw std::runtime_error(QStringLiteral("Missing key-derivation salt for a version %1 POD%2")
                                         .arg(file.keyVersion)
                                         .arg(ending)
                                         .toStdString());
        const auto salt
            = QByteArray::fromBase64Encoding(file.salt->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!salt)
            throw std::runtime_error("invalid Base64 in the key-derivation salt");
        const DerivedKeys derived = deriveKeys(securityKey, salt.decoded);
        if (verificationKeysEqual(derived.verificationKey, file.verificationKey))
            return {derived.masterKey, file.keyVersion};
    }
    throw SecurityKeyVerificationException(QStringLiteral("Unable to verify the security key") + ending);
}

PodAppKey verifyOtherAppSecurityKey(const QString& turtle, const QString& fileUrl, const QString& securityKey)
{
    const TripleMap map = turtleToTripleMap(turtle);
    const TripleMap::Subject* subject = map.subject(fileUrl);
    if (!subject)
        for (const TripleMap::Subject& candidate : map.subjects())
            if (!subjectValues(candidate, vocab::kEncKey).isEmpty()) {
                subject = &candidate;
                break;
            }
    if (!subject)
        throw AppEncryptionNotSetupException(QStringLiteral("Malformed encryption keys file at ") + fileUrl);
    const QStringList verification = subjectValues(*subject, vocab::kEncKey);
    if (verification.isEmpty())
        throw AppEncryptionNotSetupException(QStringLiteral("No verification key found in ") + fileUrl);
    EncKeysFile file;
    file.verificationKey = verification.first();
    if (const QStringList salt = subjectValues(*subject, vocab::kSalt); !salt.isEmpty())
        file.salt = salt.first();
    if (const QStringList version = subjectValues(*subject, vocab::kKeyVersion); !version.isEmpty())
        file.keyVersion = version.first().toInt();
    verifyAndDerive(securityKey, file, QString());
    return {};
}

RekeyedFile rekeyPrivateKey(const QString& privateKeyPem, const QString& securityKey)
{
    const QByteArray salt = generateSalt();
    const DerivedKeys derived = deriveKeys(securityKey, salt);
    const QByteArray iv = genRandIV();
    EncKeysFile file{derived.verificationKey, encryptPrivateKey(privateKeyPem, derived.masterKey, iv),
        QString::fromLatin1(iv.toBase64()), QString::fromLatin1(salt.toBase64()), 2};
    return {file, derived.masterKey};
}

} // namespace tessary::pod
