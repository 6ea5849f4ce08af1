// tessary-cli statement read and import --portfolio: what a statement file gives and what it adds.
#include "cli/tests/cli_runner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace {

// The macro must expand to a string literal, since it is joined to the "/" at compile time.
QString statementPath(const QString& name)
{
    return QStringLiteral(TESSARY_STATEMENTS_TESTDATA "/") + name;
}

// Gives an empty array when the id is not found or the text is not a JSON array, so callers check
// the size before they index.
QJsonArray eventsOf(const QByteArray& portfolio, const QString& id)
{
    for (const QJsonValue& account : QJsonDocument::fromJson(portfolio).array())
        if (account[QStringLiteral("id")] == id)
            return account[QStringLiteral("events")].toArray();
    return {};
}

TEST(StatementRead, PrintsTheStatementAsJsonInFileOrder)
{
    const CliResult r = runCli({"statement", "read", statementPath("month_first.qif")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(json.keys().size(), 5);
    EXPECT_EQ(json[QStringLiteral("format")], QStringLiteral("qif"));
    // isNull() is false for a missing key, so these three keys must be present with an explicit
    // null. Together with the count of five above, this fixes the whole set of top-level keys.
    EXPECT_TRUE(json[QStringLiteral("currency")].isNull());
    EXPECT_TRUE(json[QStringLiteral("closingBalance")].isNull());
    EXPECT_TRUE(json[QStringLiteral("closingDate")].isNull());
    const QJsonArray transactions = json[QStringLiteral("transactions")].toArray();
    ASSERT_EQ(transactions.size(), 3);
    const QJsonObject fee = transactions[1].toObject();
    // Dates come out as year-month-day; 13 cannot be a month, so a swap of day and month would
    // show here.
    EXPECT_EQ(fee[QStringLiteral("date")], QStringLiteral("2025-01-13"));
    EXPECT_EQ(fee[QStringLiteral("amount")].toDouble(), -4.0);
    EXPECT_EQ(fee[QStringLiteral("description")], QStringLiteral("Bank fee / Overseas transaction fee"));
    EXPECT_EQ(fee[QStringLiteral("kind")], QStringLiteral("fee"));
    EXPECT_FALSE(fee[QStringLiteral("sourceId")].toString().isEmpty());
    // The key order of the contract.
    EXPECT_LT(r.out.indexOf("\"format\""), r.out.indexOf("\"currency\""));
    // Order is checked in the raw output because QJsonObject keeps its keys sorted and would hide
    // it. indexOf() finds the first occurrence, so the last check compares keys at their first
    // appearance.
    EXPECT_LT(r.out.indexOf("\"closingDate\""), r.out.indexOf("\"transactions\""));
    EXPECT_LT(r.out.indexOf("\"kind\""), r.out.indexOf("\"sourceId\""));

    const CliResult csv = runCli({"statement", "read", statementPath("debit_credit.csv"), "--separator", ";",
        "--header", "--columns", "date,description,debit,credit,balance", "--date-format", "yyyy-mm-dd"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(csv.out).object();
    // The arguments name a balance column but no closing figures, so the closing balance and date
    // have to be taken from the rows.
    EXPECT_EQ(read[QStringLiteral("closingBalance")].toDouble(), 985.5);
    EXPECT_EQ(read[QStringLiteral("closingDate")], QStringLiteral("2025-03-31"));
    EXPECT_EQ(read[QStringLiteral("transactions")].toArray().size(), 3);
}

TEST(StatementRead, UnreadableFilesAndWrongUsage)
{
    const CliResult bad = runCli({"statement", "read", statementPath("errors/bad_amount.csv")});
    EXPECT_EQ(bad.exitCode, 1);
    // Nothing is printed for the good lines before the bad one: a file is read whole or not at
    // all.
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.endsWith("line 3: the amount \"12,50\" (column 2) is not an amount\n"))
        << bad.err.toStdString();
    // Read as the format it is said to be, an OFX file is no CSV.
    const CliResult forced = runCli({"statement", "read", statementPath("savings_sgml.ofx"), "--format", "csv"});
    EXPECT_EQ(forced.exitCode, 1);
    // Each list is wrong in its own way: no file, an unknown column name, an unknown format, a
    // separator of two characters, an import without an account, and an import option given to
    // read. Exit code 2 with the usage text shows that the arguments are refused as such, not for
    // what "f" holds.
    for (const QStringList& args :
        {QStringList{"statement", "read"}, QStringList{"statement", "read", "f", "--columns", "date,when"},
            QStringList{"statement", "read", "f", "--format", "pdf"},
            QStringList{"statement", "read", "f", "--separator", ";;"}, QStringList{"statement", "import", "f"},
            QStringList{"statement", "read", "f", "--every"}}) {
        const CliResult u = runCli(args);
        EXPECT_EQ(u.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(u.err.startsWith("usage:")) << args.join(' ').toStdString();
    }
}

TEST(StatementImport, IntoAPortfolioOnceAndReconciled)
{
    QTemporaryDir dir;
    const QString portfolio = testdataPath(QStringLiteral("statement_portfolio.json"));
    // With --portfolio the resulting portfolio goes to stdout and the report to stderr, so the
    // output can be saved as the next input.
    const CliResult first = runCli(
        {"statement", "import", statementPath("savings_sgml.ofx"), "--account", "saver", "--portfolio", portfolio});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.err,
        QByteArray("Imported 4 entries (0 already there).\n"
                   "Statement closing balance $1,451.15 on 30 Jun 2025; the account's replayed balance "
                   "is $996.25, so a balance update of $1,451.15 is recorded.\n"));
    const QJsonArray events = eventsOf(first.out, QStringLiteral("saver"));
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(events[3][QStringLiteral("type")], QStringLiteral("interest"));
    EXPECT_EQ(events[4][QStringLiteral("type")], QStringLiteral("balanceUpdate"));
    // The update records the statement's own balance, 1451.15, and not the difference from the
    // replayed 996.25, which would be 454.90. It stands last, after the entries.
    EXPECT_EQ(events[4][QStringLiteral("balance")].toDouble(), 1451.15);

    const QString imported = dir.filePath(QStringLiteral("imported.json"));
    QFile out(imported);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(first.out);
    // Closing flushes the buffered bytes to disk before another process reads the file.
    out.close();
    const CliResult again = runCli(
        {"statement", "import", statementPath("savings_sgml.ofx"), "--account", "saver", "--portfolio", imported});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.startsWith("Imported 0 entries (4 already there).\n")) << again.err.toStdString();
    // Equal bytes show that the repeat adds neither entries nor a second balance update.
    EXPECT_EQ(again.out, first.out);

    // Starts again from the untouched portfolio, not from the imported one, so its six events
    // compare directly with the five above: --every lets one more in.
    const CliResult every = runCli({"statement", "import", statementPath("savings_sgml.ofx"), "--account", "saver",
        "--every", "--portfolio", portfolio});
    ASSERT_EQ(every.exitCode, 0) << every.err.toStdString();
    EXPECT_EQ(eventsOf(every.out, QStringLiteral("saver")).size(), 6);
}

TEST(StatementImport, NothingIsAppliedFromADamagedFileOrToAWrongAccount)
{
    const QString portfolio = testdataPath(QStringLiteral("statement_portfolio.json"));
    // The first four cases have damaged files and a valid account. The last two use the statement
    // that imports without error in the test above, so there the account alone is the cause.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{statementPath("errors/bad_amount.ofx"), "--account", "saver"},
            "line 27: <TRNAMT> \"5,00.0\" is not an amount"},
        {{statementPath("errors/cut_short.qfx"), "--account", "saver"}, "is never closed"},
        {{statementPath("errors/mixed_dates.qif"), "--account", "saver"}, "has the month first"},
        {{statementPath("errors/open_quote.csv"), "--account", "saver"}, "a quoted field is never closed"},
        {{statementPath("savings_sgml.ofx"), "--account", "nobody"}, "no account with the id \"nobody\""},
        {{statementPath("savings_sgml.ofx"), "--account", "holding"}, "not a shareholding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const CliResult r = runCli(QStringList{"statement", "import"} + c.args + QStringList{"--portfolio", portfolio});
        EXPECT_EQ(r.exitCode, 1);
        // The portfolio would be printed on stdout, so empty output means that not even a partly
        // changed one is handed on.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

} // namespace
