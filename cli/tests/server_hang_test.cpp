// A pod server that stops answering: stopped where it stands while commands run, each command ends
// with an error in words and a failing exit, the login outlives the hang and nothing is lost. Then
// a relay in front of it that slows chosen requests: a slow server still completes a change, one
// slower than the transfer time-out gets the time-out error and overwrites nothing. A pod server of
// this test's own (freezing it disturbs no other test), logged in as alice.
#include "app/models/portfolio_json.h"
#include "app/services/app_provider.h"
#include "app/services/pod_service.h"
#include "cli/tests/cli_runner.h"
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/http/pod_http_client.h"
#include "pod/keys/key_manager.h"
#include "pod/tests/cutting_relay.h"
#include "pod/tests/pod_test_support.h"
#include "testing/pod-server/own_pod_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using namespace tessary::cli::testing;
using namespace std::chrono_literals;

namespace tessary {
namespace {

const QByteArray kKey = "alice's hang test key";

QSet<QString> idsOf(const QList<Account>& accounts)
{
    QSet<QString> ids;
    for (const Account& account : accounts)
        ids.insert(account.id());
    return ids;
}

QSet<QString> exportedIds(const CliResult& exported)
{
    return idsOf(decodePortfolio(std::string_view(exported.out.constData(), size_t(exported.out.size()))));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The CLI reads the same preferences file (the keyring wrapper gives the test a home of its own).
void setTransferTimeout(int seconds)
{
    platform::preferences()->setInt(QString::fromLatin1(pod::kPodTransferTimeoutKey), seconds);
}

class ServerHang : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<testing::OwnPodServer>();
        webId = pod::testing::loginOnce(QStringLiteral("alice"));
        pod::testing::registerSecret(QString::fromUtf8(kKey));
        const CliResult init = runCli({"pod", "init"}, kKey + "\n");
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        const CliResult imported
            = runCli({"accounts", "import", testdataPath(QStringLiteral("every_entry_kind.json"))});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        pod::PodSession::active().setAppDirName(QStringLiteral("tessary"));
        platform::runSync(pod::KeyManager::setSecurityKey(QString::fromUtf8(kKey)));
        // One relay for every test: this process's key caches know the documents by its address.
        relay = std::make_unique<CuttingRelay>(quint16(QUrl(testing::podServer().baseUrl).port()));
    }
    static void TearDownTestSuite()
    {
        relay.reset();
        server.reset();
    }
    void TearDown() override { platform::preferences()->remove(QString::fromLatin1(pod::kPodTransferTimeoutKey)); }

    // The server stopped for as long as it lives, and let go on whatever the test did.
    class Hung {
    public:
        Hung() { server->hang(); }
        ~Hung() { server->resume(); }
    };

    // The CLI's import, as a change made on whatever the pod holds.
    static AccountsChange importing(QList<Account> incoming)
    {
        return [incoming](const QList<Account>& stored) {
            const AppProvider::Command command = [incoming](AppProvider& state) { state.importAccounts(incoming); };
            return AppProvider::replayed(stored, {command});
        };
    }

    static inline std::unique_ptr<testing::OwnPodServer> server;
    static inline QString webId;
    // In front of the server, for this process's pod requests (through a ThroughRelay).
    static inline std::unique_ptr<CuttingRelay> relay;
    QTemporaryDir _dir;
};

TEST_F(ServerHang, CommandsEndWithAnErrorAndTheLoginAndTheAccountsOutliveIt)
{
    const QSet<QString> before = exportedIds(runCli({"accounts", "export"}));
    ASSERT_EQ(before.size(), 3);
    const QString backup = _dir.filePath(QStringLiteral("backup.json"));
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the backup kept from before\n");
    }

    setTransferTimeout(2);
    {
        Hung hung;
        const QList<QStringList> commands{{"pod", "ls"}, {"accounts", "export"}, {"accounts", "export", backup},
            {"accounts", "import", testdataPath(QStringLiteral("unordered.json"))}, {"status"}};
        for (const QStringList& args : commands) {
            SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
            QElapsedTimer took;
            took.start();
            // The bound here only keeps a command that hangs from stalling the run: each ends
            // after a transfer time-out or two (a few seconds here).
            const CliResult result = runCli(args, {}, {}, 120000);
            std::cout << args.join(QLatin1Char(' ')).toStdString() << ": ended after " << took.elapsed() << " ms\n";
            EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
            // The import meets the server at the document's read, and says so in its own words.
            EXPECT_TRUE(result.err.startsWith("error: ")) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains("Cannot reach the pod server at " + testing::podServer().baseUrl.toUtf8()))
                << result.err.toStdString();
            EXPECT_FALSE(result.err.contains("log in")) << result.err.toStdString();
            EXPECT_FALSE(result.err.contains("Exception")) << result.err.toStdString();
        }
    }
    EXPECT_EQ(readAll(backup), "the backup kept from before\n");

    // Going on: the same login, the same accounts.
    TearDown();
    const CliResult status = runCli({"status"});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.startsWith("{\"loggedIn\":true")) << status.out.toStdString();
    const CliResult exported = runCli({"accounts", "export", backup});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(exportedIds({0, readAll(backup), {}}), before);
}

TEST_F(ServerHang, ASlowedServerStillCompletesAChange)
{
    ThroughRelay through(*relay, webId);
    const QSet<QString> before = idsOf(platform::runSync(PodService::readAccounts()));
    const QList<Account> incoming
        = decodePortfolio(readAll(testdataPath(QStringLiteral("unordered.json"))).toStdString());
    ASSERT_FALSE(before.contains(idsOf(incoming)));

    setTransferTimeout(10);
    relay->delayRequests("/accounts.ttl", 1000ms, 500ms);
    const QList<Account> written = platform::runSync(PodService::changeStored(importing(incoming)));
    EXPECT_GE(relay->delayedRequests(), 2) << "the read and the write of the document";
    EXPECT_EQ(idsOf(written), before + idsOf(incoming));
    relay->stopDelaying();
    const QSet<QString> after = idsOf(platform::runSync(PodService::readAccounts()));
    EXPECT_EQ(after, before + idsOf(incoming));
}

TEST_F(ServerHang, AServerSlowerThanTheTimeOutGetsTheTimeOutErrorAndNothingIsOverwritten)
{
    ThroughRelay through(*relay, webId);
    const QSet<QString> before = idsOf(platform::runSync(PodService::readAccounts()));
    const QList<Account> incoming
        = decodePortfolio(R"([{"id":"late-1","name":"Late","type":"savings","currency":"AUD","events":[]}])");
    // Room for the requests that are not slowed on a loaded machine.
    setTransferTimeout(3);
    struct Case {
        const char* label;
        QByteArray match;
        std::chrono::milliseconds beforeForwarding;
        std::chrono::milliseconds inAnswer;
        std::string request; // how the error names the request that timed out
    };
    // The write held back never reaches the server; the answer to the first read comes too late.
    const Case cases[] = {
        {"the write held back", "PUT ", 60s, 0ms, "PUT "}, {"the read answered late", "/accounts.ttl", 0ms, 60s, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        relay->delayRequests(c.match, c.beforeForwarding, c.inAnswer);
        const int delayedBefore = relay->delayedRequests();
        std::string error;
        try {
            platform::runSync(PodService::changeStored(importing(incoming)));
        } catch (const pod::PodTimeoutError& timedOut) {
            error = timedOut.what();
        }
        EXPECT_EQ(relay->delayedRequests(), delayedBefore + 1);
        const std::string origin
            = "Cannot reach the pod server at http://localhost:" + std::to_string(relay->port()) + "/: ";
        EXPECT_EQ(error.rfind(origin, 0), 0u) << error;
        EXPECT_NE(error.find("no answer to " + c.request), std::string::npos) << error;
        EXPECT_NE(error.find("accounts.ttl within 3 s"), std::string::npos) << error;
        relay->stopDelaying();
        EXPECT_EQ(idsOf(platform::runSync(PodService::readAccounts())), before);
    }
}

} // namespace
} // namespace tessary
