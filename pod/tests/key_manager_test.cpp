// The security key and the key files over the real pod: a version 1 pod migrated, wrong keys,
// key changes, concurrent writers of the individual-keys file, and logout.
#include "crypto/rsa.h"
#include "crypto/sha.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/core/pod_session.h"
#include "pod/format/vocabularies.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/individual_key_manager.h"
#include "pod/keys/individual_keys.h"
#include "pod/keys/key_derivation.h"
#include "pod/keys/key_files.h"
#include "pod/keys/key_manager.h"
#include "pod/keys/key_storage.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/session/login_session.h"
#include "pod/tests/pod_test_support.h"

#include "auth/session/auth_session.h"

#include <QProcess>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

namespace tessary::pod {
namespace {

using platform::runSync;

const QString kKey = QStringLiteral("frank's first security key");
const QString kNewKey = QStringLiteral("frank's second security key");
const QString kWrongKey = QStringLiteral("not frank's key at all");

class KeyHierarchy : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::loginOnce(QStringLiteral("frank"));
        for (const QString& key : {kKey, kNewKey, kWrongKey})
            testing::registerSecret(key);
        _app = testing::useFreshAppDir(QStringLiteral("keys"));
        // KeyManager is reached through static calls, so a key left from the previous test would
        // still be in use here. The tests make the same call to stand for a new process.
        runSync(KeyManager::clear());
    }

    void initFreshPod(const QString& key)
    {
        const StructureTestResult missing
            = runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
        runSync(initPod(key, missing.folders, missing.files));
    }

    // Gives the stored text as it lies on the pod, without the decryption that readPod does, so
    // the key files can be parsed or compared as written.
    QString text(const QString& url) { return QString::fromUtf8(runSync(getResource(url))); }

    // The files of an older pod, built from its rules: hex-digest keys, no salt, no version; one
    // data resource "notes.ttl". Gives the private key's PEM.
    QString makeVersionOnePod()
    {
        const QByteArray legacyMaster = genLegacyMasterKey(kKey);
        const crypto::RsaKeyPair pair = crypto::generateRsaKeyPair(2048);
        testing::registerSecret(
            QString::fromLatin1(pair.privatePem).section(QLatin1Char('\n'), 1, 1)); // a line of the key body
        const QString encKeysUrl = getFileUrl(getEncKeyPath());
        const QByteArray prvIv = genRandIV();
        const QString encKeys
            = QStringLiteral("@prefix solidTerms: <%1>.\n<%2> solidTerms:encKey \"%3\";\n solidTerms:prvKey \"%4\";\n "
                             "solidTerms:iv \"%5\".\n")
                  .arg(vocab::kSolidTerms, encKeysUrl, genLegacyVerificationKey(kKey),
                      encryptPrivateKey(QString::fromLatin1(pair.privatePem), legacyMaster, prvIv),
                      QString::fromLatin1(prvIv.toBase64()));
        const QString dataPath = getDataDirPath() + QStringLiteral("/notes.ttl");
        const QByteArray dataKey = genRandIndividualKey();
        testing::registerSecret(QString::fromLatin1(dataKey.toBase64()));
        QList<std::pair<QString, QByteArray>> keys;
        keys.append({dataPath, dataKey});
        const IndKeyRecords records = newIndividualRecords(keys, true, legacyMaster);
        runSync(createResource(encKeysUrl, encKeys));
        runSync(createResource(getFileUrl(getIndKeyPath()), indKeysFileTurtle(getFileUrl(getIndKeyPath()), records)));
        runSync(createResource(getFileUrl(dataPath),
            getEncTTLStrWithRandomIV(QStringLiteral("kept through the migration"), getFileUrl(dataPath), dataKey)));
        return QString::fromLatin1(pair.privatePem);
    }

    // Counts over the log lines gathered so far, so a caller takes the count before its own step
    // and subtracts it afterwards.
    static qsizetype migrations()
    {
        return testing::logLines().filter(QStringLiteral("KeyManager => migrating POD keys to version 2")).size();
    }
    // Both key files as one string: if it is equal before and after a step, neither file's content
    // has changed.
    QString keyFiles() { return text(getFileUrl(getEncKeyPath())) + text(getFileUrl(getIndKeyPath())); }

    QString _app;
};

// Migration happens inside setSecurityKey: the file then parses as version 2 with a salt, and
// neither the document nor the key pair may be lost on the way.
TEST_F(KeyHierarchy, VersionOnePodIsMigratedOnSetAndStaysReadable)
{
    const QString privatePem = makeVersionOnePod();
    runSync(KeyManager::setSecurityKey(kKey));
    const QString encKeysUrl = getFileUrl(getEncKeyPath());
    const EncKeysFile migrated = parseEncKeysFile(text(encKeysUrl), encKeysUrl);
    EXPECT_EQ(migrated.keyVersion, 2);
    ASSERT_TRUE(migrated.salt);
    EXPECT_EQ(runSync(readPod(QStringLiteral("notes.ttl"))), QStringLiteral("kept through the migration"));

    // A new process: the migrated files verify the key and open the private key and the data.
    runSync(KeyManager::clear());
    runSync(KeyManager::setSecurityKey(kKey));
    // The PEM must be the one made for the old pod. A migration may encrypt the private key anew
    // but not replace it, since what was sealed for its public half could then no longer be
    // opened.
    EXPECT_EQ(runSync(KeyManager::getPrivateKey()), privatePem);
    EXPECT_EQ(runSync(readPod(QStringLiteral("notes.ttl"))), QStringLiteral("kept through the migration"));
}

TEST_F(KeyHierarchy, TwoFirstOperationsAtOnceOnAVersionOnePodRunOneMigration)
{
    // The start-up load and a price save, both before the master key is known.
    makeVersionOnePod();
    // Stores the key without telling KeyManager, so no master key has been derived yet and both
    // operations below have to start from the stored key.
    runSync(KeyStorage::writeSecurityKey(kKey));
    const qsizetype before = migrations();
    // A QCoro::Task runs at once up to its first suspension, so both operations are under way
    // before the first runSync waits for either. Calling runSync on each in turn would let the
    // first finish alone.
    QCoro::Task<QString> load = readPod(QStringLiteral("notes.ttl"));
    QCoro::Task<QByteArray> save = KeyManager::getMasterKey();
    EXPECT_EQ(runSync(std::move(load)), QStringLiteral("kept through the migration"));
    const QByteArray master = runSync(std::move(save));
    // Two migrations could leave the files under a different master key from the one already
    // handed to a caller. The checks below therefore also want the same master key, from memory
    // now and from the files after clear().
    EXPECT_EQ(migrations() - before, 1);
    EXPECT_EQ(runSync(KeyManager::getMasterKey()), master);

    // What the one migration wrote opens everything in a new process.
    runSync(KeyManager::clear());
    runSync(KeyManager::setSecurityKey(kKey));
    EXPECT_EQ(runSync(KeyManager::getMasterKey()), master);
    EXPECT_EQ(runSync(readPod(QStringLiteral("notes.ttl"))), QStringLiteral("kept through the migration"));
}

TEST_F(KeyHierarchy, AnUnreachablePodLeavesTheStoredKeyInPlace)
{
    initFreshPod(kKey);
    runSync(KeyManager::clear(true));
    ASSERT_TRUE(runSync(KeyStorage::readSecurityKey()) == std::optional<QString>(kKey));
    // The pod's addresses on a port where nothing listens: every request fails to connect.
    const QString webId = runSync(auth::getWebId()).value();
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString deadWebId = QString(webId).replace(
        QStringLiteral(":%1/").arg(QUrl(webId).port()), QStringLiteral(":%1/").arg(closed.serverPort()));
    closed.close();
    bool known = true;
    {
        const PodSession& login = PodSession::active();
        PodSession unreachable(PodSessionSetup{
            login.signer(), [deadWebId] { return std::optional<QString>(deadWebId); }, login.appDirName()});
        known = runSync(KeyManager::hasSecurityKey());
    }
    EXPECT_FALSE(known);
    EXPECT_TRUE(runSync(KeyStorage::readSecurityKey()) == std::optional<QString>(kKey))
        << "an outage is not a wrong key";

    // Reachable again: the same stored key is used.
    EXPECT_TRUE(runSync(KeyManager::hasSecurityKey()));
}

// A wrong key is tried through setSecurityKey, changeSecurityKey, getMasterKey and hasSecurityKey.
// None of them may alter the key files, and a stored key that fails verification has to be gone
// afterwards.
TEST_F(KeyHierarchy, WrongKeysChangeNothingAndAStoredWrongKeyIsForgotten)
{
    initFreshPod(kKey);
    runSync(writePod(QStringLiteral("a.ttl"), QStringLiteral("<#a> <#b> \"c\".")));
    const QString before = keyFiles();

    // With no key in memory, the calls below have to check the given key against the pod.
    runSync(KeyManager::clear());
    EXPECT_THROW(runSync(KeyManager::setSecurityKey(kWrongKey)), SecurityKeyVerificationException);
    EXPECT_THROW(runSync(KeyManager::changeSecurityKey(kWrongKey, kNewKey)), SecurityKeyVerificationException);

    // A stored key that no longer verifies (changed on another device) is forgotten on use.
    runSync(KeyStorage::writeSecurityKey(kWrongKey));
    EXPECT_THROW(runSync(KeyManager::getMasterKey()), SecurityKeyVerificationException);
    EXPECT_FALSE(runSync(KeyStorage::readSecurityKey()));
    // The call before has just removed the stored key, so it is written again for each further way
    // in. hasSecurityKey reports the wrong key as false, while getMasterKey and setSecurityKey
    // throw.
    runSync(KeyStorage::writeSecurityKey(kWrongKey));
    EXPECT_FALSE(runSync(KeyManager::hasSecurityKey()));
    EXPECT_FALSE(runSync(KeyStorage::readSecurityKey()));
    runSync(KeyStorage::writeSecurityKey(kWrongKey));
    EXPECT_THROW(runSync(KeyManager::setSecurityKey(kWrongKey)), SecurityKeyVerificationException);
    EXPECT_FALSE(runSync(KeyStorage::readSecurityKey()));

    EXPECT_EQ(keyFiles(), before);
    // At this point no key is in memory and none is stored, so the encrypted document cannot be
    // read.
    EXPECT_THROW(runSync(readPod(QStringLiteral("a.ttl"))), std::runtime_error);

    // A known good key does not let a different one pass unverified.
    runSync(KeyManager::setSecurityKey(kKey));
    EXPECT_THROW(runSync(KeyManager::setSecurityKey(kWrongKey)), SecurityKeyVerificationException);
    // The refused key must not have pushed out the good one: reading still works without setting
    // kKey again.
    EXPECT_EQ(runSync(readPod(QStringLiteral("a.ttl"))), QStringLiteral("<#a> <#b> \"c\"."));
}

TEST_F(KeyHierarchy, ChangingTheKeyKeepsDataReadableUnderTheNewKeyOnly)
{
    initFreshPod(kKey);
    runSync(writePod(QStringLiteral("a.ttl"), QStringLiteral("<#a> <#b> \"c\".")));
    runSync(KeyManager::changeSecurityKey(kKey, kNewKey));
    EXPECT_EQ(runSync(KeyStorage::readSecurityKey()), std::optional<QString>(kNewKey));

    runSync(KeyManager::clear());
    EXPECT_THROW(runSync(KeyManager::setSecurityKey(kKey)), SecurityKeyVerificationException);
    runSync(KeyManager::setSecurityKey(kNewKey));
    EXPECT_EQ(runSync(readPod(QStringLiteral("a.ttl"))), QStringLiteral("<#a> <#b> \"c\"."));
    EXPECT_NO_THROW(runSync(KeyManager::verifyAppSecurityKey(getDirUrl(_app), kNewKey)));
    EXPECT_THROW(runSync(KeyManager::verifyAppSecurityKey(getDirUrl(_app), kKey)), SecurityKeyVerificationException);
    EXPECT_THROW(runSync(KeyManager::verifyAppSecurityKey(getDirUrl(QStringLiteral("no-such-app")), kNewKey)),
        AppEncryptionNotSetupException);
}

// What an interrupted change leaves (the staged copy beside old or new key files, any of them torn)
// is settled by the next load: the key the encryption-keys file holds, or the staged one when that
// file is torn, opens everything, and the staged copy is gone.
TEST_F(KeyHierarchy, AnInterruptedChangeIsSettledByTheNextLoad)
{
    initFreshPod(kKey);
    runSync(writePod(QStringLiteral("a.ttl"), QStringLiteral("<#a> <#b> \"c\".")));
    const QString encUrl = getFileUrl(getEncKeyPath());
    const QString indUrl = getFileUrl(getIndKeyPath());
    const QString stagedUrl = getFileUrl(getEncDirPath() + QStringLiteral("/key-change.ttl"));
    const QString oldEnc = text(encUrl);
    const QString oldInd = text(indUrl);
    runSync(KeyManager::changeSecurityKey(kKey, kNewKey));
    const QString newEnc = text(encUrl);
    const QString newInd = text(indUrl);
    EXPECT_EQ(runSync(checkResourceStatus(stagedUrl)), ResourceStatus::notExist);
    // The staged copy the change wrote: the new encryption keys and the new individual keys.
    const QString staged
        = keyChangeFileTurtle(stagedUrl, KeyChangeFile{parseEncKeysFile(newEnc, encUrl), parseIndKeysFile(newInd)});
    const auto torn = [](const QString& turtle) { return turtle.left(turtle.size() / 2); };

    const struct {
        const char* what;
        QString enc, ind, staged;
        QString opens, refused;
    } cases[] = {
        {"staged only", oldEnc, oldInd, staged, kKey, kNewKey},
        {"staged copy torn", oldEnc, oldInd, torn(staged), kKey, kNewKey},
        {"encryption keys replaced", newEnc, oldInd, staged, kNewKey, kKey},
        {"encryption keys torn", torn(newEnc), oldInd, staged, kNewKey, kKey},
        {"individual keys torn", newEnc, torn(newInd), staged, kNewKey, kKey},
        {"all replaced, staged copy left", newEnc, newInd, staged, kNewKey, kKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runSync(createResource(encUrl, c.enc));
        runSync(createResource(indUrl, c.ind));
        runSync(createResource(stagedUrl, c.staged));
        runSync(KeyManager::clear());
        EXPECT_THROW(runSync(KeyManager::setSecurityKey(c.refused)), SecurityKeyVerificationException);
        EXPECT_EQ(runSync(checkResourceStatus(stagedUrl)), ResourceStatus::notExist);
        runSync(KeyManager::setSecurityKey(c.opens));
        EXPECT_EQ(runSync(readPod(QStringLiteral("a.ttl"))), QStringLiteral("<#a> <#b> \"c\"."));
        // And the pod's files alone are whole for the next reader.
        EXPECT_NO_THROW(parseEncKeysFile(text(encUrl), encUrl));
        EXPECT_NO_THROW(parseIndKeysFile(text(indUrl)));
    }
}

// A first setup that finds the encryption keys made meanwhile by another keeps them: under its own
// key it joins them, under another it is told to ask for theirs.
TEST_F(KeyHierarchy, ASetupThatFindsKeysMadeMeanwhileKeepsThem)
{
    initFreshPod(kKey);
    const QString encUrl = getFileUrl(getEncKeyPath());
    const QString encKeys = text(encUrl);
    runSync(KeyManager::clear());
    EXPECT_THROW(runSync(KeyManager::initPodKeys(kNewKey)), PodSetUpElsewhereException);
    EXPECT_EQ(text(encUrl), encKeys);
    EXPECT_FALSE(runSync(KeyStorage::readSecurityKey()));
    runSync(KeyManager::initPodKeys(kKey));
    EXPECT_EQ(text(encUrl), encKeys);
    EXPECT_EQ(runSync(KeyStorage::readSecurityKey()), std::optional<QString>(kKey));
}

// Starts one key adder per path, lets them all add at once; gives the digest each reports and
// everything they printed.
std::pair<QStringList, QString> addKeysAtOnce(const QString& app, const QStringList& paths)
{
    // The processes have no parent object, so the second loop deletes each after reading its
    // output.
    QList<QProcess*> adders;
    for (const QString& path : paths) {
        auto* adder = new QProcess();
        adder->start(QStringLiteral(TESSARY_POD_KEY_ADDER), QStringList{app, path});
        // The key goes in through standard input and so does not appear among the program's
        // arguments, which a process list shows.
        adder->write((kKey + QLatin1Char('\n')).toUtf8());
        // Each adder must report "loaded" before the first "go" is sent. Without this barrier an
        // early one could finish before the next had started, and the two would not meet.
        EXPECT_TRUE(adder->waitForReadyRead(60000));
        EXPECT_EQ(adder->readLine().trimmed(), QByteArray("loaded")) << adder->readAllStandardError().toStdString();
        adders.append(adder);
    }
    for (QProcess* adder : adders)
        adder->write("go\n");
    QStringList digests;
    QString output;
    for (QProcess* adder : adders) {
        EXPECT_TRUE(adder->waitForFinished(60000));
        EXPECT_EQ(adder->exitCode(), 0);
        const QString out = QString::fromUtf8(adder->readAllStandardOutput());
        // Takes all that follows the first "done ", so "done 12ab" and a line end give "12ab". An
        // adder that never printed the word gives an empty string, which callers have to check
        // for.
        digests.append(out.section(QStringLiteral("done "), 1).trimmed());
        output += out + QString::fromUtf8(adder->readAllStandardError());
        delete adder;
    }
    return {digests, output};
}

TEST_F(KeyHierarchy, TwoProcessesAddingKeysAtOnceBothKeepTheirKey)
{
    initFreshPod(kKey);
    const QStringList paths{_app + QStringLiteral("/data/one.ttl"), _app + QStringLiteral("/data/two.ttl")};
    const auto [digests, output] = addKeysAtOnce(_app, paths);
    // Proves that the two writers really collided. Without the message, one could simply have run
    // after the other and the checks below would show nothing about concurrent writes.
    EXPECT_TRUE(output.contains(QStringLiteral("the key file was changed elsewhere"))) << output.toStdString();

    const IndKeyRecords stored = parseIndKeysFile(text(getFileUrl(getIndKeyPath())));
    // Records are looked up by file URL, not by the path the adders were given. If the second
    // writer had put back its old copy of the file plus its own key, the other path would be
    // missing.
    for (const QString& path : paths)
        EXPECT_TRUE(stored.contains(getFileUrl(path))) << path.toStdString();
}

// Two first saves of one document at once: the one that writes second must encrypt with the key
// the first stored, or the first one's document becomes unreadable.
TEST_F(KeyHierarchy, TwoProcessesAddingAKeyForOneResourceAtOnceEndWithTheSameKey)
{
    initFreshPod(kKey);
    const QString path = _app + QStringLiteral("/data/accounts.ttl");
    const auto [digests, output] = addKeysAtOnce(_app, QStringList{path, path});
    ASSERT_EQ(digests.size(), 2);
    // Two adders that both failed to report would give equal empty strings, so one digest is
    // checked for content before the two are compared.
    EXPECT_FALSE(digests[0].isEmpty()) << output.toStdString();
    EXPECT_EQ(digests[0], digests[1]) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("stored a key for"))) << output.toStdString();

    runSync(KeyManager::setSecurityKey(kKey));
    const std::optional<QByteArray> stored = runSync(KeyManager::getIndividualKey(getFileUrl(path)));
    ASSERT_TRUE(stored);
    // The digest is the first 16 of the 64 hex digits of the key's SHA-256. It shows that both
    // processes ended with the key the pod stores, without a key being printed.
    EXPECT_EQ(QString::fromLatin1(crypto::sha256(*stored).toHex().left(16)), digests[0]);
}

TEST_F(KeyHierarchy, RemovingAMissingKeyWritesNothing)
{
    initFreshPod(kKey);
    const QString before = text(getFileUrl(getIndKeyPath()));
    // Has to return normally as well: an exception for the unknown path would fail the test here.
    runSync(KeyManager::removeIndividualKey(_app + QStringLiteral("/data/never.ttl")));
    EXPECT_EQ(text(getFileUrl(getIndKeyPath())), before);
}

} // namespace
} // namespace tessary::pod
