#include "pod/keys/key_derivation.h"
#include "pod/tests/error_of.h"

#include "crypto/aes.h"
#include "crypto/random.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/vocabularies.h"
#include "pod/keys/encryption.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary::pod;

namespace {

const QString kSecurityKey = QString::fromUtf8("Tessary security key ☃");

QByteArray saltBytes()
{
    QByteArray salt;
    for (int i = 0; i < 16; ++i)
        salt.append(char(i));
    return salt;
}

using tessary::pod::testing::errorOf;

EncKeysFile versionTwoFile(const QString& securityKey, const QByteArray& salt)
{
    const DerivedKeys keys = deriveKeys(securityKey, salt);
    return EncKeysFile{
        keys.verificationKey, QStringLiteral("cHJ2"), QStringLiteral("aXY="), QString::fromLatin1(salt.toBase64()), 2};
}

} // namespace

// Expected values come from Python's cryptography package (Argon2id, HKDF) and hashlib.
TEST(KeyDerivation, KnownAnswers)
{
    const DerivedKeys keys = deriveKeys(kSecurityKey, saltBytes());
    EXPECT_EQ(keys.masterKey.toHex(), "9a56de174be0503d8ba2b751c4333e4df8ba5a61cb71e23da28b0eca57bd97c0");
    EXPECT_EQ(keys.verificationKey, "Jcl9a3S4wDFTF7G0AZBJ3N+oxishmrIVW6tVZhBl7bQ=");
    EXPECT_EQ(genLegacyMasterKey(kSecurityKey), "5da70d7e8b0b5717e4c4c565ca68e8f4");
    EXPECT_EQ(genLegacyVerificationKey(kSecurityKey), "5e7b089ae08ac7c63ae38a52e9d0f763");
    EXPECT_EQ(generateSalt().size(), 16);
    EXPECT_EQ(genRandIndividualKey().size(), 32);
}

TEST(KeyDerivation, VerifiesVersionTwo)
{
    const EncKeysFile file = versionTwoFile(kSecurityKey, saltBytes());
    const VerifiedMasterKey verified = verifyAndDerive(kSecurityKey, file);
    EXPECT_EQ(verified.version, 2);
    EXPECT_EQ(verified.masterKey, deriveKeys(kSecurityKey, saltBytes()).masterKey);

    try {
        verifyAndDerive(QStringLiteral("wrong key"), file);
        FAIL() << "a wrong key verified";
    } catch (const SecurityKeyVerificationException& e) {
        EXPECT_STREQ(e.what(), "SecurityKeyVerificationException: Unable to verify the security key!");
    }
    EXPECT_EQ(errorOf([&] { verifyAndDerive(QStringLiteral("wrong key"), file, QString()); }),
        "SecurityKeyVerificationException: Unable to verify the security key");

    EncKeysFile noSalt = file;
    noSalt.salt.reset();
    noSalt.keyVersion = 3;
    EXPECT_EQ(
        errorOf([&] { verifyAndDerive(kSecurityKey, noSalt); }), "Missing key-derivation salt for a version 3 POD!");
    EXPECT_EQ(errorOf([&] { verifyAndDerive(kSecurityKey, noSalt, QString()); }),
        "Missing key-derivation salt for a version 3 POD");
}

TEST(KeyDerivation, VerifiesVersionOne)
{
    const EncKeysFile file{
        genLegacyVerificationKey(kSecurityKey), QStringLiteral("cHJ2"), QStringLiteral("aXY="), std::nullopt, 1};
    const VerifiedMasterKey verified = verifyAndDerive(kSecurityKey, file);
    EXPECT_EQ(verified.version, 1);
    EXPECT_EQ(verified.masterKey, genLegacyMasterKey(kSecurityKey));
    EXPECT_THROW(verifyAndDerive(QStringLiteral("wrong"), file), SecurityKeyVerificationException);
    EXPECT_TRUE(verifySecurityKey(kSecurityKey, file.verificationKey));
    // A stored key of another length (a truncated file) differs without a character-by-character look.
    EXPECT_FALSE(verifySecurityKey(kSecurityKey, file.verificationKey.left(31)));
    EXPECT_FALSE(verificationKeysEqual(QStringLiteral("abc"), QStringLiteral("abcd")));
}

TEST(KeyDerivation, VersionOneKeysMigrateToVersionTwo)
{
    // A version 1 pod's keys, built from the old rules.
    const QString pem
        = QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEAu1SU1Lf\n-----END RSA PRIVATE KEY-----\n");
    const QByteArray legacyMaster = genLegacyMasterKey(kSecurityKey);
    const QByteArray prvIv = genRandIV();
    const EncKeysFile v1{genLegacyVerificationKey(kSecurityKey), encryptPrivateKey(pem, legacyMaster, prvIv),
        QString::fromLatin1(prvIv.toBase64()), std::nullopt, 1};
    const QByteArray individual = genRandIndividualKey();
    const QByteArray recordIv = genRandIV();
    const IndKeyRecord record{QStringLiteral("tessary/data/a.ttl"),
        encryptIndividualKey(individual, legacyMaster, recordIv), QString::fromLatin1(recordIv.toBase64()),
        std::nullopt};

    const VerifiedMasterKey old = verifyAndDerive(kSecurityKey, v1);
    ASSERT_EQ(old.version, 1);
    const RekeyedFile rekeyed = rekeyPrivateKey(decryptPrivateKey(v1, old.masterKey), kSecurityKey);
    EXPECT_EQ(rekeyed.file.keyVersion, 2);
    ASSERT_TRUE(rekeyed.file.salt.has_value());
    EXPECT_EQ(QByteArray::fromBase64(rekeyed.file.salt->toLatin1()).size(), 16);
    EXPECT_NE(rekeyed.file.prvKeyIv, v1.prvKeyIv);

    // The same security key now verifies as version 2 and opens everything under the new master key.
    const VerifiedMasterKey fresh = verifyAndDerive(kSecurityKey, rekeyed.file);
    EXPECT_EQ(fresh.version, 2);
    EXPECT_EQ(fresh.masterKey, rekeyed.masterKey);
    EXPECT_EQ(decryptPrivateKey(rekeyed.file, fresh.masterKey), pem);
    const QByteArray newIv = genRandIV();
    const IndKeyRecord moved{record.resourcePath,
        encryptIndividualKey(decryptIndividualKey(record, old.masterKey), fresh.masterKey, newIv),
        QString::fromLatin1(newIv.toBase64()), std::nullopt};
    EXPECT_EQ(decryptIndividualKey(moved, fresh.masterKey), individual);
}

TEST(KeyDerivation, AnotherAppsKeyFile)
{
    const QString url = QStringLiteral("http://localhost:3000/alice/other-app/encryption/enc-keys.ttl");
    const EncKeysFile file = versionTwoFile(kSecurityKey, saltBytes());
    const QString prefix = QStringLiteral("@prefix st: <%1> .\n").arg(vocab::kSolidTerms);
    const QString own = prefix
        + QStringLiteral("<%1> st:encKey \"%2\" ; st:salt \"%3\" ; st:keyVersion \"2\" .")
              .arg(url, file.verificationKey, *file.salt);
    EXPECT_NO_THROW(verifyOtherAppSecurityKey(own, url, kSecurityKey));
    EXPECT_EQ(errorOf([&] { verifyOtherAppSecurityKey(own, url, QStringLiteral("wrong")); }),
        "SecurityKeyVerificationException: Unable to verify the security key");

    // Written under another subject (a copied file): any subject with a verification key serves.
    QString moved = own;
    moved.replace(url, QStringLiteral("http://old.example/x"));
    EXPECT_NO_THROW(verifyOtherAppSecurityKey(moved, url, kSecurityKey));

    const std::string prefixText = url.toStdString();
    EXPECT_EQ(errorOf([&] { verifyOtherAppSecurityKey(prefix + "<http://x> st:iv \"a\" .", url, kSecurityKey); }),
        "AppEncryptionNotSetupException: Malformed encryption keys file at " + prefixText);
    EXPECT_EQ(errorOf([&] {
        verifyOtherAppSecurityKey(prefix + QStringLiteral("<%1> st:iv \"a\" .").arg(url), url, kSecurityKey);
    }),
        "AppEncryptionNotSetupException: No verification key found in " + prefixText);
    EXPECT_EQ(errorOf([&] {
        verifyOtherAppSecurityKey(
            prefix + QStringLiteral("<%1> st:encKey \"k\" ; st:keyVersion \"2\" .").arg(url), url, kSecurityKey);
    }),
        "Missing key-derivation salt for a version 2 POD");
    // A version 1 file: the legacy verification key.
    const QString v1
        = prefix + QStringLiteral("<%1> st:encKey \"%2\" .").arg(url, genLegacyVerificationKey(kSecurityKey));
    EXPECT_NO_THROW(verifyOtherAppSecurityKey(v1, url, kSecurityKey));
}
