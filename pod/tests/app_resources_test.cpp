// Reading and writing the app's resources, and the first-use check and set-up, on the real pod.
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/vocabularies.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/key_derivation.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/tests/pod_test_support.h"

#include <gtest/gtest.h>

namespace tessary::pod {
namespace {

using platform::runSync;

// The apostrophe and spaces make the key more than a plain word; the same text must be given again
// wherever a test reopens the pod.
const QString kSecurityKey = QStringLiteral("erin's long security key");

class AppResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::loginOnce(QStringLiteral("erin"));
        testing::registerSecret(kSecurityKey);
        _app = testing::useFreshAppDir(QStringLiteral("resources"));
        // Without this, keys held from an earlier test could be used for the new app folder. The
        // tests pass true instead when the stored security key has to survive.
        runSync(KeyManager::clear());
    }

    void initFreshPod()
    {
        const StructureTestResult missing
            = runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
        ASSERT_FALSE(missing.complete);
        runSync(initPod(kSecurityKey, missing.folders, missing.files));
    }

    // Gives the document as the server holds it, without decrypting, so tests can compare what is
    // stored with what readPod() returns.
    QString text(const QString& url) { return QString::fromUtf8(runSync(getResource(url))); }

    QString _app;
};

TEST_F(AppResources, EncryptedWriteAndReadRoundTrip)
{
    initFreshPod();
    // Covers what a Turtle literal or an encoding step could spoil: non-ASCII letters, escaped
    // quotes, and line breaks, the last one at the very end.
    const QString content = QStringLiteral("@prefix x: <http://x/>.\nx:a x:b \"Grüße \\\"quoted\\\"\" .\n");
    runSync(writePod(QStringLiteral("accounts.ttl"), content));

    // writePod() takes a name inside the data folder, while the raw read needs the full address,
    // so the folder path is put in front here.
    const QString url = getFileUrl(getDataDirPath() + QStringLiteral("/accounts.ttl"));
    const QString stored = text(url);
    EXPECT_TRUE(stored.contains(QStringLiteral("encData")));
    EXPECT_TRUE(stored.contains(QStringLiteral("encVersion")));
    // The word comes from the content written above; finding it in the stored document would mean
    // that the plain text had reached the server.
    EXPECT_FALSE(stored.contains(QStringLiteral("Grüße")));
    EXPECT_EQ(runSync(readPod(QStringLiteral("accounts.ttl"))), content);

    // A fresh process (caches dropped, key from the secure store) reads it too.
    runSync(KeyManager::clear(true));
    EXPECT_EQ(runSync(readPod(QStringLiteral("accounts.ttl"))), content);

    // One changed character of the ciphertext is refused.
    const std::optional<EncFields> fields = encryptedResourceFields(stored, url);
    ASSERT_TRUE(fields);
    QString altered = fields->encData;
    // 'A' becomes 'B' and any other character becomes 'A', so the text is sure to differ while its
    // length stays the same.
    altered[4] = altered[4] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // The replacement works on a copy, as QString::replace() changes the string it is called on.
    // The IV and the rest of the document stay as they were, so the ciphertext alone causes the
    // refusal.
    runSync(createResource(url, QString(stored).replace(fields->encData, altered)));
    EXPECT_THROW(runSync(readPod(QStringLiteral("accounts.ttl"))), ResourceNotDecryptableException);
}

TEST_F(AppResources, AKeptEncryptedResourceNeverComesBackAsRawText)
{
    initFreshPod();
    const QString content = QStringLiteral("{\"accounts\": []}");
    runSync(writePod(QStringLiteral("accounts.ttl"), content));
    const QString url = getFileUrl(getDataDirPath() + QStringLiteral("/accounts.ttl"));
    const QString stored = text(url);
    const QString elsewhere = url + QStringLiteral("-moved");
    ASSERT_TRUE(stored.contains(QStringLiteral("<") + url + QStringLiteral(">")));

    enum class Outcome { damaged, notEncrypted, read };
    const struct {
        const char* label;
        QString document;
        Outcome outcome;
    } cases[] = {
        {"torn", stored.left(stored.size() / 2), Outcome::damaged},
        {"empty", QString(), Outcome::damaged},
        {"garbage", QStringLiteral("\x01\x02 not turtle at all {{"), Outcome::damaged},
        {"plain Turtle", QStringLiteral("<#a> <#b> \"planted\"."), Outcome::notEncrypted},
        {"subject changed, IV and ciphertext intact", QString(stored).replace(url, elsewhere), Outcome::read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        runSync(createResource(url, c.document));
        for (const bool freshProcess : {false, true}) {
            if (freshProcess)
                runSync(KeyManager::clear(true));
            switch (c.outcome) {
            case Outcome::damaged:
                EXPECT_THROW(runSync(readPod(QStringLiteral("accounts.ttl"))), ResourceDamagedException);
                break;
            case Outcome::notEncrypted:
                EXPECT_THROW(runSync(readPod(QStringLiteral("accounts.ttl"))), ResourceNotEncryptedException);
                break;
            case Outcome::read:
                EXPECT_EQ(runSync(readPod(QStringLiteral("accounts.ttl"))), content);
                break;
            }
        }
    }
}

// Three rules in one run: a write creates the access rules beside the file, a second write needs
// the overwrite option, and an overwrite leaves existing rules alone.
TEST_F(AppResources, OverwriteRulesAndTheAccessControlResourceMadeOnce)
{
    initFreshPod();
    const QString url = getFileUrl(getDataDirPath() + QStringLiteral("/accounts.ttl"));
    runSync(writePod(QStringLiteral("accounts.ttl"), QStringLiteral("<#a> <#b> \"1\".")));
    const QString acl = text(url + QStringLiteral(".acl"));
    EXPECT_TRUE(acl.contains(QStringLiteral("acl:accessTo <accounts.ttl>")));
    EXPECT_TRUE(acl.contains(QStringLiteral("acl:mode acl:Control")));
    // A grant to everyone or to all logged-in users would name foaf:Agent or
    // acl:AuthenticatedAgent; written as a full address, both end in this text.
    EXPECT_FALSE(acl.contains(QStringLiteral("Agent>")));

    try {
        runSync(writePod(QStringLiteral("accounts.ttl"), QStringLiteral("<#a> <#b> \"2\".")));
        // FAIL() returns from the test, so the steps below run only after the write was refused.
        FAIL() << "a second write without overwrite succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "File \"accounts.ttl\" already exists and overwrite=false, writePod() aborted");
    }

    // A changed access-control resource is left as it is by later writes.
    const QString changedAcl = acl + QStringLiteral("\n# kept\n");
    // The added line is a Turtle comment: the rules keep their meaning, but the text differs, so a
    // later rewrite of the file would show in the comparison.
    runSync(createResource(url + QStringLiteral(".acl"), changedAcl));
    // By position, the first option asks for encryption and the second for overwriting. The
    // defaults used above encrypt and do not overwrite.
    runSync(writePod(QStringLiteral("accounts.ttl"), QStringLiteral("<#a> <#b> \"3\"."), WriteOptions{true, true}));
    EXPECT_EQ(runSync(readPod(QStringLiteral("accounts.ttl"))), QStringLiteral("<#a> <#b> \"3\"."));
    EXPECT_EQ(text(url + QStringLiteral(".acl")), changedAcl);
}

// An overwrite of what this client wrote skips the probes, and so meets a resource that another
// client removed meanwhile (with its access rules): it is made again, rules and all.
TEST_F(AppResources, AnOverwriteRemakesWhatAnotherClientRemoved)
{
    initFreshPod();
    const QString url = getFileUrl(getDataDirPath() + QStringLiteral("/notes.ttl"));
    // Naming the one field leaves the others at their defaults, so these writes are still
    // encrypted.
    const WriteOptions overwrite{.overwrite = true};
    runSync(writePod(QStringLiteral("notes.ttl"), QStringLiteral("one"), overwrite));
    // This second write goes over what the client itself has just made, which is the state the
    // removal below has to upset.
    runSync(writePod(QStringLiteral("notes.ttl"), QStringLiteral("two"), overwrite));
    EXPECT_EQ(runSync(readPod(QStringLiteral("notes.ttl"))), QStringLiteral("two"));

    // The rules go first and the file second, so neither is left when the third write comes.
    for (const QString& gone : {url + QStringLiteral(".acl"), url}) {
        PodRequest removal{QByteArrayLiteral("DELETE"), QUrl(gone), {}, {}};
        // The request goes straight to the HTTP client instead of through the delete functions of
        // the resource layer, as a removal from elsewhere would. The status 205 confirms that the
        // server really removed something.
        ASSERT_EQ(runSync(PodHttpClient::instance().send(std::move(removal))).status, 205);
    }
    runSync(writePod(QStringLiteral("notes.ttl"), QStringLiteral("three"), overwrite));
    EXPECT_EQ(runSync(readPod(QStringLiteral("notes.ttl"))), QStringLiteral("three"));
    // Reading the right content back is not enough, since a plain document could give it too; this
    // checks that the remade resource is encrypted again.
    EXPECT_TRUE(isContentEncrypted(QByteArrayView(runSync(getResource(url))), url));
    EXPECT_TRUE(text(url + QStringLiteral(".acl")).contains(QStringLiteral("acl:accessTo <notes.ttl>")));
}

TEST_F(AppResources, RefusedWritesAndDeletesSendNoRequest)
{
    initFreshPod();
    struct Case {
        QString name;
        WriteOptions options;
        QString message;
    };
    const QList<Case> cases{
        {_app + QStringLiteral("/encryption/enc-keys.ttl"), WriteOptions{false, true, true, PathType::relativeToPod},
            QStringLiteral("Write to protected file is not allowed")},
        {QStringLiteral("notes.json"), WriteOptions{},
            QStringLiteral("Encrypted text file should be in turtle format, but the extension of provided filename "
                           "\"notes.json\" is not \".ttl\"")},
        {QStringLiteral("notes.unknownext"), WriteOptions{false},
            QStringLiteral("Unable to determine content type of file notes.unknownext")},
    };
    for (const Case& c : cases) {
        const quint64 before = testing::podRequestCount();
        try {
            runSync(writePod(c.name, QStringLiteral("x"), c.options));
            ADD_FAILURE() << "write of " << c.name.toStdString() << " succeeded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.message);
        }
        EXPECT_EQ(testing::podRequestCount(), before) << c.name.toStdString();
    }
    const quint64 before = testing::podRequestCount();
    EXPECT_THROW(runSync(deleteFile(getFileUrl(getIndKeyPath()))), std::runtime_error);
    EXPECT_EQ(testing::podRequestCount(), before);
}

TEST_F(AppResources, PlainAndLegacyResourcesAreRead)
{
    initFreshPod();
    runSync(writePod(QStringLiteral("plain.ttl"), QStringLiteral("<#a> <#b> \"plain\"."), WriteOptions{false}));
    EXPECT_EQ(runSync(readPod(QStringLiteral("plain.ttl"))), QStringLiteral("<#a> <#b> \"plain\"."));
    runSync(writePod(QStringLiteral("notes.txt"), QStringLiteral("just text"), WriteOptions{false}));
    EXPECT_EQ(runSync(readPod(QStringLiteral("notes.txt"))), QStringLiteral("just text"));

    // An older document: counter mode, no encryption version.
    const QString path = getDataDirPath() + QStringLiteral("/legacy.ttl");
    const QString url = getFileUrl(path);
    const QByteArray key = genRandIndividualKey();
    runSync(KeyManager::addIndividualKey(key, path));
    const QByteArray iv = genRandIV();
    const QString doc
        = QStringLiteral("@prefix solidTerms: <%1>.\n<%2> solidTerms:iv \"%3\";\n solidTerms:encData \"%4\".\n")
              .arg(vocab::kSolidTerms, url, QString::fromLatin1(iv.toBase64()),
                  encryptData(QStringLiteral("old secret"), key, iv, CipherMode::ctr));
    runSync(createResource(url, doc));
    EXPECT_EQ(runSync(readPod(QStringLiteral("legacy.ttl"))), QStringLiteral("old secret"));

    EXPECT_THROW(runSync(readPod(QStringLiteral("missing.ttl"))), ResourceNotExistException);
}

TEST_F(AppResources, StructureCheckFindsTheOneMissingFolder)
{
    initFreshPod();
    // Dropping the caches makes the check rely on the pod and the stored key instead of what
    // initPod() left in memory.
    runSync(KeyManager::clear(true));
    EXPECT_TRUE(runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles())).complete);
    EXPECT_TRUE(runSync(isPodStructureInitialised()));

    // This test has put nothing into the data folder; a Solid server refuses to delete a container
    // that still has members.
    runSync(deleteResource(getDirUrl(getDataDirPath()), ResourceContentType::any));
    const StructureTestResult result = runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
    EXPECT_FALSE(result.complete);
    // The result names the same missing folder twice, as an address and as a path. The exact lists
    // also show that nothing else is reported.
    EXPECT_EQ(result.folders, QStringList{getDirUrl(getDataDirPath())});
    EXPECT_EQ(result.folderNames, QStringList{getDataDirPath()});
    EXPECT_TRUE(result.files.isEmpty());
    EXPECT_TRUE(result.fileNames.isEmpty());
}

// Setting up again must never replace the key files, since data encrypted under the old keys could
// then not be opened. With the data folder deleted, the structure is incomplete while the keys are
// still there.
TEST_F(AppResources, InitialisingAnExistingPodVerifiesTheKeyAndWritesNoKeyFile)
{
    initFreshPod();
    const QStringList keyFiles{getFileUrl(getEncKeyPath()), getFileUrl(getIndKeyPath()), getFileUrl(getPubKeyPath())};
    QStringList before;
    for (const QString& url : keyFiles)
        before << text(url);
    runSync(deleteResource(getDirUrl(getDataDirPath()), ResourceContentType::any));
    runSync(KeyManager::clear());

    const QStringList dataFolder{getDirUrl(getDataDirPath())};
    // A wrong key must be refused against the existing key files, even though there is a missing
    // folder to create.
    EXPECT_THROW(runSync(initPod(QStringLiteral("not the key"), dataFolder, {})), SecurityKeyVerificationException);
    // Clears what the refused attempt may have left, so the next call starts from the key it is
    // given.
    runSync(KeyManager::clear());
    // Nothing is listed as missing although the data folder was deleted; the structure check at
    // the end still expects it to be there.
    runSync(initPod(kSecurityKey, {}, {}));
    QStringList after;
    for (const QString& url : keyFiles)
        after << text(url);
    // Comparing the whole text catches a rewrite even if the new files would open with the same
    // security key.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles())).complete);
}

TEST_F(AppResources, FolderKeysAreInheritedAndMadeOnDemand)
{
    initFreshPod();
    const QString folder = getDirUrl(getDataDirPath() + QStringLiteral("/shared-notes"));
    const QByteArray key
        = runSync(configureEncKey(getFileUrl(getDataDirPath() + QStringLiteral("/shared-notes/a.ttl")), folder));
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(runSync(checkResourceStatus(folder, false)), ResourceStatus::exist);
    EXPECT_TRUE(text(folder + QStringLiteral(".acl")).contains(QStringLiteral("acl:default <./>")));
    EXPECT_EQ(
        runSync(configureEncKey(getFileUrl(getDataDirPath() + QStringLiteral("/shared-notes/b.ttl")), folder)), key);
    EXPECT_EQ(runSync(retrieveEncKey(QStringLiteral("ignored"), folder)), std::optional<QByteArray>(key));
}

} // namespace
} // namespace tessary::pod
