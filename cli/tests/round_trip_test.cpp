// The command-line round trip on each other kind of pod server the harness runs, named by
// TESSARY_ROUND_TRIP_SERVER: "nss" (Node Solid Server over HTTPS, logged in through the CLI as a
// user would), "rootpod" or "acp" (Community Solid Server with the pod at the root, or with access
// control policies). Each kind's server is shared by the whole run; this test keeps to the app's
// own folder of the one account it uses there.
#include "auth/utils/tls_trust.h"
#include "cli/tests/cli_runner.h"
#include "pod/tests/pod_test_support.h"
#include "testing/login_agent/login_agent.h"
#include "testing/nss-server/nss_server_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace {

QString serverKind()
{
    return qEnvironmentVariable("TESSARY_ROUND_TRIP_SERVER");
}

// Node Solid Server's one pod is shared with the desktop end-to-end test: both use its account's key.
QByteArray securityKey()
{
    if (serverKind() == "nss")
        return tessary::testing::nssServer().account("alice").securityKey.toUtf8();
    return "the round trip's security key";
}

// Through `tessary-cli login`, the login agent as the browser; the CLI keeps the login in the keyring.
void loginToNss()
{
    const auto& server = tessary::testing::nssServer();
    const auto& alice = server.account("alice");
    qputenv("TESSARY_CA_FILE", server.caFile.toLocal8Bit());
    qputenv("TESSARY_OIDC_CLIENT_ID", "https://app.example/client-id.jsonld"); // refused there: the app registers
    ASSERT_EQ(tessary::auth::trustExtraCaCertificates(), 1);
    QProcess login;
    login.start(TESSARY_CLI_PATH, {"login", "--server", alice.webId, "--no-browser"});
    ASSERT_TRUE(login.waitForStarted());
    QByteArray firstLine;
    while (!firstLine.contains('\n') && login.waitForReadyRead(30000))
        firstLine += login.readAllStandardOutput();
    const QUrl authorization(QString::fromUtf8(firstLine.left(firstLine.indexOf('\n'))));
    tessary::testing::LoginAgent::Options options{alice.email, alice.password, {}, true};
    options.username = alice.username;
    tessary::testing::LoginAgent agent(options);
    QString agentError;
    QCoro::waitFor([](tessary::testing::LoginAgent& a, QUrl u, QString& e) -> QCoro::Task<void> {
        try {
            co_await a.completeLogin(u);
        } catch (const std::exception& ex) {
            e = QString::fromUtf8(ex.what());
        }
    }(agent, authorization, agentError));
    EXPECT_EQ(agentError, "");
    ASSERT_TRUE(login.waitForFinished(60000));
    ASSERT_EQ(login.exitCode(), 0) << login.readAllStandardError().constData();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class RoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString kind = serverKind();
        if (kind == "nss")
            loginToNss();
        else if (kind == "rootpod")
            tessary::pod::testing::loginOnce(QStringLiteral("root"));
        else if (kind == "acp")
            tessary::pod::testing::loginOnce(QStringLiteral("nora"));
        else
            FAIL() << "TESSARY_ROUND_TRIP_SERVER names no server kind: " << kind.toStdString();
        const CliResult init = runCli({"pod", "init"}, securityKey() + "\n");
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }

    void SetUp() override
    {
        if (HasFatalFailure())
            GTEST_SKIP();
    }

    // A backup file of `count` empty savings accounts with ids "<prefix>-<n>".
    QString accountsFile(const QString& prefix, int count)
    {
        QJsonArray accounts;
        for (int i = 0; i < count; ++i)
            accounts.append(QJsonObject{{"id", QStringLiteral("%1-%2").arg(prefix).arg(i)},
                {"name", QStringLiteral("%1 %2").arg(prefix).arg(i)}, {"type", "savings"}, {"currency", "AUD"},
                {"events", QJsonArray()}});
        const QString path = _dir.filePath(prefix + ".json");
        writeFile(path, QJsonDocument(accounts).toJson());
        return path;
    }

    // The ids of the stored accounts, sorted and joined.
    static std::string storedIds()
    {
        const CliResult exported = runCli({"accounts", "export"});
        EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        QStringList ids;
        for (const QJsonValue& account : QJsonDocument::fromJson(exported.out).array())
            ids.append(account.toObject().value("id").toString());
        ids.sort();
        return ids.join(QLatin1Char(' ')).toStdString();
    }

    QTemporaryDir _dir;
};

TEST_F(RoundTrip, WriteOverwriteListAndDelete)
{
    const QByteArray notes = "<#n> <#text> \"Grüße\".\n";
    ASSERT_EQ(runCli({"pod", "write", "notes.ttl"}, notes).exitCode, 0);
    EXPECT_EQ(runCli({"pod", "read", "notes.ttl"}).out, notes);
    ASSERT_EQ(runCli({"pod", "write", "plain.ttl", "--plain"}, "<#p> <#q> \"r\".").exitCode, 0);
    EXPECT_EQ(runCli({"pod", "write", "plain.ttl", "--plain"}, "x").exitCode, 1) << "no overwrite unless asked";
    const CliResult overwritten = runCli({"pod", "write", "plain.ttl", "--plain", "--overwrite"}, "<#p> <#q> \"s\".");
    EXPECT_EQ(overwritten.exitCode, 0) << overwritten.err.toStdString();
    EXPECT_EQ(runCli({"pod", "read", "plain.ttl"}).out, QByteArray("<#p> <#q> \"s\"."));

    const CliResult listed = runCli({"pod", "ls"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    QSet<QString> files;
    for (const QJsonValue& file : QJsonDocument::fromJson(listed.out).object().value("files").toArray())
        files.insert(file.toString());
    EXPECT_TRUE(files.contains("notes.ttl") && files.contains("plain.ttl")) << listed.out.toStdString();

    const CliResult removed = runCli({"pod", "rm", "plain.ttl"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_EQ(runCli({"pod", "status", "plain.ttl"}).out, "notExist\n");
}

TEST_F(RoundTrip, LargeFilesThroughABackupAndBack)
{
    QByteArray bytes(1024 * 1024 + 1, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString local = _dir.filePath("big.bin");
    writeFile(local, bytes);
    const CliResult put = runCli({"pod", "put-large", local, "big.bin"});
    ASSERT_EQ(put.exitCode, 0) << put.err.toStdString();
    const QString out = _dir.filePath("out.bin");
    ASSERT_EQ(runCli({"pod", "get-large", "big.bin", out}).exitCode, 0);
    EXPECT_EQ(fileBytes(out), bytes);

    const QString backup = _dir.filePath("pod.solidbak");
    const CliResult exported = runCli({"backup", "export", backup}, securityKey() + "\n");
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_FALSE(exported.out.startsWith("Backed up 0 files")) << exported.out.toStdString();

    const CliResult removed = runCli({"pod", "rm-large", "big.bin"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_EQ(runCli({"pod", "get-large", "big.bin"}).exitCode, 1);

    const CliResult restored = runCli({"backup", "import", backup}, securityKey() + "\n" + securityKey() + "\n");
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(runCli({"pod", "get-large", "big.bin"}).out, bytes);
}

TEST_F(RoundTrip, ProfileSetTwiceThenPublic)
{
    const QString picture = _dir.filePath("me.png");
    // The smallest PNG: one transparent pixel.
    writeFile(picture,
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6k"
                               "gAAAABJRU5ErkJggg=="));
    for (const char* name : {"Wren", "Wren Ng"}) {
        const CliResult set = runCli({"profile", "set", "--name", name, "--picture", picture, "--private"});
        ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    }
    EXPECT_EQ(runCli({"profile", "show"}).out,
        QByteArray("{\"name\": \"Wren Ng\", \"public\": false, \"hasPicture\": true}\n"));
    const CliResult toPublic = runCli({"profile", "set", "--name", "Wren", "--public"});
    ASSERT_EQ(toPublic.exitCode, 0) << toPublic.err.toStdString();
    EXPECT_EQ(
        runCli({"profile", "show"}).out, QByteArray("{\"name\": \"Wren\", \"public\": true, \"hasPicture\": true}\n"));
}

// Six processes change the one accounts document at once, as six machines of one user would, the
// first of them creating it; an export reads back what they stored.
TEST_F(RoundTrip, SixImportsAtOnceIntoNoDocumentKeepEveryAccount)
{
    ASSERT_EQ(runCli({"pod", "status", "accounts.ttl"}).out, "notExist\n");
    QStringList expected;
    QList<QStringList> runs;
    for (int p = 0; p < 6; ++p) {
        const QString prefix = QStringLiteral("file%1").arg(p);
        runs.append({"accounts", "import", accountsFile(prefix, 3)});
        for (int i = 0; i < 3; ++i)
            expected.append(QStringLiteral("%1-%2").arg(prefix).arg(i));
    }
    const QList<CliResult> together = runCliTogether(runs);
    for (int p = 0; p < together.size(); ++p) {
        CliResult r = together.at(p);
        // A writer that lost every one of its attempts to the others says so and stores nothing;
        // asked again, as the message asks, it goes through. Whatever happens, nothing is lost.
        if (r.exitCode == 1 && r.err.contains("The file kept changing while it was being updated; please try again."))
            r = runCli(runs.at(p));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QByteArray("Imported 3 new accounts (0 skipped as duplicates).\n"));
    }
    expected.sort();
    EXPECT_EQ(storedIds(), expected.join(QLatin1Char(' ')).toStdString());

    const QString exported = _dir.filePath("exported.json");
    ASSERT_EQ(runCli({"accounts", "export", exported}).exitCode, 0);
    const CliResult again = runCli({"accounts", "import", exported});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QByteArray("Imported 0 new accounts (18 skipped as duplicates).\n"));
}

// A document too large for one update body of Node Solid Server (100 kB) is still only written
// over the copy read: three imports at once on top of it keep all three.
TEST_F(RoundTrip, ImportsAtOnceIntoADocumentAbove100kBKeepEveryAccount)
{
    const CliResult large = runCli({"accounts", "import", accountsFile("large", 1200)});
    ASSERT_EQ(large.exitCode, 0) << large.err.toStdString();
    ASSERT_GT(runCli({"pod", "read", "accounts.ttl"}).out.size(), 100 * 1000);
    QList<QStringList> runs;
    for (int p = 0; p < 3; ++p)
        runs.append({"accounts", "import", accountsFile(QStringLiteral("onto%1").arg(p), 2)});
    for (const CliResult& r : runCliTogether(runs)) {
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QByteArray("Imported 2 new accounts (0 skipped as duplicates).\n"));
    }
    const std::string ids = storedIds();
    for (const char* id : {"large-0", "large-1199", "onto0-0", "onto0-1", "onto1-0", "onto1-1", "onto2-0", "onto2-1"})
        EXPECT_NE(ids.find(id), std::string::npos) << id;
}

// Each new encrypted file adds its key to the one key file: six at once keep all six keys.
TEST_F(RoundTrip, SixNewEncryptedFilesAtOnceEachKeepTheirKey)
{
    QList<QStringList> runs;
    for (int p = 0; p < 6; ++p) {
        const QString name = QStringLiteral("at-once-%1.txt").arg(p);
        writeFile(_dir.filePath(name), name.toUtf8());
        runs.append({"pod", "put-large", _dir.filePath(name), name});
    }
    for (const CliResult& r : runCliTogether(runs))
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (int p = 0; p < 6; ++p) {
        const QString name = QStringLiteral("at-once-%1.txt").arg(p);
        const CliResult read = runCli({"pod", "get-large", name});
        EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
        EXPECT_EQ(read.out, name.toUtf8());
    }
}

// The last good copy kept on this computer goes back over a damaged document, and only over the
// document seen when it was offered: one mended before the answer comes is left as it is.
TEST_F(RoundTrip, TheKeptCopyGoesBackOnlyOverTheDocumentItWasOfferedFor)
{
    const CliResult imported = runCli({"accounts", "import", accountsFile("kept", 2)});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const std::string kept = storedIds();
    const auto write = [](const QStringList& how, const QByteArray& turtle) {
        const CliResult written = runCli(QStringList{"pod", "write", "accounts.ttl", "--overwrite"} + how, turtle);
        ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    };
    write({"--plain"}, "<#torn> <#at> \"1\".");

    QProcess recover;
    recover.start(TESSARY_CLI_PATH, {"accounts", "recover"});
    ASSERT_TRUE(recover.waitForStarted());
    QByteArray asked;
    while (!asked.endsWith("[y/N] ") && recover.waitForReadyRead(60000))
        asked += recover.readAllStandardOutput();
    ASSERT_TRUE(asked.endsWith("[y/N] ")) << asked.toStdString() << recover.readAllStandardError().toStdString();
    const QByteArray mended = "<#mended> <#at> \"2\".";
    write({}, mended);
    recover.write("y\n");
    recover.closeWriteChannel();
    ASSERT_TRUE(recover.waitForFinished(60000));
    EXPECT_EQ(recover.exitCode(), 1);
    EXPECT_TRUE(recover.readAllStandardError().contains(
        "the accounts document in your Pod changed meanwhile; nothing was put back"));
    EXPECT_EQ(runCli({"pod", "read", "accounts.ttl"}).out, mended);

    write({"--plain"}, "<#torn> <#at> \"3\".");
    const CliResult recovered = runCli({"accounts", "recover", "--yes"});
    EXPECT_EQ(recovered.exitCode, 0) << recovered.err.toStdString();
    EXPECT_EQ(storedIds(), kept);
}

} // namespace
