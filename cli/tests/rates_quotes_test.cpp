#include "cli/tests/cli_runner.h"

#include "app/models/date_time.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tessary::cli::testing {
namespace {

using nlohmann::ordered_json;

// One run of the stand-in services in their own process, stopped when the test suite ends.
class StandIns {
public:
    // Starts the services and reads their standard output until the quotes URL is known, giving up
    // when no output comes for ten seconds. A failure here only leaves a URL empty; ready() tells
    // the tests.
    explicit StandIns(const QStringList& args)
    {
        _process.start(QStringLiteral(TESSARY_FAKE_SERVICES_PATH), args);
        if (!_process.waitForStarted())
            return;
        while (_quotesUrl.isEmpty() && _process.waitForReadyRead(10000)) {
            while (_process.canReadLine()) {
                const QString line = QString::fromUtf8(_process.readLine()).trimmed();
                // The prefix is cut off by its length: "rates " is 6 characters, "quotes " is 7,
                // and the rest of the line is the URL.
                if (line.startsWith(QLatin1String("rates ")))
                    _ratesUrl = line.mid(6);
                else if (line.startsWith(QLatin1String("quotes ")))
                    _quotesUrl = line.mid(7);
            }
        }
    }
    ~StandIns()
    {
        // Asks the process to end first and kills it only after five seconds, then waits so that
        // it is gone before the QProcess member is destroyed.
        _process.terminate();
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished();
        }
    }
    bool ready() const { return !_ratesUrl.isEmpty() && !_quotesUrl.isEmpty(); }
    const QString& ratesUrl() const { return _ratesUrl; }
    const QString& quotesUrl() const { return _quotesUrl; }

private:
    QProcess _process;
    QString _ratesUrl;
    QString _quotesUrl;
};

class RatesQuotesCli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Each quote is symbol=price with an optional :currency. ^GSPC has none, which lets a test
        // check that the currency is then left out of the output.
        healthy
            = new StandIns({QStringLiteral("--quote"), QStringLiteral("CBA.AX=165.2:AUD"), QStringLiteral("--quote"),
                QStringLiteral("^GSPC=6204.95"), QStringLiteral("--quote"), QStringLiteral("VOO=512.5:USD")});
        // Given no quotes at all, so besides failing on rates it answers 404 for the symbols asked
        // of it here.
        failing = new StandIns({QStringLiteral("--rates-status"), QStringLiteral("500")});
    }
    static void TearDownTestSuite()
    {
        delete healthy;
        delete failing;
    }
    void SetUp() override
    {
        // Checked here and not where the services start, because a fatal failure in SetUp keeps
        // the test body from running with empty URLs.
        ASSERT_TRUE(healthy->ready() && failing->ready()) << "the stand-in services did not start";
        ASSERT_TRUE(config.isValid());
    }

    // Runs tessary-cli with its own preferences folder against one set of stand-ins.
    CliResult run(const StandIns& services, const QStringList& args) const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("TESSARY_CONFIG_DIR"), config.path());
        env.insert(QStringLiteral("TESSARY_EXCHANGE_RATES_URL"), services.ratesUrl());
        env.insert(QStringLiteral("TESSARY_SHARE_PRICES_URL"), services.quotesUrl());
        // The services' log lines show what they did; the terminal shows them with --verbose only.
        return runCli(QStringList{QStringLiteral("--verbose")} + args, {}, env);
    }
    static ordered_json parsed(const CliResult& result)
    {
        return ordered_json::parse(result.out.constData(), result.out.constData() + result.out.size());
    }
    // Returns nothing because the ASSERT macros need a void function; a failed one leaves this
    // helper, not the calling test. The allowed gap is 120 seconds in microseconds, either way.
    static void expectRecentLocalTime(const ordered_json& text)
    {
        ASSERT_TRUE(text.is_string());
        const auto when = DateTime::parse(QString::fromStdString(text.get<std::string>()));
        ASSERT_TRUE(when);
        EXPECT_FALSE(when->isUtc());
        EXPECT_LT(std::llabs(DateTime::now().usecsSinceEpoch() - when->usecsSinceEpoch()), qint64(120) * 1000000);
    }

    static inline StandIns* healthy = nullptr;
    static inline StandIns* failing = nullptr;
    QTemporaryDir config;
};

TEST_F(RatesQuotesCli, RatesAreFetchedPrintedAndKeptForTheNextRun)
{
    const CliResult first = run(*healthy, {QStringLiteral("rates")});

    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains("[ExchangeService] refreshed 5 rates dated 2025-07-01T00:00:00.000"));
    const ordered_json out = parsed(first);
    // The fetch time differs on every run, so its own text is spliced into the expected string.
    // Comparing dumps of ordered JSON also checks the order of the keys.
    EXPECT_EQ(out.dump(),
        R"({"date":"2025-07-01T00:00:00.000","fetched":)" + out["fetched"].dump()
            + R"(,"rates":{"EUR":0.5612,"GBP":0.4803,"JPY":94.62,"NZD":1.0871,"USD":0.6547}})");
    expectRecentLocalTime(out["fetched"]);
    // Pins the layout too: two spaces of indentation and one newline at the end.
    EXPECT_EQ(first.out, QByteArray::fromStdString(out.dump(2) + "\n"));

    // A fresh cache needs no request: the broken service is not even asked.
    const CliResult cached = run(*failing, {QStringLiteral("rates")});
    ASSERT_EQ(cached.exitCode, 0);
    // Equal to the byte, fetch time included, so the table is the kept one.
    EXPECT_EQ(cached.out, first.out);
    EXPECT_FALSE(cached.err.contains("[ExchangeService]")) << cached.err.toStdString();

    // A refresh that fails says why and leaves the table as it was.
    const CliResult refreshed = run(*failing, {QStringLiteral("rates"), QStringLiteral("--refresh")});
    // Still 0 because a table was there to print; with none, the same failure exits with 1, as the
    // next test shows.
    ASSERT_EQ(refreshed.exitCode, 0);
    EXPECT_TRUE(refreshed.err.contains("[ExchangeService] refresh HTTP 500"));
    EXPECT_EQ(refreshed.out, first.out);
}

TEST_F(RatesQuotesCli, RatesWithoutAnyTableExitWithOne)
{
    const CliResult result = run(*failing, {QStringLiteral("rates"), QStringLiteral("--refresh")});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains("[ExchangeService] refresh HTTP 500"));
}

TEST_F(RatesQuotesCli, QuotesPrintEachGivenSymbolOnceInUpperCase)
{
    // Five arguments give four keys: " cba.ax" is trimmed and raised to CBA.AX, so the later
    // CBA.AX is a duplicate and the first position counts.
    const CliResult result = run(*healthy,
        {QStringLiteral("quotes"), QStringLiteral(" cba.ax"), QStringLiteral("^gspc"), QStringLiteral("CBA.AX"),
            QStringLiteral("nope.ax"), QStringLiteral("voo")});

    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // One unknown symbol does not fail the command: it is logged and printed as null beside the
    // others.
    EXPECT_TRUE(result.err.contains("[PriceService] NOPE.AX HTTP 404"));
    ordered_json out = parsed(result);
    ASSERT_TRUE(out.is_object());
    std::vector<std::string> keys;
    for (const auto& [key, value] : out.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"CBA.AX", "^GSPC", "NOPE.AX", "VOO"}));
    expectRecentLocalTime(out["CBA.AX"]["fetched"]);
    // Copied before the fetch times are erased below, to compare with what the cached run prints.
    const ordered_json fetched = out["CBA.AX"]["fetched"];
    // NOPE.AX is left out because its value is null, and erasing a key from null throws.
    for (const char* symbol : {"CBA.AX", "^GSPC", "VOO"})
        out[symbol].erase("fetched");
    EXPECT_EQ(out.dump(),
        R"({"CBA.AX":{"price":165.2,"currency":"AUD"},"^GSPC":{"price":6204.95},)"
        R"("NOPE.AX":null,"VOO":{"price":512.5,"currency":"USD"}})");

    // The next run starts from the cache; --force asks again and keeps the old price when that fails.
    const CliResult cached = run(*failing, {QStringLiteral("quotes"), QStringLiteral("CBA.AX")});
    ASSERT_EQ(cached.exitCode, 0);
    // The same fetch time as in the first run shows that the quote was not asked for again.
    EXPECT_EQ(parsed(cached)["CBA.AX"]["fetched"], fetched);
    EXPECT_FALSE(cached.err.contains("[PriceService]")) << cached.err.toStdString();
    const CliResult forced
        = run(*failing, {QStringLiteral("quotes"), QStringLiteral("--force"), QStringLiteral("CBA.AX")});
    ASSERT_EQ(forced.exitCode, 0);
    EXPECT_TRUE(forced.err.contains("[PriceService] CBA.AX HTTP 404"));
    EXPECT_EQ(parsed(forced)["CBA.AX"]["price"], 165.2);
}

TEST_F(RatesQuotesCli, MisuseIsAUsageError)
{
    // The flags are near misses of the real --force and --refresh: a misspelt flag has to be
    // refused, not ignored or taken for a symbol.
    for (const QStringList& args : {QStringList{QStringLiteral("quotes")},
             QStringList{QStringLiteral("quotes"), QStringLiteral("--forced"), QStringLiteral("X")},
             QStringList{QStringLiteral("rates"), QStringLiteral("--fresh")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CliResult result = run(*healthy, args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(result.err.startsWith("usage:"));
    }
}

} // namespace
} // namespace tessary::cli::testing
