// The requests of one tessary-cli command, as it logs them (sent, answered), against the real pod
// server: a later command starts on the facts kept with the login, asks for the key files together
// with the document, and learns the facts again when they are stale or point to the wrong storage.
// Logged in as cleo inside this test's keyring session.
#include "auth/session/solid_auth_session_store.h"
#include "cli/tests/cli_runner.h"
#include "platform/run_sync.h"
#include "pod/tests/pod_test_support.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;
using tessary::platform::runSync;

namespace {

const QByteArray kKey = "cleo's request key";

struct Request {
    bool answered; // else sent
    QString method;
    QString url;
};

// What one CLI run returned, with the requests read out of its log.
struct Traced {
    CliResult result;
    QList<Request> requests; // in the order logged
    QList<Request> sent() const
    {
        QList<Request> out;
        for (const Request& r : requests)
            if (!r.answered)
                out.append(r);
        return out;
    }
    // Matches any part of the URL, so callers can pass a whole address or just a path. Only sent
    // requests count, not answers.
    bool sentTo(const QString& part) const
    {
        for (const Request& r : sent())
            if (r.url.contains(part))
                return true;
        return false;
    }
};

// Runs the CLI with its request log switched on and turns the log lines on standard error into
// requests. The message pattern puts the category in front, as in "tessary.requests|sent GET
// <url>", which sets these lines apart from other output.
Traced traced(const QStringList& args)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tessary.requests.info=true"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}|%{message}"));
    Traced t{runCli(QStringList{QStringLiteral("--verbose")} + args, {}, env), {}};
    for (const QByteArray& line : t.result.err.split('\n')) {
        if (!line.startsWith("tessary.requests|"))
            continue;
        // 17 is the length of "tessary.requests|". A sent line has three words, with method and
        // URL at 1 and 2; an answered line has four, with them at 2 and 3. Lines of another shape
        // are skipped.
        const QStringList words = QString::fromUtf8(line.mid(17)).split(QLatin1Char(' '));
        if (words.first() == QLatin1String("sent") && words.size() == 3)
            t.requests.append({false, words[1], words[2]});
        else if (words.first() == QLatin1String("answered") && words.size() == 4)
            t.requests.append({true, words[2], words[3]});
    }
    return t;
}

// Reads the facts straight from the session store, the one the CLI uses in this keyring session;
// empty when none are kept.
std::optional<tessary::auth::LoginFacts> keptFacts()
{
    return runSync(tessary::auth::SolidAuthSessionStore().loadFacts());
}

// Puts changed facts in the store, so that the next CLI run starts on them.
void keep(const tessary::auth::LoginFacts& facts)
{
    runSync(tessary::auth::SolidAuthSessionStore().saveFacts(facts));
}

class CommandRequests : public ::testing::Test {
protected:
    // The login comes first, then the key setup, then the import, as each needs the one before.
    // The export taken last is what later exports must equal, however they found the storage.
    static void SetUpTestSuite()
    {
        tessary::pod::testing::loginOnce(QStringLiteral("cleo"));
        const CliResult init = runCli({"pod", "init"}, kKey + "\n");
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        const CliResult imported
            = runCli({"accounts", "import", testdataPath(QStringLiteral("every_entry_kind.json"))});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        exported = runCli({"accounts", "export"}).out;
        ASSERT_FALSE(exported.isEmpty());
    }

    static QString podUrl() { return tessary::testing::podServer().account(QStringLiteral("cleo")).podUrl; }
    static QString baseUrl() { return tessary::testing::podServer().baseUrl; }

    static QByteArray exported;
};

QByteArray CommandRequests::exported;

TEST_F(CommandRequests, ALaterCommandStartsOnTheKeptFactsWithItsRequestsTogether)
{
    // Facts are there already because the commands of the suite's setup ran under this login.
    const std::optional<tessary::auth::LoginFacts> facts = keptFacts();
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->storageRoot, podUrl());
    EXPECT_EQ(facts->webId, tessary::testing::podServer().account(QStringLiteral("cleo")).webId);
    EXPECT_FALSE(facts->discovery.value("token_endpoint").toString().isEmpty());

    const Traced run = traced({"accounts", "export"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.out, exported);
    // No clock, discovery, profile or storage request: the first ones are the document and its keys,
    // all sent before any answer came back.
    const QStringList expected{podUrl() + "tessary/data/accounts.ttl", podUrl() + "tessary/encryption/enc-keys.ttl",
        podUrl() + "tessary/encryption/ind-keys.ttl", podUrl() + "tessary/encryption/key-change.ttl"};
    // Has to be fatal: the loop below indexes this many requests.
    ASSERT_GE(run.requests.size(), expected.size()) << run.result.err.toStdString();
    QStringList first;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // With none of the first four entries an answer, all four requests were on their way
        // before the first reply.
        EXPECT_FALSE(run.requests[i].answered) << "an answer came before all were sent";
        EXPECT_EQ(run.requests[i].method, QStringLiteral("GET"));
        first.append(run.requests[i].url);
    }
    // Both lists are sorted because the order among the four does not matter, only that they are
    // these four.
    first.sort();
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(first, sortedExpected) << run.result.err.toStdString();
    EXPECT_FALSE(run.sentTo(QStringLiteral("/.well-known/openid-configuration")));
    EXPECT_FALSE(run.sentTo(QStringLiteral("/profile/")));
    for (const Request& r : run.sent())
        EXPECT_FALSE(r.method == QLatin1String("HEAD")) << r.url.toStdString();
    // With the check above, this leaves no room for a fifth request at any later point of the run.
    EXPECT_EQ(run.sent().size(), expected.size()) << run.result.err.toStdString();
}

TEST_F(CommandRequests, StaleFactsAreLearnedAgainAndTheCommandWorks)
{
    std::optional<tessary::auth::LoginFacts> facts = keptFacts();
    ASSERT_TRUE(facts);
    // Only the age changes and the storage stays right, so it is the age alone that must make the
    // CLI ask again.
    facts->keptAt = facts->keptAt.addDays(-2);
    keep(*facts);

    const Traced run = traced({"accounts", "export"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.out, exported);
    EXPECT_TRUE(run.sentTo(baseUrl() + QStringLiteral(".well-known/openid-configuration")));
    EXPECT_TRUE(run.sentTo(podUrl() + QStringLiteral("profile/card")));
    const std::optional<tessary::auth::LoginFacts> learned = keptFacts();
    ASSERT_TRUE(learned);
    // Facts left alone would fail this. If they were kept on the 10th, they were set back to the
    // 8th; the bound is then the 9th, and newly learned ones are from the 10th or later.
    EXPECT_GT(learned->keptAt, facts->keptAt.addDays(1));
    EXPECT_EQ(learned->storageRoot, podUrl());

    // A further run shows that the facts learned above were stored and are trusted again, not just
    // used once.
    const Traced next = traced({"accounts", "export"});
    EXPECT_EQ(next.result.exitCode, 0);
    EXPECT_FALSE(next.sentTo(QStringLiteral("/.well-known/openid-configuration")));
}

TEST_F(CommandRequests, AStorageThatRefusesIsLearnedAgainAndTheOneInTheProfileFollowed)
{
    std::optional<tessary::auth::LoginFacts> facts = keptFacts();
    ASSERT_TRUE(facts);
    // A folder in cleo's own pod where this suite writes nothing, so the document cannot be read
    // there.
    const QString elsewhere = podUrl() + QStringLiteral("moved-away/");
    facts->storageRoot = elsewhere;
    // The time they were kept is not touched, so the failed read, not their age, has to bring the
    // new look at the profile.
    keep(*facts);

    const Traced run = traced({"accounts", "export"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.out, exported);
    // These three requests are the whole detour: the wrong storage is tried, the profile is read,
    // and the document is asked for again at the storage the profile names.
    EXPECT_TRUE(run.sentTo(elsewhere + QStringLiteral("tessary/data/accounts.ttl")));
    EXPECT_TRUE(run.sentTo(podUrl() + QStringLiteral("profile/card")));
    EXPECT_TRUE(run.sentTo(podUrl() + QStringLiteral("tessary/data/accounts.ttl")));
    const std::optional<tessary::auth::LoginFacts> learned = keptFacts();
    ASSERT_TRUE(learned);
    // The corrected storage is kept as well, so the next command need not repeat the detour.
    EXPECT_EQ(learned->storageRoot, podUrl());

    // A refusal the facts do not explain stands, after one look at them.
    const Traced missing = traced({"pod", "read", "never-written.ttl"});
    EXPECT_EQ(missing.result.exitCode, 1);
    EXPECT_TRUE(missing.result.err.contains("does not exist")) << missing.result.err.toStdString();
    // Counts the requests for the document itself. The facts are right by now, so learning them
    // again gives the same storage, and a second read there could only fail in the same way.
    int documentReads = 0;
    for (const Request& r : missing.sent())
        documentReads += r.url.endsWith(QLatin1String("/never-written.ttl")) ? 1 : 0;
    EXPECT_EQ(documentReads, 1);
}

} // namespace
