// Files stored in chunks on the real pod: sizes around the chunk boundary, damaged stores refused,
// a write cut off by the network, and the older counter-mode format still read.
#include "pod/core/pod_session.h"
#include "pod/resources/large_files.h"

#include "crypto/aes.h"
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/large_file_format.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/key_derivation.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/tests/cutting_relay.h"
#include "pod/tests/error_of.h"
#include "pod/tests/pod_test_support.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace tessary::pod {
namespace {

using platform::runSync;

// Drives the large-file calls against a running pod server and checks both what they return and
// what they leave stored. A file is kept as numbered chunks in a folder of its own plus a manifest
// that lists them, and several tests alter one of these parts directly before reading the file
// back. The fixture logs in and sets up the pod before each test, and its helpers turn a file name
// into the addresses of those parts. Tests that need a failing network send their traffic through
// a relay for one block, then look at the pod without it.
const QString kSecurityKey = QStringLiteral("lars's security key for chunks");
constexpr qint64 kMiB = 1024 * 1024;

// Holds the login and a temporary folder for local files. The pod and the key manager are shared
// through global calls, so SetUp puts them in a known state before each test.
class LargeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        _webId = testing::loginOnce(QStringLiteral("lars"));
        testing::registerSecret(kSecurityKey);
        testing::useFreshAppDir(QStringLiteral("large"));
        // Drops keys held from an earlier test, so that set-up starts without them.
        runSync(KeyManager::clear());
        // The structure test reports which default folders and files are absent, and initPod is
        // then given exactly those lists.
        const StructureTestResult missing
            = runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
        runSync(initPod(kSecurityKey, missing.folders, missing.files));
        ASSERT_TRUE(_dir.isValid());
    }

    // Makes repeatable content: the same seed and size give the same bytes, and with one seed a
    // shorter file is a prefix of a longer one. Tests that must tell two files apart therefore
    // pass different seeds. The file is closed, and so flushed, when the function returns.
    QString localFile(const QString& label, qint64 size, quint32 seed = 7)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator random(seed);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(random.generate() & 0xff);
        const QString path = _dir.filePath(label);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The marker text keeps an unreadable file from passing as an empty one, which matters for the
    // zero-byte case.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

    // The manifest sits in the data folder as the file's name plus ".ttl", so "cut.bin" has its
    // manifest at "cut.bin.ttl".
    static QString manifestUrl(const QString& name) { return getFileUrl(getDataDirPath() + "/" + name + ".ttl"); }
    static QString chunkDirUrl(const QString& name)
    {
        return getDirUrl(getChunkDirPath(getDataDirPath() + "/" + name));
    }

    // Goes through readPod, which gives back the manifest's Turtle for encrypted and plain files
    // alike, and parses it against its own address.
    static LargeFileManifest manifestOf(const QString& name)
    {
        const QString url = manifestUrl(name);
        return parseLargeFileManifest(runSync(readPod(url, PathType::absoluteUrl)), url);
    }

    // Writes an altered manifest over the stored one while the chunks stay as they are. The caller
    // passes encrypted as false for a plain file, so that the manifest keeps the form it was first
    // written in.
    static void replaceManifest(const QString& name, const LargeFileManifest& manifest, bool encrypted = true)
    {
        WriteOptions options;
        options.encrypted = encrypted;
        // The manifest is already on the pod, so the write has to be allowed to replace it.
        options.overwrite = true;
        runSync(
            writePod(name + ".ttl", largeFileManifestTurtle(manifestUrl(name), chunkDirUrl(name), manifest), options));
    }

    // True for the status "exist" alone: a forbidden resource gives false just as an absent one
    // does. Pass isFile as false for folders.
    static bool exists(const QString& url, bool isFile = true)
    {
        return runSync(checkResourceStatus(url, isFile)) == ResourceStatus::exist;
    }

    QString _webId;
    QTemporaryDir _dir;
};

TEST_F(LargeFiles, RoundTripsAroundTheChunkBoundary)
{
    // With 2 MiB to a chunk, 2 MiB exactly fills one, one byte more needs a second, and 20 MiB + 5
    // takes ten full chunks and an eleventh of 5 bytes. An empty file has no chunks at all. Eleven
    // chunks also bring in a two-digit name, 10.bin, which would sort before 2.bin as text.
    const struct {
        const char* name;
        qint64 size;
        int chunks;
        bool encrypted;
    } cases[] = {
        {"empty.bin", 0, 0, true},
        {"one-chunk.bin", 2 * kMiB, 1, true},
        {"just-over.bin", 2 * kMiB + 1, 2, true},
        {"eleven.bin", 20 * kMiB + 5, 11, true},
        {"plain.bin", 2 * kMiB + 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString local = localFile(name, c.size);
        QList<qint64> progress;
        // The callback is expected once per chunk with the running total of bytes sent, so an
        // empty file never calls it.
        const LargeFileWritten written
            = runSync(writeLargeFile(c.encrypted, local, name, [&](qint64 sent, qint64 total) {
                  EXPECT_EQ(total, c.size);
                  progress.append(sent);
              }));
        EXPECT_EQ(written.bytes, c.size);
        EXPECT_EQ(written.chunks, c.chunks);
        EXPECT_EQ(progress.size(), c.chunks);
        // The list is empty for the zero-byte file, and last() needs at least one element.
        if (!progress.isEmpty()) {
            EXPECT_EQ(progress.last(), c.size);
        }

        const LargeFileManifest manifest = manifestOf(name);
        EXPECT_EQ(manifest.dataSize, c.size);
        // Fatal on a mismatch, because the loop below indexes the list up to the expected count.
        ASSERT_EQ(manifest.chunkUrls.size(), c.chunks);
        for (int i = 0; i < c.chunks; ++i)
            EXPECT_EQ(manifest.chunkUrls[i], chunkDirUrl(name) + QString::number(i) + ".bin");
        // Only an encrypted file's manifest carries a key of its own.
        EXPECT_EQ(manifest.key.has_value(), c.encrypted);
        // Fetched raw, without readPod, to see the manifest as the server holds it: "encData"
        // shows that its content is encrypted there.
        const QString storedManifest = QString::fromUtf8(runSync(getResource(manifestUrl(name))));
        EXPECT_EQ(storedManifest.contains("encData"), c.encrypted);
        // The chunk folder has its marker file and its own access rules even when the file is
        // empty and has no chunks.
        EXPECT_TRUE(exists(chunkDirUrl(name) + ".init.ttl"));
        EXPECT_TRUE(exists(chunkDirUrl(name) + ".acl"));

        // Both ways of reading, into memory and into a local file, must give back the same bytes.
        EXPECT_EQ(runSync(readLargeFileAsBytes(name)), contents(local));
        const QString out = _dir.filePath(name + ".out");
        EXPECT_EQ(runSync(readLargeFileToFile(name, out)), c.size);
        EXPECT_EQ(contents(out), contents(local));
    }

    // A second write of an existing name changes nothing.
    const QString other = localFile("other", 10, 99);
    // The refused content is 10 bytes from another seed, so the read that follows would show it if
    // any of it had been stored.
    EXPECT_EQ(testing::errorOf([&] { runSync(writeLargeFile(true, other, "just-over.bin")); }),
        "ERROR: just-over.bin already exists.");
    EXPECT_EQ(runSync(readLargeFileAsBytes("just-over.bin")), contents(_dir.filePath("just-over.bin")));

    // Both parts have to go: a manifest or a chunk folder left behind would keep the name in use.
    runSync(deleteLargeFile("eleven.bin"));
    EXPECT_FALSE(exists(manifestUrl("eleven.bin")));
    EXPECT_FALSE(exists(chunkDirUrl("eleven.bin"), false));
    EXPECT_EQ(testing::errorOf([&] { runSync(readLargeFileAsBytes("eleven.bin")); }),
        "Failed to get the requested file \"eleven.bin");
    runSync(deleteLargeFile("eleven.bin")); // nothing left: only logged
}

TEST_F(LargeFiles, DamagedStoresAreRefused)
{
    const auto chunk = [](const QString& name, int i) { return chunkDirUrl(name) + QString::number(i) + ".bin"; };
    // Each case damages one part of a freshly written file of three chunks (2 MiB, 2 MiB and 1
    // byte) and names a piece of the error the read must give. Encrypted chunks are caught by
    // verification even when the addresses look right, while plain ones can be caught only by
    // their addresses or the total size.
    const struct {
        const char* label;
        bool encrypted;
        const char* refusal;
        std::function<void(const QString& name)> damage;
    } cases[] = {
        {"a changed byte", true, "does not verify",
            [&](const QString& name) {
                QByteArray bytes = runSync(getResource(chunk(name, 1)));
                // Flipping one bit keeps the length the same, so only the content check can notice
                // it.
                bytes[100] = char(bytes[100] ^ 1);
                runSync(createResource(chunk(name, 1), bytes, CreateOptions{ResourceContentType::binary}));
            }},
        {"two chunks swapped", true, "not the file's own",
            [&](const QString& name) {
                LargeFileManifest manifest = manifestOf(name);
                // Position 0 now names 1.bin and position 1 names 0.bin. The addresses are
                // compared with their positions, so the error is about ownership and not about
                // verification.
                manifest.chunkUrls.swapItemsAt(0, 1);
                replaceManifest(name, manifest);
            }},
        {"the last chunk dropped", true, "does not verify",
            [&](const QString& name) {
                LargeFileManifest manifest = manifestOf(name);
                // The two chunks left are whole and in their right places, yet the read must not
                // return a shortened file.
                manifest.chunkUrls.removeLast();
                replaceManifest(name, manifest);
            }},
        {"a chunk cut short", true, "does not verify",
            [&](const QString& name) {
                const QByteArray bytes = runSync(getResource(chunk(name, 0)));
                runSync(createResource(
                    chunk(name, 0), bytes.left(bytes.size() / 2), CreateOptions{ResourceContentType::binary}));
            }},
        {"a chunk missing on the pod", true, "1.bin does not exist",
            [&](const QString& name) { runSync(deleteResource(chunk(name, 1), ResourceContentType::binary)); }},
        {"a plain chunk left out of the manifest", false, "not the file's own",
            [&](const QString& name) {
                LargeFileManifest manifest = manifestOf(name);
                // The list becomes 0.bin, 2.bin, so position 1 holds an address that belongs to
                // position 2.
                manifest.chunkUrls.removeAt(1);
                replaceManifest(name, manifest, false);
            }},
        {"the last plain chunk dropped", false, "its manifest says 4194305",
            [&](const QString& name) {
                LargeFileManifest manifest = manifestOf(name);
                // The addresses left are right for their positions, so the size is what gives it
                // away: two chunks hold 4194304 bytes and the manifest says 4194305.
                manifest.chunkUrls.removeLast();
                replaceManifest(name, manifest, false);
            }},
        {"a chunk outside the file's folder", true, "not the file's own",
            [&](const QString& name) {
                LargeFileManifest manifest = manifestOf(name);
                // No "other.bin" is written in this test. The address must be refused as foreign,
                // not reported as a chunk that does not exist.
                manifest.chunkUrls[1] = chunkDirUrl("other.bin") + "1.bin";
                replaceManifest(name, manifest);
            }},
    };
    // Plain chunks carry no tag: only their addresses tell them apart.
    runSync(writeLargeFile(false, localFile("donor.bin", 4 * kMiB + 1, 11), "donor.bin"));
    // Each address takes the place of chunk 1. The fragment and the query still lead to the right
    // path, so the comparison must cover the whole address. Index 3 is past the end, since the
    // file has only chunks 0 to 2.
    const struct {
        const char* label;
        QString address;
    } addresses[] = {
        {"another plain file's chunk of the same size", chunkDirUrl("donor.bin") + "1.bin"},
        {"a fragment", chunk("plain-moved.bin", 1) + "#x"},
        {"a query", chunk("plain-moved.bin", 1) + "?v=2"},
        {"a later chunk's address", chunk("plain-moved.bin", 3)},
    };
    for (const auto& a : addresses) {
        SCOPED_TRACE(a.label);
        const QString name = QStringLiteral("plain-moved.bin");
        // The name is used again on each pass and a write refuses a taken one. On the first pass
        // there may be nothing to delete, which is only logged.
        runSync(deleteLargeFile(name));
        runSync(writeLargeFile(false, localFile(name, 4 * kMiB + 1), name));
        LargeFileManifest manifest = manifestOf(name);
        manifest.chunkUrls[1] = a.address;
        replaceManifest(name, manifest, false);
        const std::string error = testing::errorOf([&] { runSync(readLargeFileAsBytes(name)); });
        EXPECT_NE(error.find("not the file's own"), std::string::npos) << error;
    }
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new name for each case keeps one case's damage away from the next.
        const QString name = QStringLiteral("damaged-%1.bin").arg(n++);
        runSync(writeLargeFile(c.encrypted, localFile(name, 4 * kMiB + 1), name));
        c.damage(name);
        const std::string error = testing::errorOf([&] { runSync(readLargeFileAsBytes(name)); });
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
}

TEST_F(LargeFiles, AWriteCutOffCanBeDeletedAndWrittenAgain)
{
    const QString name = QStringLiteral("cut.bin");
    const QString local = localFile(name, 6 * kMiB + 3);
    // The relay listens in front of the pod server and passes traffic on to its port.
    CuttingRelay relay{quint16(QUrl(tessary::testing::podServer().baseUrl).port())};
    {
        // Traffic goes through the relay only while this object lives. The checks after the block
        // reach the server directly, although the relay is still set to cut connections.
        ThroughRelay through(relay, _webId);
        int stored = 0;
        const auto cutAfterFirstChunk = [&](qint64, qint64) {
            // The callback runs after each chunk, so a count of 1 means that 0.bin is stored and
            // the rest is still to come.
            if (++stored == 1) {
                // Every later connection is cut, however many requests (the key files' reads among
                // them) are under way at that moment.
                relay.cutNextConnections(1000);
                relay.cutOpenConnections(); // what is in flight is resent on a new connection, which is cut
            }
        };
        EXPECT_THROW(runSync(writeLargeFile(true, local, name, cutAfterFirstChunk)), PodConnectionError);
        // At least two cuts show that a new connection was cut as well as an open one, so a retry
        // did not get round the failure.
        EXPECT_GE(relay.cutConnections(), 2);
    }
    EXPECT_TRUE(exists(chunkDirUrl(name) + "0.bin"));
    // No manifest may exist while chunks are missing, or a reader would take the torn file for a
    // whole one.
    EXPECT_FALSE(exists(manifestUrl(name)));
    EXPECT_THROW(runSync(readLargeFileAsBytes(name)), std::runtime_error);
    // The chunk folder alone is enough to make the name count as taken, so a write never mixes its
    // chunks with those left by another.
    EXPECT_EQ(testing::errorOf([&] { runSync(writeLargeFile(true, local, name)); }), "ERROR: cut.bin already exists.");

    runSync(deleteLargeFile(name));
    EXPECT_FALSE(exists(chunkDirUrl(name), false));
    const LargeFileWritten written = runSync(writeLargeFile(true, local, name));
    // 6 MiB + 3 bytes make three full chunks and one of 3 bytes.
    EXPECT_EQ(written.chunks, 4);
    EXPECT_EQ(runSync(readLargeFileAsBytes(name)), contents(local));
}

// Access rules a crash left empty shut the owner out of a chunk; the name must not stay taken.
TEST_F(LargeFiles, DeletingClearsWhatACrashLeftAndTheKey)
{
    const QString name = QStringLiteral("stuck.bin");
    const QString local = localFile(name, 4 * kMiB + 1);
    runSync(writeLargeFile(true, local, name));
    // The file's key is filed under its manifest's address. The same query after the delete must
    // find nothing.
    EXPECT_TRUE(runSync(KeyManager::holdsIndividualKey(manifestUrl(name))));
    // Two of the three chunks are locked. The delete has to get past both, not just the first one
    // it meets.
    for (const QString& url : {chunkDirUrl(name) + "0.bin.acl", chunkDirUrl(name) + "1.bin.acl"})
        runSync(createResource(url, QString()));
    // Confirms the starting point: without a real lock-out the delete below would prove nothing.
    EXPECT_EQ(runSync(checkResourceStatus(chunkDirUrl(name) + "0.bin", true)), ResourceStatus::forbidden)
        << "the empty rules do lock the owner out";

    runSync(deleteLargeFile(name));
    EXPECT_FALSE(exists(manifestUrl(name)));
    EXPECT_FALSE(exists(chunkDirUrl(name), false));
    EXPECT_FALSE(runSync(KeyManager::holdsIndividualKey(manifestUrl(name))));

    // A plain file under the same name is read as plain, not refused for a key it never had.
    const QString plain = localFile("plain", 3000, 5);
    // This write also shows that the delete freed the name.
    runSync(writeLargeFile(false, plain, name));
    EXPECT_EQ(runSync(readLargeFileAsBytes(name)), contents(plain));
}

// A delete that stops before the chunk folder is gone leaves the folder its own access rules, and
// the next delete finishes the job. Here the folder's DELETE never reaches the server.
TEST_F(LargeFiles, ADeleteCutShortLeavesTheChunkFolderItsRules)
{
    const QString name = QStringLiteral("halfgone.bin");
    const QString local = localFile(name, 2 * kMiB + 5);
    runSync(writeLargeFile(true, local, name));
    const QString folder = chunkDirUrl(name);
    const QString rules = getResAclFile(folder);
    // Kept from before the delete, to compare byte for byte with what is left after it stops.
    const QByteArray storedRules = runSync(getResource(rules));
    CuttingRelay relay{quint16(QUrl(tessary::testing::podServer().baseUrl).port())};
    // Shortened so that the held DELETE runs out of time well before the relay lets it go after a
    // minute.
    platform::preferences()->setInt(QString::fromLatin1(kPodTransferTimeoutKey), 2);
    {
        ThroughRelay through(relay, _webId);
        // The trailing space ends the path in the request line, so only the folder's own DELETE is
        // held. Those for the chunks inside, such as 0.bin, have more path after the slash and go
        // through.
        relay.delayRequests("DELETE " + QUrl(folder).path().toUtf8() + " ", std::chrono::minutes(1));
        EXPECT_THROW(runSync(deleteLargeFile(name)), PodTimeoutError);
        EXPECT_EQ(relay.delayedRequests(), 1);
    }
    // Restores the usual timeout, which the large transfers below and later tests rely on.
    platform::preferences()->remove(QString::fromLatin1(kPodTransferTimeoutKey));
    EXPECT_FALSE(exists(manifestUrl(name)));
    EXPECT_FALSE(exists(folder + "0.bin"));
    // Chunks and manifest are gone but the folder stands. Its rules must outlive its contents, or
    // it would fall back to those of the folder above.
    ASSERT_TRUE(exists(folder, false));
    ASSERT_TRUE(exists(rules)) << "the folder without rules of its own";
    EXPECT_EQ(runSync(getResource(rules)), storedRules);

    // Works from the folder alone, since the manifest went with the first delete.
    runSync(deleteLargeFile(name));
    EXPECT_FALSE(exists(folder, false));
    runSync(writeLargeFile(true, local, name));
    EXPECT_EQ(runSync(readLargeFileAsBytes(name)), contents(local));
}

// A replacement keeps a whole copy at every step; one cut short is read from its stand-in and
// finished by the next replacement.
TEST_F(LargeFiles, ReplacingKeepsAWholeCopyThroughout)
{
    const QString name = QStringLiteral("kept.bin");
    const QString before = localFile("before", 2 * kMiB + 9, 1);
    const QString after = localFile("after", 3 * kMiB + 1, 2);
    // Both versions take two chunks but differ in size and seed, so a mix of the two could not
    // pass for either.
    runSync(writeLargeFile(true, before, name));
    runSync(replaceLargeFile(true, after, name));
    EXPECT_EQ(runSync(readLargeFileAsBytes(name)), contents(after));
    const QString standIn = largeFileStandIn(name);
    EXPECT_FALSE(exists(manifestUrl(standIn)));
    EXPECT_FALSE(exists(chunkDirUrl(standIn), false));

    // Cut between writing the stand-in and writing the file again: the file's place is empty.
    runSync(deleteLargeFile(name));
    runSync(writeLargeFile(true, before, standIn));
    EXPECT_EQ(runSync(readLargeFileAsBytes(name)), contents(before)) << "read from the stand-in";
    runSync(replaceLargeFile(true, after, name));
    EXPECT_EQ(runSync(readLargeFileAsBytes(name)), contents(after));
    EXPECT_FALSE(exists(chunkDirUrl(standIn), false));

    // A torn stand-in beside a whole file is cleared and the replacement done.
    runSync(createDir(chunkDirUrl(standIn)));
    // Also changes the file from encrypted to plain, so the old key must not get in the way of the
    // read.
    runSync(replaceLargeFile(false, before, name));
    EXPECT_EQ(runSync(readLargeFileAsBytes(name)), contents(before));
    EXPECT_FALSE(exists(chunkDirUrl(standIn), false));
    runSync(deleteLargeFile(name));
    EXPECT_THROW(runSync(readLargeFileAsBytes(name)), std::runtime_error);
}

TEST_F(LargeFiles, VersionOneFilesAreStillRead)
{
    // As older writers stored them: every chunk in counter mode under the base IV, no version.
    const QString name = QStringLiteral("old.bin");
    const QByteArray first(3000, 'a');
    const QByteArray second = QByteArray("the rest of an old file");
    // The version is left unset, which is what marks the older format.
    LargeFileManifest manifest;
    manifest.key = genRandIndividualKey();
    manifest.baseIv = genRandIV();
    manifest.dataSize = first.size() + second.size();
    const QString dir = chunkDirUrl(name);
    runSync(createDir(dir));
    // Both parts are encrypted from the same base IV, so the counter starts again with each chunk.
    // The first holds only 3000 bytes, so a reader cannot count on full 2 MiB chunks here.
    for (const QByteArray& part : {first, second}) {
        // The list's length before the append is the next index, giving 0.bin and then 1.bin.
        const QString url = dir + QString::number(manifest.chunkUrls.size()) + ".bin";
        runSync(createResource(
            url, crypto::ctrEncrypt(part, manifest.baseIv, *manifest.key), CreateOptions{ResourceContentType::binary}));
        manifest.chunkUrls.append(url);
    }
    QString turtle = largeFileManifestTurtle(manifestUrl(name), dir, manifest);
    runSync(writePod(name + ".ttl", turtle));
    // Makes sure that the stored manifest really has no version; otherwise the read would not
    // exercise the old format.
    ASSERT_FALSE(manifestOf(name).encryptionVersion.has_value());
    EXPECT_EQ(runSync(readLargeFileAsBytes(name)), first + second);
}

} // namespace
} // namespace tessary::pod
