// The pod server killed in the middle of an import and started again on the same data folder: the
// login outlives the outage, a torn document is neither exported nor imported over, and the last
// good copy kept on this computer mends it. A pod server of this test's own, logged in as alice.
#include "app/models/portfolio_json.h"
#include "cli/tests/own_server_test.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace tessary {
namespace {

const QByteArray kKey = "alice's crash test key";

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSet<QString> exportedIds(const CliResult& exported)
{
    QSet<QString> ids;
    for (const Account& account :
        decodePortfolio(std::string_view(exported.out.constData(), size_t(exported.out.size()))))
        ids.insert(account.id());
    return ids;
}

class ServerCrash : public OwnServerTest {
protected:
    static void SetUpTestSuite() { startLoggedIn(kKey); }

    // The accounts document as the server's file store holds it.
    static QString storedFile()
    {
        QDirIterator it(
            server->dataFolder(), {QStringLiteral("accounts.ttl")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    QString writeManyAccounts(int count)
    {
        QByteArray json = "[";
        for (int i = 0; i < count; ++i)
            json += QStringLiteral(
                "%1{\"id\":\"bulk-%2\",\"name\":\"Bulk %2\",\"type\":\"savings\",\"currency\":\"AUD\",\"events\":[]}")
                        .arg(i ? "," : "")
                        .arg(i)
                        .toUtf8();
        json += "]\n";
        const QString path = _dir.filePath(QStringLiteral("many.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        return path;
    }

    QTemporaryDir _dir;
};

TEST_F(ServerCrash, AKillDuringAnImportLosesNothing)
{
    const QString fixture = testdataPath(QStringLiteral("every_entry_kind.json"));
    ASSERT_EQ(runCli({"accounts", "import", fixture}).exitCode, 0);
    const QSet<QString> first = exportedIds(runCli({"accounts", "export"}));
    ASSERT_EQ(first.size(), 3);
    const QString stored = storedFile();
    ASSERT_FALSE(stored.isEmpty());

    // The kill comes the moment the store starts to change the document (or when the import ends).
    const QDateTime before = QFileInfo(stored).lastModified();
    const qint64 sizeBefore = QFileInfo(stored).size();
    QProcess import;
    import.start(QStringLiteral(TESSARY_CLI_PATH), {"accounts", "import", writeManyAccounts(20000)});
    ASSERT_TRUE(import.waitForStarted());
    for (QFileInfo info(stored); import.state() != QProcess::NotRunning; info.refresh()) {
        if (info.lastModified() != before || info.size() != sizeBefore)
            break;
        QThread::msleep(2);
    }
    server->kill();
    ASSERT_TRUE(import.waitForFinished(120000));
    const bool importEnded = import.exitStatus() == QProcess::NormalExit && import.exitCode() == 0;
    if (!importEnded) {
        EXPECT_TRUE(import.readAllStandardError().startsWith("error: "));
    }

    // Down: a clear error, and the login is kept for when the server is back.
    const CliResult down = runCli({"accounts", "export"});
    EXPECT_EQ(down.exitCode, 1);
    EXPECT_TRUE(down.err.contains("Cannot reach the pod server at ")) << down.err.toStdString();

    // The file store does not write atomically: a kill in mid-write leaves the document torn, as
    // it is made here whatever moment the kill hit.
    const QByteArray whole = readAll(stored);
    {
        QFile torn(stored);
        ASSERT_TRUE(torn.open(QIODevice::WriteOnly | QIODevice::Truncate));
        torn.write(whole.left(whole.size() / 2));
    }
    server->start();
    const CliResult status = runCli({"status"});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.startsWith("{\"loggedIn\":true")) << status.out.toStdString();

    const CliResult exported = runCli({"accounts", "export"});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_TRUE(exported.out.isEmpty());
    const CliResult refused = runCli({"accounts", "import", testdataPath(QStringLiteral("unordered.json"))});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(readAll(stored), whole.left(whole.size() / 2));

    const CliResult recovered = runCli({"accounts", "recover", "--yes"});
    EXPECT_EQ(recovered.exitCode, 0) << recovered.out.toStdString() << recovered.err.toStdString();
    const QSet<QString> after = exportedIds(runCli({"accounts", "export"}));
    EXPECT_TRUE(after.contains(first));
    if (importEnded) {
        EXPECT_EQ(after.size(), 3 + 20000);
    }

    const CliResult next = runCli({"accounts", "import", testdataPath(QStringLiteral("unordered.json"))});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    const QSet<QString> last = exportedIds(runCli({"accounts", "export"}));
    EXPECT_TRUE(last.contains(after));
    EXPECT_GT(last.size(), after.size());
}

} // namespace
} // namespace tessary
