#include "pod/solid/utils/individual_key_manager.h"

#include "crypto/random.h"
#include "pod/solid/api/pod_http_client.h"
#include "pod/solid/api/pod_requests.h"
#include "pod/solid/utils/gtest_qt_printers.h"
#include "pod/solid/utils/key_files.h"
#include "pod/solid/utils/pod_paths.h"
#include "pod/tests/pod_test_login.h"
#include "pod/tests/test_event_loop.h"

#include <QCoroTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>

using namespace tessary::pod;
using namespace std::chrono_literals;

namespace {

class IndividualKeysOnThePod : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApp();
        static const PodRequestSigner signer = wait(logInForPodTests(tessary::testing::podServer().account("heidi")));
        PodHttpClient::setRequestSigner(signer);
        const QString webId = tessary::testing::podServer().account("heidi").webId;
        setWebIdSource([webId] { return std::optional<QString>(webId); });
        // A fresh app folder per test: a new pod as far as these files go.
        setAppDirName(QStringLiteral("keys-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        IndividualKeyManager::instance().clear();
        capturedLog().clear();
    }
    void TearDown() override
    {
        IndividualKeyManager::instance().clear();
        setAppDirName(QString());
        PodHttpClient::setRequestSigner({});
    }

    // What the pod holds now, read past the manager.
    IndKeyRecords stored() const
    {
        return parseIndKeysFile(QString::fromUtf8(wait(getResource(getFileUrl(getIndKeyPath())))));
    }

    // Another device writing the file behind this process's back.
    void writeElsewhere(const QString& path, const QByteArray& key)
    {
        IndKeyRecords records = stored();
        records.insert(newIndividualRecords({{path, key}}, true, master));
        const QString url = getFileUrl(getIndKeyPath());
        wait(createResource(url, indKeysFileTurtle(url, records)));
    }

    int linesWith(const QString& text) const { return int(capturedLog().filter(text).size()); }

    IndividualKeyManager& manager = IndividualKeyManager::instance();
    const QByteArray master = tessary::crypto::randomBytes(32);
};

} // namespace

TEST_F(IndividualKeysOnThePod, AddLookUpAndRemove)
{
    wait(manager.saveIndividualKeys());
    EXPECT_TRUE(stored().isEmpty());
    const QByteArray fileKey = tessary::crypto::randomBytes(32);
    const QByteArray folderKey = tessary::crypto::randomBytes(32);
    const QString filePath = getDataDirPath() + "/accounts.ttl";
    const QString folderPath = getDataDirPath() + "/photos/";
    wait(manager.addIndividualKey(filePath, fileKey, true, master));
    wait(manager.addIndividualKey(folderPath, folderKey, false, master));
    EXPECT_EQ(stored().keys(), (QStringList{getFileUrl(filePath), getDirUrl(folderPath)}));
    // The server sends no tag on writes: noticed once, however many writes.
    EXPECT_EQ(linesWith("the server gave no entity tag for the key file it stored"), 1);

    // As a new process would see it: read from the pod, decrypted on first use.
    manager.clear();
    EXPECT_EQ(wait(manager.getIndividualKey(getFileUrl(filePath), master)), fileKey);
    EXPECT_EQ(wait(manager.getIndividualKey(getDirUrl(folderPath), master)), folderKey);
    EXPECT_EQ(wait(manager.getIndividualKey(getFileUrl(getDataDirPath() + "/none.ttl"), master)), std::nullopt);

    wait(manager.removeIndividualKey(filePath));
    EXPECT_EQ(linesWith("Deleted individual key for " + filePath), 1);
    const std::optional<QString> tagAfterRemoval = wait(getResourceTagged(getFileUrl(getIndKeyPath()), std::nullopt)).etag;
    wait(manager.removeIndividualKey(filePath));
    EXPECT_EQ(linesWith("Individual key for \"" + filePath + "\" does not exist, do nothing."), 1);
    EXPECT_TRUE(wait(getResourceTagged(getFileUrl(getIndKeyPath()), tagAfterRemoval)).notModified)
        << "removing an absent key writes nothing";
    EXPECT_EQ(stored().keys(), QStringList{getDirUrl(folderPath)});
}

TEST_F(IndividualKeysOnThePod, AChangeMadeElsewhereIsKeptAndTheOwnChangeRedone)
{
    wait(manager.saveIndividualKeys());
    wait(manager.loadIndividualKeys(true)); // holds the file with its tag
    const QString theirs = getDataDirPath() + "/theirs.ttl";
    const QString mine = getDataDirPath() + "/mine.ttl";
    writeElsewhere(theirs, tessary::crypto::randomBytes(32));
    // The tag held is stale now: the write gets 412 and is redone on the fresh copy.
    wait(manager.addIndividualKey(mine, tessary::crypto::randomBytes(32), true, master));
    EXPECT_EQ(linesWith("IndividualKeyManager: the key file was changed elsewhere; making the change again on the "
                        "latest copy (attempt 1)"),
              1);
    EXPECT_EQ(stored().keys(), (QStringList{getFileUrl(mine), getFileUrl(theirs)}));
}

TEST_F(IndividualKeysOnThePod, AMissRereadsOnlyWhenTheCopyIsFiveSecondsOld)
{
    wait(manager.saveIndividualKeys());
    wait(manager.loadIndividualKeys(true));
    const QString late = getDataDirPath() + "/late.ttl";
    const QByteArray key = tessary::crypto::randomBytes(32);
    writeElsewhere(late, key);
    EXPECT_EQ(wait(manager.getIndividualKey(getFileUrl(late), master)), std::nullopt) << "the copy is fresh";
    wait(QCoro::sleepFor(5100ms));
    EXPECT_EQ(wait(manager.getIndividualKey(getFileUrl(late), master)), key);
}

TEST_F(IndividualKeysOnThePod, ReEncryptionUnderANewMasterKey)
{
    wait(manager.saveIndividualKeys());
    const QString path = getDataDirPath() + "/a.ttl";
    const QByteArray key = tessary::crypto::randomBytes(32);
    wait(manager.addIndividualKey(path, key, true, master));
    const QByteArray newMaster = tessary::crypto::randomBytes(32);
    wait(manager.reEncryptIndividualKeys(master, newMaster));
    IndKeyRecord record = stored().value(getFileUrl(path));
    EXPECT_EQ(decryptIndividualKey(record, newMaster), key);
    manager.clear();
    EXPECT_EQ(wait(manager.getIndividualKey(getFileUrl(path), newMaster)), key);
}
