#include "cli/tests/cli_runner.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;

namespace {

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

TEST(PortfolioCheck, BrokenFilesGiveOneErrorLineAndNothingOnStdout)
{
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
            EXPECT_EQ(r.err.count('\n'), 1) << file;
        }
    }
}

TEST(PortfolioCheck, UnreadableFileAndWrongUsage)
{
    const QString missing = testdataPath("no-such-file.json");
    const CliResult r = runCli({"portfolio", "check", missing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, ("error: cannot read " + missing + ": No such file or directory\n").toUtf8());
    for (const QStringList& args : {QStringList{"portfolio"}, QStringList{"portfolio", "check"},
                                    QStringList{"portfolio", "check", "a", "b"}, QStringList{"portfolio", "frobnicate"},
                                    QStringList{"portfolio", "summary", "f", "--now", "tomorrow"}}) {
        const CliResult u = runCli(args);
        EXPECT_EQ(u.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(u.err.startsWith("usage:")) << args.join(' ').toStdString();
        EXPECT_TRUE(u.out.isEmpty());
    }
}

TEST(PortfolioSummary, FiguresAtTheGivenLocalTime)
{
    const CliResult r = runCli({"portfolio", "summary", testdataPath("unordered.json"), "--now", "2025-09-01T10:00:00",
                                "--rates", testdataPath("rates.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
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

TEST(PortfolioSummary, NowDecidesTheFinancialYear)
{
    // On 30 June 2025 the year began 1 July 2024: the interest of 1 August 2025 lies in the future and
    // still counts (there is no upper bound), and the change is measured from before the opening.
    const CliResult r = runCli({"portfolio", "summary", testdataPath("unordered.json"), "--now", "2025-06-30T23:59:59"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(R"("interestFY": "US$12.50")"));
    EXPECT_TRUE(r.out.contains(R"("changeSinceFYStart": 5012.5)"));
    EXPECT_TRUE(r.out.contains(R"("audValue": null)")); // no rate table without --rates
}
