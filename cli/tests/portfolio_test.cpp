/*
 * Runs the CLI's portfolio commands on small JSON files and checks the exit code, standard output
 * and standard error together. Input comes from the test data folder or is written to a temporary
 * folder that lasts for one test. Exit code 0 goes with output, 1 with a single error line about
 * the input, and 2 with a usage text. The tests share no state and can run in any order.
 */
#include "cli/tests/cli_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace {

// Reads an expected output or input from the test data folder. If the file cannot be opened, the
// failure is recorded and the result is empty, so the caller's comparison goes on against no
// bytes.
QByteArray contents(const QString& name)
{
    QFile f(testdataPath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(PortfolioCheck, ReplaysIntoDateOrderInTheBackupLayout)
{
    const CliResult r = runCli({"portfolio", "check", testdataPath("unordered.json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, contents("unordered.expected.json"));
    EXPECT_TRUE(r.err.isEmpty());
}

// Runs each broken file through both check and summary, which must refuse it with the same words.
TEST(PortfolioCheck, BrokenFilesGiveOneErrorLineAndNothingOnStdout)
{
    // The texts are compared as prefixes because the JSON parser's own message follows "not JSON:
    // ". Indexes count from 0, so the last case names the second entry of the second account.
    const std::pair<const char*, const char*> cases[] = {
        {"not_utf8.json", "error: the text is not UTF-8\n"},
        {"not_json.json", "error: not JSON: "},
        {"object.json", "error: the portfolio is not a JSON array\n"},
        {"bad_entry.json", "error: account at index 1, entry at index 1: \"amount\" must be a number\n"},
    };
    for (const auto& [file, error] : cases) {
        for (const char* command : {"check", "summary"}) {
            const CliResult r = runCli({"portfolio", command, testdataPath(file)});
            EXPECT_EQ(r.exitCode, 1) << file;
            EXPECT_TRUE(r.out.isEmpty()) << file;
            EXPECT_TRUE(r.err.startsWith(error)) << file << ": " << r.err.toStdString();
            // A prefix match alone would let further lines through; the count holds the error to
            // one line.
            EXPECT_EQ(r.err.count('\n'), 1) << file;
        }
    }
}

// A file that cannot be read is a failure of the input and exits with 1, while a wrongly written
// command exits with 2 and prints the usage text.
TEST(PortfolioCheck, UnreadableFileAndWrongUsage)
{
    const QString missing = testdataPath("no-such-file.json");
    const CliResult r = runCli({"portfolio", "check", missing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, ("error: cannot read " + missing + ": No such file or directory\n").toUtf8());
    // The test creates no file named f, yet the bad --now value gives a usage error and not
    // "cannot read": the options are checked before the file is opened.
    for (const QStringList& args :
        {QStringList{"portfolio"}, QStringList{"portfolio", "check"}, QStringList{"portfolio", "check", "a", "b"},
            QStringList{"portfolio", "frobnicate"}, QStringList{"portfolio", "summary", "f", "--now", "tomorrow"}}) {
        const CliResult u = runCli(args);
        EXPECT_EQ(u.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(u.err.startsWith("usage:")) << args.join(' ').toStdString();
        EXPECT_TRUE(u.out.isEmpty());
    }
}

// Reading /dev/zero to its end would never finish, and the large file would fill memory, so the
// kind and the size must be checked before the content. accounts import has to refuse the same
// inputs in the same words.
TEST(PortfolioCheck, InputsThatAreNotOrdinaryFilesAreRefusedUnread)
{
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.json");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit: 1,073,741,825 bytes, the smallest size that must be refused.
        ASSERT_TRUE(file.resize((qint64(1) << 30) + 1)); // sparse: nothing is written
    }
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/dev/zero"), QStringLiteral("it is not a regular file")},
        {dir.path(), QStringLiteral("it is a folder, not a file")},
        {huge, QStringLiteral("it is larger than 1 GiB")},
    };
    for (const auto& [path, why] : cases) {
        for (const QStringList& command : {QStringList{"portfolio", "check"}, QStringList{"portfolio", "summary"},
                 QStringList{"accounts", "import"}}) {
            const CliResult r = runCli(command + QStringList{path});
            EXPECT_EQ(r.exitCode, 1) << path.toStdString();
            EXPECT_EQ(QString::fromUtf8(r.err), "error: cannot read " + path + ": " + why + "\n");
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
}

// Some editors put these three bytes in front of UTF-8 text. The output must equal that of the
// unmarked file, so the mark is neither an error nor carried over.
TEST(PortfolioCheck, AByteOrderMarkIsSkipped)
{
    QTemporaryDir dir;
    const QString marked = dir.filePath("marked.json");
    QFile file(marked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF" + contents("unordered.json"));
    // The CLI is another process, so the buffered bytes must be in the file before it starts.
    file.close();
    const CliResult r = runCli({"portfolio", "check", marked});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, contents("unordered.expected.json"));
}

TEST(PortfolioCheck, RepeatedIdsAndSumsBeyondNumbersAreRefused)
{
    // %1 stands for the id and %2 for the entries. replace changes an array in place, so each use
    // below works on a copy of the template.
    const QByteArray account = R"({"id":"%1","name":"N","type":"savings","currency":"AUD","events":[%2]})";
    // %1 fills both the id and the day: 1 gives e1 on 2025-01-01. One amount of 1.5e308 fits a
    // double, whose largest value is about 1.8e308, but two add up to 3e308 and overflow.
    const QByteArray huge = R"({"id":"e%1","date":"2025-01-0%1T00:00:00","type":"deposit","amount":1.5e308})";
    const auto file = [&](const QByteArrayList& accounts) { return "[" + accounts.join(',') + "]"; };
    // In the first case the ids are a, b, a, so the error must name index 2 and, past the account
    // between them, index 0. In the second the account at index 1 holds two entries that are valid
    // one by one, and only their sum is refused.
    const std::pair<QByteArray, QString> cases[] = {
        {file({QByteArray(account).replace("%1", "a").replace("%2", ""),
             QByteArray(account).replace("%1", "b").replace("%2", ""),
             QByteArray(account).replace("%1", "a").replace("%2", "")}),
            QStringLiteral("error: account at index 2 has the id \"a\" of the account at index 0\n")},
        {file({QByteArray(account).replace("%1", "a").replace("%2", ""),
             QByteArray(account).replace("%1", "b").replace(
                 "%2", QByteArray(huge).replace("%1", "1") + "," + QByteArray(huge).replace("%1", "2"))}),
            QStringLiteral("error: account at index 1: its entries add up to more than a number can hold\n")},
    };
    QTemporaryDir dir;
    for (const auto& [text, error] : cases) {
        const QString path = dir.filePath("case.json");
        QFile out(path);
        // Each case reuses the same path, so the earlier text has to be cleared first.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        out.close();
        const CliResult r = runCli({"portfolio", "check", path});
        EXPECT_EQ(r.exitCode, 1) << text.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.err), error);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
}

// Compares the whole summary byte for byte, so the order of the fields, the rounding of the
// display texts and the unrounded numbers are all fixed by it.
TEST(PortfolioSummary, FiguresAtTheGivenLocalTime)
{
    const CliResult r = runCli({"portfolio", "summary", testdataPath("unordered.json"), "--now", "2025-09-01T10:00:00",
        "--rates", testdataPath("rates.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // For u1, 5012.5 / 0.65 gives the AUD value, 5012.5 × 4.25% / 12 the monthly estimate of
    // 17.75, and 5012.5 − 5000 the change since 1 July. For s1, 10 − 4 = 6 shares at 125 make 750,
    // which is 250 below the value at the start of the year; its estimate is null, not 0. The raw
    // string needs its own delimiter because the interest line contains a bracket followed by a
    // quote, which would end a plain one.
    const QByteArray expected = R"json([
  {
    "id": "u1",
    "name": "Term deposit",
    "type": "termDeposit",
    "currency": "USD",
    "holding": "US$5,012.50",
    "rate": "4.25% p.a.",
    "interestFY": "US$12.50",
    "nativeValue": 5012.5,
    "audValue": 7711.538461538461,
    "changeSinceFYStart": 12.5,
    "estimatedMonthly": 17.752604166666668,
    "events": [
      "Opened with US$5,000.00 at 4.00%",
      "Interest US$12.50 (US$10.00 + US$2.50)",
      "Rate 4.00% → 4.25%"
    ]
  },
  {
    "id": "s1",
    "name": "Shares été",
    "type": "shares",
    "currency": "AUD",
    "holding": "6 CBA.AX",
    "rate": "0.00% p.a.",
    "interestFY": "$0.00",
    "nativeValue": 750.0,
    "audValue": 750.0,
    "changeSinceFYStart": -250.0,
    "estimatedMonthly": null,
    "events": [
      "Opened with 10 CBA.AX",
      "Sell 4 CBA.AX @ $120.50",
      "Price $125.00"
    ]
  }
]
)json";
    EXPECT_EQ(r.out, expected);
}

// The time is one second before the next financial year begins, so the same file gives other
// figures than in September.
TEST(PortfolioSummary, NowDecidesTheFinancialYear)
{
    // On 30 June 2025 the year began 1 July 2024: the interest of 1 August 2025 lies in the future and
    // still counts (there is no upper bound), and the change is measured from before the opening.
    const CliResult r
        = runCli({"portfolio", "summary", testdataPath("unordered.json"), "--now", "2025-06-30T23:59:59"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(R"("interestFY": "US$12.50")"));
    // 5012.5 − 0, where the September summary has 5012.5 − 5000 = 12.5.
    EXPECT_TRUE(r.out.contains(R"("changeSinceFYStart": 5012.5)"));
    EXPECT_TRUE(r.out.contains(R"("audValue": null)")); // no rate table without --rates
}

// The full output is checked against a stored file first, because the filter cases below take
// their expected rows from it.
TEST(PortfolioSeries, OneCsvRowPerEntryInReplayOrder)
{
    const QString rates = testdataPath("rates.json");
    const CliResult all = runCli({"portfolio", "series", testdataPath("series.json"), "--rates", rates});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(all.out, contents("series.expected.csv"));
    EXPECT_TRUE(all.err.isEmpty());

    // Each filter keeps the header and the rows of the full output that it selects.
    const QList<QByteArray> rows = all.out.split('\n');
    // Row 0 is the header, so the numbers passed in count data rows from 1. split drops the
    // newlines, so each is put back.
    const auto pick = [&](std::initializer_list<int> lines) {
        QByteArray out = rows[0] + '\n';
        for (int line : lines)
            out += rows[line] + '\n';
        return out;
    };
    // Rows are grouped by account and not sorted by date across them, which is why --to
    // 2025-06-01T10:00:00 picks rows 1 and 4. Row 2 passes both --from 2025-06-30T23:59:59 and
    // --to 2025-06-30, so a plain date given to --to covers that day to its end. The last case
    // sets both bounds to the same instant and still gets row 8: both are inclusive.
    const std::pair<QStringList, QByteArray> cases[] = {
        {{"--account", "sh"}, pick({4, 5, 6, 7})},
        {{"--from", "2025-06-30T23:59:59", "--to", "2025-07-01"}, pick({2, 3})},
        {{"--account", "sv", "--to", "2025-06-30"}, pick({1, 2})},
        {{"--to", "2025-06-01T10:00:00"}, pick({1, 4})},
        {{"--from", "2025-06-10T02:00:00Z", "--to", "2025-06-10T02:00:00Z"}, pick({8})},
    };
    for (const auto& [options, expected] : cases) {
        const CliResult r
            = runCli(QStringList{"portfolio", "series", testdataPath("series.json"), "--rates", rates} + options);
        EXPECT_EQ(r.exitCode, 0) << options.join(' ').toStdString();
        EXPECT_EQ(r.out, expected) << options.join(' ').toStdString();
    }

    // Without rates the foreign rows have no AUD value; the AUD rows keep theirs.
    const CliResult bare = runCli({"portfolio", "series", testdataPath("series.json"), "--account", "us"});
    // The missing AUD value is an empty last field after the comma, not a 0. The date is printed
    // in UTC with milliseconds.
    EXPECT_EQ(bare.out, "date,account,value,currency,value_aud\n2025-06-10T02:00:00.000Z,us,650,USD,\n");
}

// An unknown id can only be found out from the file's content, so it exits with 1, while bad
// options exit with 2.
TEST(PortfolioSeries, UnknownAccountAndBadOptions)
{
    const CliResult r = runCli({"portfolio", "series", testdataPath("series.json"), "--account", "nope"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, "error: no account with the id \"nope\"\n");
    // The file f is not created here, so these commands must fail on their arguments alone: no
    // file, a date that cannot be parsed, an option without its value and an unknown option.
    for (const QStringList& args :
        {QStringList{"portfolio", "series"}, QStringList{"portfolio", "series", "f", "--from", "yesterday"},
            QStringList{"portfolio", "series", "f", "--account"},
            QStringList{"portfolio", "series", "f", "--frobnicate", "x"}}) {
        const CliResult u = runCli(args);
        EXPECT_EQ(u.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(u.err.startsWith("usage:")) << args.join(' ').toStdString();
    }
}
