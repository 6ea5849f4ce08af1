/*
 * Runs ExchangeService against a fake rates server, a fresh preferences store and a clock the
 * tests can move. A typical test sets the server's reply or the cached text, waits for refresh()
 * or init(), and then compares the table, dates, cache text, request count and log. The service
 * keeps its state in statics that outlast a test, so the fixture clears them before and after each
 * one, and the loops clear or set them again for each case.
 */
#include "app/services/exchange_service.h"
#include "app/services/service_test_support.h"
#include "testing/fake_services/fake_rates_server.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using namespace std::chrono_literals;
using testing::FakeRatesServer;
using testing::LogCapture;

const QString kKey = QString::fromLatin1(ExchangeService::cacheKey);

class ExchangeServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureApplication();
        prefs = testing::freshPreferences();
        ExchangeService::setRates(std::nullopt);
        // The lambda reads the fixture's member at each call, so a test that changes now also
        // moves the service's clock.
        ExchangeService::setClock([this] { return now; });
        ExchangeService::setRequestTimeout(10s);
        ASSERT_TRUE(server.listen());
        // The environment variable has the highest rank among the address sources, so requests go
        // to the fake server.
        qputenv(ExchangeService::baseUrlVariable, server.baseUrl().toUtf8());
    }
    void TearDown() override
    {
        // The clock set in SetUp points into this fixture and must be gone before the fixture is
        // destroyed.
        ExchangeService::setClock({});
        ExchangeService::setRates(std::nullopt);
        qunsetenv(ExchangeService::baseUrlVariable);
    }

    // The marker text makes a missing entry visible in a failed comparison and keeps it apart from
    // an empty one.
    QString cache() const { return prefs->getString(kKey).value_or(QStringLiteral("<none>")); }
    // Takes a piece of JSON, not plain text: the caller supplies the quotes around a time, or
    // passes a bare null.
    static QString cacheWithFetched(const QString& fetchedJson)
    {
        return QStringLiteral(R"({"rates":{"USD":0.6},"date":"2025-06-30T00:00:00.000","fetched":%1})")
            .arg(fetchedJson);
    }

    // The 250 milliseconds reappear in the expected cache text, which shows that the fetch time is
    // saved to the millisecond.
    DateTime now = DateTime::fromLocal(QDate(2025, 7, 3), QTime(9, 30, 15, 250));
    std::shared_ptr<platform::PreferencesStore> prefs;
    FakeRatesServer server;
    LogCapture log;
};

// Starts with the variable set and takes the sources away one at a time. The setting ends in a
// slash and the expected address does not, which matters because refresh() appends "/latest" to
// it.
TEST_F(ExchangeServiceTest, AddressComesFromTheEnvironmentThenTheSettingThenTheDefault)
{
    EXPECT_EQ(ExchangeService::baseUrl(), server.baseUrl());
    prefs->setString(QLatin1String(ExchangeService::baseUrlSetting), QStringLiteral("http://127.0.0.1:9/"));
    EXPECT_EQ(ExchangeService::baseUrl(), server.baseUrl());
    qunsetenv(ExchangeService::baseUrlVariable);
    EXPECT_EQ(ExchangeService::baseUrl(), QStringLiteral("http://127.0.0.1:9"));
    prefs->remove(QLatin1String(ExchangeService::baseUrlSetting));
    EXPECT_EQ(ExchangeService::baseUrl(), QLatin1String(ExchangeService::defaultBaseUrl));
}

TEST_F(ExchangeServiceTest, RefreshStoresTheTableAndWritesTheCacheInItsExactForm)
{
    server.setReply(
        200, R"({"amount":1.0,"base":"AUD","date":"2025-07-02","rates":{"JPY":94.62,"NZD":1,"USD":0.6547}})");

    EXPECT_TRUE(QCoro::waitFor(ExchangeService::refresh()));

    ASSERT_TRUE(ExchangeService::rates());
    // The reply lists NZD as the integer 1, so this also covers the conversion to double.
    EXPECT_EQ(*ExchangeService::rates(), (RateTable{{"JPY", 94.62}, {"NZD", 1.0}, {"USD", 0.6547}}));
    EXPECT_EQ(ExchangeService::ratesDate(), DateTime::localMidnight(QDate(2025, 7, 2)));
    EXPECT_EQ(ExchangeService::fetchedAt(), now);
    // The integer rate comes back as a real.
    EXPECT_EQ(cache(),
        QStringLiteral(R"({"rates":{"JPY":94.62,"NZD":1.0,"USD":0.6547},)"
                       R"("date":"2025-07-02T00:00:00.000","fetched":"2025-07-03T09:30:15.250"})"));
    EXPECT_EQ(LogCapture::lines(),
        QStringList{QStringLiteral("[ExchangeService] refreshed 3 rates dated 2025-07-02T00:00:00.000")});
    EXPECT_EQ(ExchangeService::toAud(QStringLiteral("USD"), 65.47).value_or(-1), 100.0);

    // The next process starts from the cache without a request.
    ExchangeService::setRates(std::nullopt);
    // One minute is well inside the 18 hours, so init() must be content with the cache and the
    // request count must stay at 1.
    now = now.addSecs(60);
    QCoro::waitFor(ExchangeService::init());
    EXPECT_EQ(server.fetchCount(), 1);
    EXPECT_EQ(ExchangeService::rates()->value(QStringLiteral("NZD")), 1.0);
    EXPECT_EQ(ExchangeService::ratesDate(), DateTime::localMidnight(QDate(2025, 7, 2)));
    // Still the time of the original fetch: loading the cache must not count as fetching anew.
    EXPECT_EQ(ExchangeService::fetchedAt(), now.addSecs(-60));
}

TEST_F(ExchangeServiceTest, AnswerWithoutDateStillStoresTheRates)
{
    server.setRates({{QStringLiteral("USD"), 0.65}}, std::nullopt);

    EXPECT_TRUE(QCoro::waitFor(ExchangeService::refresh()));

    EXPECT_EQ(ExchangeService::rates()->value(QStringLiteral("USD")), 0.65);
    EXPECT_FALSE(ExchangeService::ratesDate());
    EXPECT_EQ(cache(), QStringLiteral(R"({"rates":{"USD":0.65},"date":null,"fetched":"2025-07-03T09:30:15.250"})"));
    EXPECT_EQ(LogCapture::lines(), QStringList{QStringLiteral("[ExchangeService] refreshed 1 rates dated null")});
}

TEST_F(ExchangeServiceTest, InitFetchesOnlyWhenTheCacheIsMissingOrOlderThan18Hours)
{
    struct Case {
        const char* name;
        std::optional<QString> cache;
        int fetches;
    };
    // Gives a time that many seconds before now, already in JSON quotes for cacheWithFetched().
    const auto at
        = [this](qint64 secsAgo) { return QLatin1Char('"') + now.addSecs(-secsAgo).toString() + QLatin1Char('"'); };
    // The limit is 64,800 seconds, so the cases on either side of it are 64,800, which is still
    // fresh, and 64,801, which fetches. A fetch time that is null, missing or unreadable has to
    // fetch as well.
    const Case cases[] = {
        {"no cache", std::nullopt, 1},
        {"17 hours", cacheWithFetched(at(17 * 3600)), 0},
        {"exactly 18 hours", cacheWithFetched(at(18 * 3600)), 0},
        {"18 hours 1 second", cacheWithFetched(at(18 * 3600 + 1)), 1},
        {"fetched null", cacheWithFetched(QStringLiteral("null")), 1},
        {"fetched missing", QStringLiteral(R"({"rates":{"USD":0.6},"date":null})"), 1},
        {"fetched not a date-time", cacheWithFetched(QStringLiteral(R"("yesterday")")), 1},
    };
    // The server's count runs on through all cases, so each case is judged by the difference.
    int fetchesBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // init() also accepts a fetch time already in memory, so one left by the previous case
        // would hide the need to fetch.
        ExchangeService::setRates(std::nullopt);
        if (c.cache)
            prefs->setString(kKey, *c.cache);
        else
            prefs->remove(kKey);

        QCoro::waitFor(ExchangeService::init());

        EXPECT_EQ(server.fetchCount() - fetchesBefore, c.fetches);
        fetchesBefore = server.fetchCount();
        ASSERT_TRUE(ExchangeService::rates());
        // The size shows where the table came from: the server's sample after a fetch, or the
        // single USD rate of the cached text.
        EXPECT_EQ(ExchangeService::rates()->size(), c.fetches ? FakeRatesServer::sampleRates().size() : 1);
    }
    // An unreadable fetch time such as "yesterday" simply counts as absent; it is not reported as
    // a damaged cache.
    EXPECT_TRUE(LogCapture::startingWith(QStringLiteral("[ExchangeService] cache load error")).isEmpty());
}

TEST_F(ExchangeServiceTest, FailedFetchKeepsTableDateTimeAndCache)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        int delayMs;
        QString logPrefix;
    };
    // The cases fail at successive stages: the HTTP status, JSON parsing, the shape of the answer,
    // a single rate, the date, and the time-out. Those with a usable rate offer one other than
    // 0.6, so a table that was partly replaced would show.
    const Case cases[] = {
        {"server error", 500, R"({"message":"oops"})", 0, QStringLiteral("[ExchangeService] refresh HTTP 500")},
        {"not found", 404, R"({"message":"not found"})", 0, QStringLiteral("[ExchangeService] refresh HTTP 404")},
        {"not JSON", 200, "<html>maintenance</html>", 0, QStringLiteral("[ExchangeService] refresh error: ")},
        {"array", 200, "[1,2]", 0, QStringLiteral("[ExchangeService] refresh error: ")},
        {"no rates", 200, R"({"base":"AUD","date":"2025-07-02"})", 0,
            QStringLiteral("[ExchangeService] refresh error: ")},
        {"rates a list", 200, R"({"date":"2025-07-02","rates":[0.6]})", 0,
            QStringLiteral("[ExchangeService] refresh error: ")},
        {"rate a string", 200, R"({"date":"2025-07-02","rates":{"USD":"0.6","EUR":0.5}})", 0,
            QStringLiteral("[ExchangeService] refresh error: ")},
        {"date a number", 200, R"({"date":20250702,"rates":{"USD":0.7}})", 0,
            QStringLiteral("[ExchangeService] refresh error: ")},
        {"slower than the time-out", 200, R"({"date":"2025-07-02","rates":{"USD":0.7}})", 1500,
            QStringLiteral("[ExchangeService] refresh error: Operation canceled")},
    };
    // Far below the 1500 ms delay of the last case, so that request is cut off before its
    // otherwise valid answer arrives.
    ExchangeService::setRequestTimeout(200ms);
    const QString stored = cacheWithFetched(QStringLiteral(R"("2025-07-01T08:00:00.000")"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs->setString(kKey, stored);
        const DateTime fetched = DateTime::fromLocal(QDate(2025, 7, 1), QTime(8, 0));
        // Memory is given the same rate, date and fetch time as the stored text, so both can be
        // checked for being untouched.
        ExchangeService::setRates(
            RateTable{{QStringLiteral("USD"), 0.6}}, DateTime::localMidnight(QDate(2025, 6, 30)), fetched);
        server.setReply(c.status, c.body);
        server.setDelayMs(c.delayMs);
        // Each case must log exactly one line, so lines from the previous case have to go first.
        LogCapture::lines().clear();

        EXPECT_FALSE(QCoro::waitFor(ExchangeService::refresh()));

        EXPECT_EQ(*ExchangeService::rates(), (RateTable{{QStringLiteral("USD"), 0.6}}));
        EXPECT_EQ(ExchangeService::ratesDate(), DateTime::localMidnight(QDate(2025, 6, 30)));
        EXPECT_EQ(ExchangeService::fetchedAt(), fetched);
        EXPECT_EQ(cache(), stored);
        ASSERT_EQ(LogCapture::lines().size(), 1);
        EXPECT_TRUE(LogCapture::lines().first().startsWith(c.logPrefix)) << LogCapture::lines().first().toStdString();
    }
}

TEST_F(ExchangeServiceTest, UnreachableServiceIsLoggedAndNothingChanges)
{
    // Replaces the fake server's address with a local port where the connection is expected to be
    // refused.
    qputenv(ExchangeService::baseUrlVariable, "http://127.0.0.1:1");

    EXPECT_FALSE(QCoro::waitFor(ExchangeService::refresh()));

    EXPECT_FALSE(ExchangeService::rates());
    EXPECT_EQ(cache(), QStringLiteral("<none>"));
    EXPECT_EQ(LogCapture::lines(), QStringList{QStringLiteral("[ExchangeService] refresh error: Connection refused")});
}

TEST_F(ExchangeServiceTest, CacheThatDoesNotDecodeIsLoggedAndInitFetches)
{
    // Each text fails at a different check in loadCache() or rateTableFrom(). The last two carry a
    // fetch time only about half an hour old, yet init() must fetch, because the bad rates throw
    // before that time is read.
    const char* caches[] = {
        "not json at all",
        "[]",
        R"({"date":null,"fetched":null})",
        R"({"rates":{"USD":"0.6"},"date":null,"fetched":"2025-07-03T09:00:00.000"})",
        R"({"rates":[],"date":null,"fetched":"2025-07-03T09:00:00.000"})",
    };
    for (const char* text : caches) {
        SCOPED_TRACE(text);
        ExchangeService::setRates(std::nullopt);
        prefs->setString(kKey, QString::fromUtf8(text));
        LogCapture::lines().clear();
        const int before = server.fetchCount();

        QCoro::waitFor(ExchangeService::init());

        EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[ExchangeService] cache load error: ")).size(), 1);
        EXPECT_EQ(server.fetchCount(), before + 1);
        EXPECT_EQ(*ExchangeService::rates(), FakeRatesServer::sampleRates());
    }
}

TEST_F(ExchangeServiceTest, CacheReadUpToItsFaultKeepsWhatWasRead)
{
    // The rates come before the bad "date"; the fetch time already held stays, so init does not fetch.
    prefs->setString(kKey, QStringLiteral(R"({"rates":{"USD":0.6},"date":7,"fetched":null})"));
    // A fetch time one minute old is put in memory without any rates. The load stops at "date",
    // before "fetched" is reached, so this time survives and counts as fresh.
    ExchangeService::setRates(std::nullopt, std::nullopt, now.addSecs(-60));

    QCoro::waitFor(ExchangeService::init());

    EXPECT_EQ(LogCapture::startingWith(QStringLiteral("[ExchangeService] cache load error: ")).size(), 1);
    EXPECT_EQ(*ExchangeService::rates(), (RateTable{{QStringLiteral("USD"), 0.6}}));
    EXPECT_EQ(server.fetchCount(), 0);
}

} // namespace
} // namespace tessary
