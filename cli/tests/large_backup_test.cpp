// tessary-cli's large-file and backup commands against the real pod server, logged in as uma
// inside this test's keyring session.
#include "cli/tests/cli_runner.h"
#include "pod/tests/pod_test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace {

const QByteArray kKey = "uma's security key";

// The marker text makes a file that can't be opened differ from the expected bytes, where an empty
// result could pass for an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST(LargeFilesAndBackupCli, StoreReadRemoveBackUpAndRestore)
{
    tessary::pod::testing::loginOnce(QStringLiteral("uma"));
    const CliResult init = runCli({"pod", "init"}, kKey + "\n");
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();

    QTemporaryDir dir;
    const QString local = dir.filePath("big.bin");
    QByteArray bytes(2 * 1024 * 1024 + 1, 'q');
    bytes[12345] = '\0';
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const CliResult put = runCli({"pod", "put-large", local, "big.bin"});
    ASSERT_EQ(put.exitCode, 0) << put.err.toStdString();
    EXPECT_EQ(put.out, QByteArray("Stored big.bin (2097153 bytes in 2 chunks).\n"));
    EXPECT_TRUE(put.err.contains("2097153 of 2097153 bytes stored\n")) << put.err.toStdString();
    EXPECT_EQ(runCli({"pod", "put-large", local, "small.bin", "--plain"}).exitCode, 0);

    const CliResult again = runCli({"pod", "put-large", local, "big.bin"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.endsWith("error: ERROR: big.bin already exists.\n")) << again.err.toStdString();

    const QString out = dir.filePath("out.bin");
    EXPECT_EQ(runCli({"pod", "get-large", "big.bin", out}).exitCode, 0);
    EXPECT_EQ(fileBytes(out), bytes);
    EXPECT_EQ(QFile::permissions(out),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const CliResult toStdout = runCli({"pod", "get-large", "small.bin"});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err.toStdString();
    EXPECT_EQ(toStdout.out, bytes);

    const QString backup = dir.filePath("pod.solidbak");
    const CliResult exported = runCli({"backup", "export", backup}, kKey + "\n");
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(QFile::permissions(backup), QFile::permissions(out)) << "owner-only as well";
    EXPECT_EQ(exported.out, "Backed up 2 files to \"" + backup.toUtf8() + "\".\n");
    const CliResult inspected = runCli({"backup", "inspect", backup});
    ASSERT_EQ(inspected.exitCode, 0) << inspected.err.toStdString();
    const QJsonObject header = QJsonDocument::fromJson(inspected.out).object();
    EXPECT_EQ(header.value("appId").toString(), "tessary");
    EXPECT_EQ(header.value("fileCount").toInt(), 2);
    EXPECT_EQ(header.value("magic").toString(), "veltrix-backup");
    EXPECT_FALSE(header.contains("payload"));

    EXPECT_EQ(runCli({"pod", "rm-large", "big.bin"}).exitCode, 0);
    const CliResult gone = runCli({"pod", "get-large", "big.bin"});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.err.endsWith("error: Failed to get the requested file \"big.bin\n")) << gone.err.toStdString();

    const CliResult wrong = runCli({"backup", "import", backup}, "not the key\n" + kKey + "\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.endsWith("error: The original security key does not match this backup.\n"))
        << wrong.err.toStdString();
    const QString notGzip = dir.filePath("not.solidbak");
    {
        QFile file(notGzip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text");
    }
    const CliResult invalid = runCli({"backup", "import", notGzip}, kKey + "\n" + kKey + "\n");
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_TRUE(invalid.err.contains("error: The selected file is not a valid veltrix backup (gzip: "))
        << invalid.err.toStdString();

    const CliResult restored = runCli({"backup", "import", backup}, kKey + "\n" + kKey + "\n");
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(restored.out, QByteArray("Restored 2 files.\n"));
    EXPECT_EQ(runCli({"pod", "get-large", "big.bin"}).out, bytes);

    for (const CliResult& r : {init, put, exported, wrong, restored}) {
        EXPECT_FALSE(r.out.contains(kKey));
        EXPECT_FALSE(r.err.contains(kKey));
    }
}

} // namespace
