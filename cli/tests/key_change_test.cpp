// A security-key change interrupted at each of its writes (the CLI killed, or the pod server
// killed) leaves a pod that exactly one of the two keys opens whole once the next run has settled
// the change; and two first setups at once leave one key, the other setup told so. A pod server of
// this test's own.
#include "cli/tests/cli_runner.h"
#include "pod/tests/pod_test_support.h"
#include "testing/pod-server/own_pod_server.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tessary::cli::testing;

namespace tessary {
namespace {

const QStringList kNames{QStringLiteral("a.ttl"), QStringLiteral("b.ttl"), QStringLiteral("c.ttl")};

QByteArray contentOf(const QString& name)
{
    return "<#it> <#name> \"" + name.toUtf8() + "\".";
}

class KeyChange : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<testing::OwnPodServer>();
        webId = pod::testing::loginOnce(QStringLiteral("alice"));
    }
    static void TearDownTestSuite() { server.reset(); }

    // The file the server keeps for a resource of the app's encryption folder (empty when none).
    static QString storedKeyFile(const QString& name)
    {
        QDirIterator it(server->dataFolder(), {name}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/tessary/encryption/")))
                return path;
        }
        return {};
    }

    // Whether `key` verifies and every resource reads back as written.
    static bool opensEverything(const QString& key)
    {
        if (runCli({"key", "check"}, key.toUtf8() + "\n").exitCode != 0)
            return false;
        for (const QString& name : kNames) {
            const CliResult read = runCli({"pod", "read", name});
            EXPECT_EQ(read.exitCode, 0) << name.toStdString() << ": " << read.err.toStdString();
            EXPECT_EQ(read.out, contentOf(name)) << name.toStdString();
        }
        return true;
    }

    // The pod set up (unless a test did) with the resources that must survive every change.
    static void ensureSetUp()
    {
        if (currentKey.isEmpty()) {
            currentKey = QStringLiteral("alice's first key");
            pod::testing::registerSecret(currentKey);
            ASSERT_EQ(runCli({"pod", "init"}, currentKey.toUtf8() + "\n").exitCode, 0);
        }
        for (const QString& name : kNames)
            ASSERT_EQ(runCli({"pod", "write", name, "--overwrite"}, contentOf(name)).exitCode, 0);
    }

    static inline std::unique_ptr<testing::OwnPodServer> server;
    static inline QString webId;
    // The security key in force, carried from test to test.
    static inline QString currentKey;
};

// A signature of a stored file that changes with every write.
QString stamp(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toString(Qt::ISODateWithMs) + QString::number(info.size()) : QString();
}

TEST_F(KeyChange, OfTwoFirstSetupsAtOnceOneWinsAndTheOtherIsAskedForItsKey)
{
    ASSERT_TRUE(currentKey.isEmpty()) << "runs on a pod not set up yet";
    const QStringList keys{QStringLiteral("alice's setup key one"), QStringLiteral("alice's setup key two")};
    QList<QProcess*> setups;
    for (const QString& key : keys) {
        pod::testing::registerSecret(key);
        auto* setup = new QProcess();
        setup->start(QStringLiteral(TESSARY_CLI_PATH), {"pod", "init"});
        setup->write(key.toUtf8() + "\n");
        EXPECT_TRUE(setup->waitForBytesWritten());
        setup->closeWriteChannel();
        setups.append(setup);
    }
    QList<int> exits;
    QList<QByteArray> errors;
    for (QProcess* setup : setups) {
        EXPECT_TRUE(setup->waitForFinished(120000));
        exits.append(setup->exitStatus() == QProcess::NormalExit ? setup->exitCode() : -1);
        errors.append(setup->readAllStandardError());
        delete setup;
    }
    ASSERT_EQ(exits.count(0), 1) << errors[0].toStdString() << errors[1].toStdString();
    const int winner = exits.indexOf(0);
    const int loser = 1 - winner;
    EXPECT_EQ(exits[loser], 1);
    // Told while it set up, or, when it looked after the other had finished, its key refused.
    EXPECT_TRUE(errors[loser].contains("The pod was set up from elsewhere meanwhile")
        || errors[loser].contains("Unable to verify the security key!"))
        << errors[loser].toStdString();

    EXPECT_NE(runCli({"key", "check"}, keys[loser].toUtf8() + "\n").exitCode, 0);
    EXPECT_EQ(runCli({"key", "check"}, keys[winner].toUtf8() + "\n").exitCode, 0);
    const CliResult again = runCli({"pod", "init"}, keys[winner].toUtf8() + "\n");
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    currentKey = keys[winner];
    ensureSetUp();
    EXPECT_TRUE(opensEverything(currentKey));
}

TEST_F(KeyChange, AnInterruptionAtAnyWriteLeavesOneKeyThatOpensEverything)
{
    ensureSetUp();
    QString& current = currentKey;

    // The change writes the staged copy, the encryption keys, then the individual keys; the fault
    // comes as soon as the server has stored the chosen one.
    const struct {
        const char* what;
        const char* watched;
        bool killServer;
    } cases[] = {
        {"client killed after staging", "key-change.ttl", false},
        {"client killed after the encryption keys", "enc-keys.ttl", false},
        {"client killed after the individual keys", "ind-keys.ttl", false},
        {"server killed after staging", "key-change.ttl", true},
        {"server killed after the encryption keys", "enc-keys.ttl", true},
        {"server killed after the individual keys", "ind-keys.ttl", true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString next = QStringLiteral("alice's key %1").arg(++round);
        pod::testing::registerSecret(next);
        const QString watched = QString::fromLatin1(c.watched);
        const QString before = stamp(storedKeyFile(watched));

        QProcess change;
        change.start(QStringLiteral(TESSARY_CLI_PATH), {"key", "change"});
        ASSERT_TRUE(change.waitForStarted());
        change.write((current + QLatin1Char('\n') + next + QLatin1Char('\n')).toUtf8());
        ASSERT_TRUE(change.waitForBytesWritten());
        change.closeWriteChannel();
        bool hit = false;
        while (!change.waitForFinished(1)) {
            if (stamp(storedKeyFile(watched)) != before) {
                hit = true;
                break;
            }
        }
        if (c.killServer)
            server->kill();
        else
            change.kill();
        ASSERT_TRUE(change.waitForFinished(120000));
        EXPECT_TRUE(hit) << "the change ended before the watched write";
        const bool reportedChanged = change.exitStatus() == QProcess::NormalExit && change.exitCode() == 0;
        if (c.killServer)
            server->start();

        // The next run settles the change: one key opens everything, the other nothing.
        const bool underNew = opensEverything(next);
        const bool underOld = opensEverything(current);
        EXPECT_NE(underNew, underOld);
        if (reportedChanged) {
            EXPECT_TRUE(underNew) << "the CLI said the key was changed";
        }
        EXPECT_TRUE(storedKeyFile(QStringLiteral("key-change.ttl")).isEmpty()) << "the staged change is left";
        if (underNew)
            current = next;
    }

    // And a change that nothing interrupts.
    const QString last = QStringLiteral("alice's last key");
    pod::testing::registerSecret(last);
    const CliResult done = runCli({"key", "change"}, (current + QLatin1Char('\n') + last + QLatin1Char('\n')).toUtf8());
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    EXPECT_EQ(done.out, "Security key changed.\n");
    EXPECT_FALSE(opensEverything(current));
    EXPECT_TRUE(opensEverything(last));
    if (done.exitCode == 0)
        current = last;
}

// For as long as it lives the server refuses writes of one file of the encryption folder: an access
// document of the file's own, put straight into the server's store, lets its owner only read it.
class WriteRefused {
public:
    WriteRefused(const QString& folder, const QString& name, const QString& webId)
            : _file(folder + QLatin1Char('/') + name + QStringLiteral(".acl"))
    {
        QFile acl(_file);
        EXPECT_TRUE(acl.open(QIODevice::WriteOnly));
        acl.write(
            QStringLiteral("@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n"
                           "<#owner> a acl:Authorization; acl:agent <%1>; acl:accessTo <./%2>; acl:mode acl:Read.\n")
                .arg(webId, name)
                .toUtf8());
    }
    ~WriteRefused() { QFile::remove(_file); }

private:
    QString _file;
};

TEST_F(KeyChange, ARefusedWriteLeavesOneKeyThatOpensEverything)
{
    ensureSetUp();
    QString& current = currentKey;
    const QString folder = QFileInfo(storedKeyFile(QStringLiteral("enc-keys.ttl"))).path();

    const struct {
        const char* refused;
        bool changes; // whether the key is in force once the refusal ends
    } cases[] = {{"key-change.ttl", false}, {"enc-keys.ttl", false}, {"ind-keys.ttl", true}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        const QString next = QStringLiteral("alice's refused key %1").arg(++round);
        pod::testing::registerSecret(next);
        CliResult change;
        {
            const WriteRefused refusal(folder, QString::fromLatin1(c.refused), webId);
            change = runCli({"key", "change"}, (current + QLatin1Char('\n') + next + QLatin1Char('\n')).toUtf8());
        }
        EXPECT_EQ(change.exitCode, c.changes ? 0 : 1) << change.err.toStdString();
        EXPECT_EQ(opensEverything(next), c.changes);
        EXPECT_EQ(opensEverything(current), !c.changes);
        EXPECT_TRUE(storedKeyFile(QStringLiteral("key-change.ttl")).isEmpty()) << "the staged change is left";
        if (c.changes)
            current = next;
    }
}

TEST_F(KeyChange, TheCommandSaysWhyItChangesNothing)
{
    ensureSetUp();
    const QByteArray key = currentKey.toUtf8();
    const QString before = stamp(storedKeyFile(QStringLiteral("enc-keys.ttl")));
    const struct {
        QByteArray input;
        QByteArray message;
    } cases[] = {
        {"alice's wrong key\nanother\n", "error: Incorrect current security key!\n"},
        {key + "\n" + key + "\n", "error: New security key is identical to current security key.\n"},
        {key + "\n", "error: Please enter the new security key.\n"},
        {"", "error: Please enter the current security key.\n"},
    };
    for (const auto& c : cases) {
        const CliResult result = runCli({"key", "change"}, c.input);
        EXPECT_EQ(result.exitCode, 1) << c.message.toStdString();
        EXPECT_EQ(result.err, c.message);
        EXPECT_TRUE(result.out.isEmpty());
    }
    EXPECT_EQ(stamp(storedKeyFile(QStringLiteral("enc-keys.ttl"))), before);
    EXPECT_TRUE(opensEverything(currentKey));
}

} // namespace
} // namespace tessary
