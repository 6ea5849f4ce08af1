// Large files under a pod server killed at chosen moments and started again on the same data
// folder: a name is never left taken, and a backup import cut short never loses the file. A pod
// server of this test's own, logged in as alice.
#include "cli/tests/own_server_test.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace tessary::cli::testing;

namespace tessary {
namespace {

const QByteArray kKey = "alice's large-file fault key";

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

int modeOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

class LargeFileFaults : public OwnServerTest {
protected:
    static void SetUpTestSuite() { startLoggedIn(kKey); }

    QString localFile(const QString& name, qint64 size, quint32 seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator random(seed);
        for (char& byte : bytes)
            byte = char(random.generate());
        const QString path = _dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The app's data folder in the server's file store.
    static QString storedDataFolder()
    {
        QDirIterator it(server->dataFolder(), {QStringLiteral("data")}, QDir::Dirs, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString found = it.next();
            if (QFileInfo(found).dir().dirName() == QLatin1String("tessary"))
                return found;
        }
        return {};
    }

    // Runs tessary-cli and kills the server the moment `due` holds in the file store (or when
    // the command ends first); the server is started again before this returns.
    static CliResult runKilledWhen(const QStringList& args, const QByteArray& input, const std::function<bool()>& due)
    {
        QProcess cli;
        cli.start(QStringLiteral(TESSARY_CLI_PATH), args);
        EXPECT_TRUE(cli.waitForStarted());
        cli.write(input);
        // Nothing runs the event loop below: the keys reach the command before the polling starts.
        while (cli.bytesToWrite() > 0 && cli.waitForBytesWritten(10000)) { }
        cli.closeWriteChannel();
        while (cli.state() != QProcess::NotRunning && !due())
            QThread::msleep(1);
        const bool hit = cli.state() != QProcess::NotRunning;
        server->kill();
        EXPECT_TRUE(cli.waitForFinished(120000));
        server->start();
        EXPECT_TRUE(hit) << "the command ended before the chosen moment";
        CliResult result;
        result.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        result.out = cli.readAllStandardOutput();
        result.err = cli.readAllStandardError();
        return result;
    }

    QTemporaryDir _dir;
};

// The file store writes in place: a kill leaves a chunk's access rules empty or cut off, which
// shuts the owner out of that chunk. rm-large still clears the name.
TEST_F(LargeFileFaults, AStoreKilledMidwayLeavesNoNameTaken)
{
    const QString local = localFile("big.bin", 9 * 1024 * 1024 + 5, 1);
    const CliResult cut = runKilledWhen({"pod", "put-large", local, "big.bin"}, {},
        [] { return QFileInfo::exists(storedDataFolder() + "/.big.bin.chunks/2.bin.acl"); });
    EXPECT_EQ(cut.exitCode, 1);
    QStringList acls;
    for (QDirIterator it(storedDataFolder() + "/.big.bin.chunks", QDir::Files | QDir::Hidden); it.hasNext();) {
        const QString file = it.next();
        if (QFileInfo(file).fileName().contains(QLatin1String(".bin.acl")))
            acls.append(file);
    }
    ASSERT_GE(acls.size(), 2) << "chunk access documents in the store";
    acls.sort();
    {
        QFile empty(acls[0]);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QFile torn(acls[1]);
        const QByteArray whole = readAll(acls[1]);
        ASSERT_TRUE(torn.open(QIODevice::WriteOnly | QIODevice::Truncate));
        torn.write(whole.left(whole.size() / 3));
    }
    const CliResult taken = runCli({"pod", "put-large", local, "big.bin"});
    EXPECT_TRUE(taken.err.endsWith("error: ERROR: big.bin already exists.\n")) << taken.err.toStdString();

    const CliResult removed = runCli({"pod", "rm-large", "big.bin"});
    ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    const CliResult put = runCli({"pod", "put-large", local, "big.bin"});
    ASSERT_EQ(put.exitCode, 0) << put.err.toStdString();
    const QString out = _dir.filePath("out/big.bin");
    const CliResult got = runCli({"pod", "get-large", "big.bin", out});
    ASSERT_EQ(got.exitCode, 0) << got.err.toStdString();
    EXPECT_TRUE(readAll(out) == readAll(local));
    EXPECT_EQ(modeOf(out), 0600);
    EXPECT_EQ(modeOf(_dir.filePath("out")), 0700);
}

// The pod holds a newer copy of a large file than the backup; the import is cut at each step of
// replacing it. Afterwards the file reads whole, old or new, and the next import finishes the job.
TEST_F(LargeFileFaults, AnImportKilledMidwayNeverLosesTheLargeFile)
{
    const QString backed = localFile("backed.bin", 5 * 1024 * 1024 + 3, 2);
    const QString newer = localFile("newer.bin", 4 * 1024 * 1024 + 7, 3);
    ASSERT_EQ(runCli({"pod", "put-large", backed, "photo.bin"}).exitCode, 0);
    const QString backup = _dir.filePath("pod.solidbak");
    const CliResult exported = runCli({"backup", "export", backup}, kKey + "\n");
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(modeOf(backup), 0600);

    const QString data = storedDataFolder();
    const QString standInChunks = data + "/..photo.bin.replacing.chunks";
    const QString chunks = data + "/.photo.bin.chunks";
    const char* const moments[]
        = {"the stand-in being written", "the old copy being removed", "the file being written again"};
    for (int moment = 0; moment < 3; ++moment) {
        SCOPED_TRACE(moments[moment]);
        ASSERT_EQ(runCli({"pod", "rm-large", "photo.bin"}).exitCode, 0);
        ASSERT_EQ(runCli({"pod", "put-large", newer, "photo.bin"}).exitCode, 0);
        bool oldChunkGone = false;
        const auto due = [&] {
            const bool standIn = QFileInfo::exists(standInChunks + "/1.bin");
            const bool oldChunk = QFileInfo::exists(chunks + "/1.bin");
            oldChunkGone = oldChunkGone || (standIn && !oldChunk);
            switch (moment) {
            case 0:
                return standIn;
            case 1:
                return oldChunkGone;
            default:
                return oldChunkGone && oldChunk;
            }
        };
        const CliResult cut = runKilledWhen({"backup", "import", backup}, kKey + "\n" + kKey + "\n", due);
        EXPECT_EQ(cut.exitCode, 1) << cut.out.toStdString();

        const QString out = _dir.filePath("read.bin");
        const CliResult read = runCli({"pod", "get-large", "photo.bin", out});
        ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
        const QByteArray bytes = readAll(out);
        EXPECT_TRUE(bytes == readAll(moment == 0 ? newer : backed)) << "a whole copy: the old one, then the new";

        const CliResult again = runCli({"backup", "import", backup}, kKey + "\n" + kKey + "\n");
        ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_TRUE(runCli({"pod", "get-large", "photo.bin"}).out == readAll(backed));
        EXPECT_FALSE(QFileInfo::exists(standInChunks)) << "nothing of the stand-in left";
    }
}

} // namespace
} // namespace tessary
