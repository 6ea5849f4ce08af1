// Several tessary-cli imports into one pod at the same time, as two machines of one user would:
// every file's accounts end up stored. Logged in as olga inside this test's keyring session.
#include "app/services/pod_service.h"
#include "cli/tests/cli_runner.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/keys/key_manager.h"
#include "pod/tests/pod_test_support.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;
using tessary::platform::runSync;

namespace tessary {
namespace {

const QByteArray kKey = "olga's accounts key";

class ImportsAtOnce : public ::testing::Test {
protected:
    // Prepares two clients of the same pod: the child processes, through "pod init", and this test
    // process, which needs the same app folder name and security key before storedIds() can load
    // what the children stored.
    static void SetUpTestSuite()
    {
        pod::testing::loginOnce(QStringLiteral("olga"));
        pod::testing::registerSecret(QString::fromUtf8(kKey));
        const CliResult init = runCli({"pod", "init"}, kKey + "\n");
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        pod::PodSession::active().setAppDirName(QStringLiteral("tessary"));
        runSync(pod::KeyManager::setSecurityKey(QString::fromUtf8(kKey)));
    }

    // A backup file of `count` empty savings accounts with ids "<prefix>-<n>".
    QString writeFile(const QString& prefix, int count)
    {
        // With prefix "seed" and count 2 the ids are "seed-0" and "seed-1". The prefix is filled
        // in first, so it must not contain a place marker such as %2 itself.
        QByteArray json = "[";
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                json += ",";
            json += QStringLiteral("{\"id\":\"%1-%2\",\"name\":\"%1 %2\",\"type\":\"savings\",\"currency\":\"AUD\","
                                   "\"events\":[]}")
                        .arg(prefix)
                        .arg(i)
                        .toUtf8();
        }
        json += "]\n";
        const QString path = _dir.filePath(prefix + QStringLiteral(".json"));
        // The file is closed, and its bytes flushed, when this object goes out of scope on return,
        // before an import is started.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        return path;
    }

    // Loads through the service in this process, not through the command line. Ids collapse in the
    // set but not in the list, so an account stored twice shows up as a smaller set.
    static QSet<QString> storedIds()
    {
        const AccountsLoad load = runSync(PodService().loadAccounts());
        EXPECT_FALSE(load.failure) << load.failure.value_or(QString()).toStdString();
        QSet<QString> ids;
        for (const Account& a : load.accounts)
            ids.insert(a.id());
        EXPECT_EQ(ids.size(), load.accounts.size()) << "an account is stored twice";
        return ids;
    }

    // Runs one import per prefix at once; each must succeed and report all of its accounts new.
    void importTogether(const QStringList& prefixes, int count)
    {
        QList<QStringList> runs;
        for (const QString& prefix : prefixes)
            runs.append({QStringLiteral("accounts"), QStringLiteral("import"), writeFile(prefix, count)});
        const QList<CliResult> results = runCliTogether(runs);
        for (const CliResult& r : results) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(QString::fromUtf8(r.out),
                QStringLiteral("Imported %1 new accounts (0 skipped as duplicates).\n").arg(count));
        }
    }

    static void expectAllStored(const QSet<QString>& ids, const QStringList& prefixes, int count)
    {
        for (const QString& prefix : prefixes)
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(ids.contains(QStringLiteral("%1-%2").arg(prefix).arg(i)))
                    << prefix.toStdString() << " " << i;
    }

    QTemporaryDir _dir;
};

TEST_F(ImportsAtOnce, ImportsAtOnceKeepEveryFileAndWhatWasStored)
{
    importTogether({QStringLiteral("seed")}, 2);
    QSet<QString> stored = storedIds();
    ASSERT_EQ(stored.size(), 2);
    // Starting from the 2 seed accounts, the rounds must leave 202, then 322, then 522 accounts.
    const struct {
        int processes;
        int accounts;
    } cases[] = {{2, 100}, {3, 40}, {2, 100}};
    int run = 0;
    for (const auto& c : cases) {
        QStringList prefixes;
        // The round number keeps ids distinct between rounds; without it the third round would
        // repeat the ids of the first and be skipped as duplicates.
        for (int p = 0; p < c.processes; ++p)
            prefixes.append(QStringLiteral("run%1-file%2").arg(run).arg(p));
        // Raised before the checks, so a failure message saying "run 1" belongs to the files named
        // "run0-...".
        ++run;
        importTogether(prefixes, c.accounts);
        const QSet<QString> ids = storedIds();
        // Tests for a subset: nothing stored by earlier rounds may be lost. The size check below
        // then rules out extra accounts.
        EXPECT_TRUE(ids.contains(stored)) << "run " << run;
        expectAllStored(ids, prefixes, c.accounts);
        EXPECT_EQ(ids.size(), stored.size() + c.processes * c.accounts);
        stored = ids;
    }
}

} // namespace
} // namespace tessary
