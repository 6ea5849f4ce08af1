// tessary-cli statement import into an account in the pod, logged in as stella inside this test's
// keyring session: entries stored once, however often the statement comes in.
#include "cli/tests/cli_runner.h"
#include "pod/tests/pod_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace tessary {
namespace {

// Kept as bytes because it is piped to stdin; the test converts it from UTF-8 where a QString is
// needed.
const QByteArray kKey = "stella's statement key";

QString statementPath(const QString& name)
{
    return QStringLiteral(TESSARY_STATEMENTS_TESTDATA "/") + name;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. After a failed export the caller still gets whatever was printed.
QByteArray exported()
{
    const CliResult r = runCli({"accounts", "export"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

TEST(StatementIntoThePod, StoredOnceAndADamagedFileChangesNothing)
{
    // The steps build on each other: log in, set up the pod with the key, then seed the accounts.
    pod::testing::loginOnce(QStringLiteral("stella"));
    pod::testing::registerSecret(QString::fromUtf8(kKey));
    ASSERT_EQ(runCli({"pod", "init"}, kKey + "\n").exitCode, 0);
    const CliResult seeded = runCli({"accounts", "import", testdataPath(QStringLiteral("statement_portfolio.json"))});
    ASSERT_EQ(seeded.exitCode, 0) << seeded.err.toStdString();

    // Kept in one list so that the second import repeats the first exactly.
    const QStringList import{
        "statement", "import", statementPath(QStringLiteral("card_xml.qfx")), "--account", "saver", "--every"};
    const CliResult first = runCli(import);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, QByteArray("Imported 2 entries (0 already there).\n"));
    const QByteArray stored = exported();
    const QJsonArray events = QJsonDocument::fromJson(stored).array()[0][QStringLiteral("events")].toArray();
    // One seeded event plus two imported make three; the size is asserted before the indexing
    // below.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[1][QStringLiteral("amount")].toDouble(), -1234.56);
    EXPECT_EQ(events[2][QStringLiteral("type")], QStringLiteral("interest"));

    const CliResult again = runCli(import);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QByteArray("Imported 0 entries (2 already there).\n"));

    const CliResult damaged = runCli(
        {"statement", "import", statementPath(QStringLiteral("errors/wrong_close.ofx")), "--account", "saver"});
    EXPECT_EQ(damaged.exitCode, 1);
    const CliResult nobody
        = runCli({"statement", "import", statementPath(QStringLiteral("card_xml.qfx")), "--account", "nobody"});
    EXPECT_EQ(nobody.exitCode, 1);
    EXPECT_TRUE(nobody.err.contains("no account with the id \"nobody\" in your Pod")) << nobody.err.toStdString();
    // Compared byte for byte with the export taken after the first import, so this one check
    // covers the repeated import, the damaged file and the unknown account.
    EXPECT_EQ(exported(), stored);
}

} // namespace
} // namespace tessary
