#include "pod/solid/utils/key_manager.h"

#include "crypto/aes.h"
#include "crypto/random.h"
#include "pod/solid/api/pod_http_client.h"
#include "pod/solid/api/pod_requests.h"
#include "pod/solid/constants/vocabularies.h"
#include "pod/solid/utils/encrypt_in_place.h"
#include "pod/solid/utils/encryption.h"
#include "pod/solid/utils/gtest_qt_printers.h"
#include "pod/solid/utils/individual_keys.h"
#include "pod/solid/utils/key_files.h"
#include "pod/solid/utils/key_storage.h"
#include "pod/solid/utils/pod_exceptions.h"
#include "pod/solid/utils/pod_paths.h"
#include "pod/solid/utils/turtle_reader.h"
#include "pod/tests/pod_test_login.h"
#include "pod/tests/test_event_loop.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace tessary::pod;

namespace {

const QString kKey = QString::fromUtf8("my pod's security key ☃");

class KeyManagerOnThePod : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApp();
        static const PodRequestSigner signer = wait(logInForPodTests(tessary::testing::podServer().account("heidi")));
        PodHttpClient::setRequestSigner(signer);
        const QString webId = tessary::testing::podServer().account("heidi").webId;
        setWebIdSource([webId] { return std::optional<QString>(webId); });
        setAppDirName(QStringLiteral("km-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        wait(KeyManager::clear());
        capturedLog().clear();
    }
    void TearDown() override
    {
        wait(KeyManager::clear());
        setAppDirName(QString());
        PodHttpClient::setRequestSigner({});
    }

    QString encKeysUrl() const { return getFileUrl(getEncKeyPath()); }
    std::optional<QString> encKeysTag() const { return wait(getResourceTagged(encKeysUrl(), std::nullopt)).etag; }
    EncKeysFile encKeys() const
    {
        return parseEncKeysFile(QString::fromUtf8(wait(getResource(encKeysUrl()))), encKeysUrl());
    }
    void expectNoSecretsLogged(const QStringList& secrets) const
    {
        for (const QString& line : capturedLog())
            for (const QString& secret : secrets)
                EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
};

std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST_F(KeyManagerOnThePod, NewPodKeysAndTheirUse)
{
    wait(KeyManager::initPodKeys(kKey));
    const EncKeysFile file = encKeys();
    EXPECT_EQ(file.keyVersion, 2);
    ASSERT_TRUE(file.salt.has_value());
    EXPECT_EQ(wait(getResource(getFileUrl(getIndKeyPath()))).contains("Individual Encryption Keys"), true);
    const QString pubUrl = getFileUrl(getPubKeyPath());
    const QString publicKey =
        *turtleToTripleMap(QString::fromUtf8(wait(getResource(pubUrl)))).single(pubUrl, vocab::kPubKey);
    EXPECT_FALSE(publicKey.contains(QLatin1String("-----")));
    EXPECT_TRUE(wait(KeyManager::hasSecurityKey()));
    EXPECT_EQ(wait(KeyStorage::readSecurityKey()), kKey);

    // A new process: nothing in memory, the stored key is used.
    wait(KeyManager::clear(true));
    EXPECT_TRUE(wait(KeyManager::hasSecurityKey()));
    EXPECT_TRUE(wait(KeyManager::getPrivateKey()).startsWith(QLatin1String("-----BEGIN PRIVATE KEY-----")));
    EXPECT_EQ(wait(KeyManager::getVerificationKey()), file.verificationKey);

    const QByteArray individual = tessary::crypto::randomBytes(32);
    const QString path = getDataDirPath() + "/accounts.ttl";
    wait(KeyManager::addIndividualKey(individual, path));
    wait(KeyManager::clear(true));
    EXPECT_EQ(wait(KeyManager::getIndividualKey(getFileUrl(path))), individual);
    wait(KeyManager::removeIndividualKey(path));
    EXPECT_EQ(wait(KeyManager::getIndividualKey(getFileUrl(path))), std::nullopt);

    wait(KeyManager::clear());
    EXPECT_FALSE(wait(KeyManager::hasSecurityKey())) << "clear() forgets the stored key";
    EXPECT_EQ(errorOf([] { wait(KeyManager::getMasterKey()); }), "You must first set the security key!");
    expectNoSecretsLogged({kKey, QString::fromLatin1(individual.toBase64())});
}

TEST_F(KeyManagerOnThePod, WrongKeysChangeNothing)
{
    wait(KeyManager::initPodKeys(kKey));
    const std::optional<QString> tag = encKeysTag();
    wait(KeyManager::clear());

    EXPECT_EQ(errorOf([] { wait(KeyManager::setSecurityKey(QStringLiteral("wrong"))); }),
              "SecurityKeyVerificationException: Unable to verify the security key!");
    EXPECT_EQ(errorOf([] { wait(KeyManager::changeSecurityKey(QStringLiteral("wrong"), QStringLiteral("new"))); }),
              "SecurityKeyVerificationException: Unable to verify the security key!");
    // A stored key that no longer verifies (changed on another device) is forgotten.
    wait(KeyStorage::writeSecurityKey(QStringLiteral("stale")));
    EXPECT_EQ(errorOf([] { wait(KeyManager::getMasterKey()); }),
              "SecurityKeyVerificationException: Unable to verify the security key!");
    EXPECT_EQ(wait(KeyStorage::readSecurityKey()), std::nullopt);
    wait(KeyStorage::writeSecurityKey(QStringLiteral("stale")));
    EXPECT_FALSE(wait(KeyManager::hasSecurityKey()));
    EXPECT_EQ(wait(KeyStorage::readSecurityKey()), std::nullopt);
    EXPECT_EQ(capturedLog().filter("KeyManager => hasSecurityKey() error: SecurityKeyVerificationException").size(), 1);
    EXPECT_TRUE(wait(getResourceTagged(encKeysUrl(), tag)).notModified) << "the pod was not touched";

    // The right key still works, and changing it re-keys everything.
    wait(KeyManager::setSecurityKey(kKey));
    const QByteArray individual = tessary::crypto::randomBytes(32);
    wait(KeyManager::addIndividualKey(individual, getDataDirPath() + "/a.ttl"));
    wait(KeyManager::changeSecurityKey(kKey, QStringLiteral("brand new key")));
    wait(KeyManager::clear());
    EXPECT_THROW(wait(KeyManager::setSecurityKey(kKey)), SecurityKeyVerificationException);
    wait(KeyManager::setSecurityKey(QStringLiteral("brand new key")));
    EXPECT_EQ(wait(KeyManager::getIndividualKey(getFileUrl(getDataDirPath() + "/a.ttl"))), individual);
    expectNoSecretsLogged({kKey, QStringLiteral("brand new key"), QStringLiteral("stale")});
}

TEST_F(KeyManagerOnThePod, VersionOnePodIsMigratedAndStaysReadable)
{
    // A version 1 pod built from the old rules: hex-digest keys, no salt, counter-mode data.
    const QByteArray legacyMaster = genLegacyMasterKey(kKey);
    const QString pem = QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END PRIVATE KEY-----\n");
    const QByteArray prvIv = genRandIV();
    const QString v1 = QStringLiteral("@prefix solidTerms: <%1> .\n@prefix terms: <%2> .\n<%3> terms:title \"Encryption keys\" ;\n"
                                      "  solidTerms:encKey \"%4\" ; solidTerms:iv \"%5\" ; solidTerms:prvKey \"%6\" .\n")
                           .arg(vocab::kSolidTerms, vocab::kTerms, encKeysUrl(), genLegacyVerificationKey(kKey),
                                QString::fromLatin1(prvIv.toBase64()), encryptPrivateKey(pem, legacyMaster, prvIv));
    wait(createResource(encKeysUrl(), v1));

    const QString dataUrl = getFileUrl(getDataDirPath() + "/accounts.ttl");
    const QByteArray individual = genRandIndividualKey();
    const QString indUrl = getFileUrl(getIndKeyPath());
    wait(createResource(indUrl, indKeysFileTurtle(indUrl, newIndividualRecords({{getDataDirPath() + "/accounts.ttl", individual}},
                                                                               true, legacyMaster))));
    const QString text = QStringLiteral("<#a> <#b> \"the portfolio\" .");
    const QByteArray dataIv = genRandIV();
    const QString dataDoc =
        QStringLiteral("@prefix solidTerms: <%1> .\n<%2> solidTerms:path \"%3\" ; solidTerms:iv \"%4\" ; solidTerms:encData \"%5\" .\n")
            .arg(vocab::kSolidTerms, dataUrl, extractResourcePathFromUrl(dataUrl), QString::fromLatin1(dataIv.toBase64()),
                 encryptData(text, individual, dataIv, CipherMode::ctr));
    wait(createResource(dataUrl, dataDoc));

    wait(KeyManager::setSecurityKey(kKey));
    EXPECT_EQ(capturedLog().filter("KeyManager => migrating POD keys to version 2").size(), 1);
    const EncKeysFile migrated = encKeys();
    EXPECT_EQ(migrated.keyVersion, 2);
    ASSERT_TRUE(migrated.salt.has_value());

    // A new process with the same key: version 2 now, no second migration, everything opens.
    wait(KeyManager::clear());
    capturedLog().clear();
    wait(KeyManager::setSecurityKey(kKey));
    EXPECT_TRUE(capturedLog().filter("migrating").isEmpty());
    EXPECT_EQ(wait(KeyManager::getPrivateKey()), pem);
    const std::optional<QByteArray> key = wait(KeyManager::getIndividualKey(dataUrl));
    ASSERT_EQ(key, individual);
    const QString stored = QString::fromUtf8(wait(getResource(dataUrl)));
    EXPECT_EQ(decryptEncFields(*encryptedResourceFields(stored, dataUrl), *key), text);
    // The individual key is no longer readable with the old master key.
    const IndKeyRecords records = parseIndKeysFile(QString::fromUtf8(wait(getResource(indUrl))));
    EXPECT_THROW(decryptIndividualKey(records.first(), legacyMaster), std::runtime_error);
}

TEST_F(KeyManagerOnThePod, AnotherAppsFolder)
{
    wait(KeyManager::initPodKeys(kKey));
    const QString appUrl = getDirUrl(appDirName());
    EXPECT_NO_THROW(wait(KeyManager::verifyAppSecurityKey(appUrl.chopped(1), kKey)));
    EXPECT_EQ(errorOf([&] { wait(KeyManager::verifyAppSecurityKey(appUrl, QStringLiteral("wrong"))); }),
              "SecurityKeyVerificationException: Unable to verify the security key");
    const QString empty = getDirUrl(QStringLiteral("no-such-app"));
    EXPECT_EQ(errorOf([&] { wait(KeyManager::verifyAppSecurityKey(empty, kKey)); }),
              "AppEncryptionNotSetupException: No encryption keys found for the app at " + empty.toStdString());
}

TEST_F(KeyManagerOnThePod, EncryptingAResourceInPlace)
{
    wait(KeyManager::initPodKeys(kKey));
    const QString plain = QStringLiteral("<http://example.org/s> <http://example.org/p> \"budget\" .\n");
    const QString withKey = getFileUrl(getDataDirPath() + "/keyed.ttl");
    const QString withoutKey = getFileUrl(getDataDirPath() + "/unkeyed.ttl");
    wait(createResource(withKey, plain));
    wait(createResource(withoutKey, plain));
    const QByteArray key = tessary::crypto::randomBytes(32);
    wait(KeyManager::addIndividualKey(key, getDataDirPath() + "/keyed.ttl"));

    wait(encryptFileInPlace(withKey));
    const QString stored = QString::fromUtf8(wait(getResource(withKey)));
    ASSERT_TRUE(isContentEncrypted(stored, withKey));
    EXPECT_EQ(decryptEncFields(*encryptedResourceFields(stored, withKey), key), plain);
    wait(encryptFileInPlace(withKey));
    EXPECT_EQ(QString::fromUtf8(wait(getResource(withKey))), stored) << "encrypted only once";
    EXPECT_EQ(capturedLog().filter("is already encrypted").size(), 1);

    wait(encryptFileInPlace(withoutKey));
    EXPECT_EQ(QString::fromUtf8(wait(getResource(withoutKey))), plain);
    EXPECT_EQ(capturedLog().filter("the file stays plaintext").size(), 1);
}
