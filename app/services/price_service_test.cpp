/*
 * Drives PriceService through real HTTP requests to a fake quotes server, with a fixed clock and a
 * fresh preferences store. The fixture points the service at the server through its environment
 * variable and waits for each coroutine, so the tests read as plain calls. They look at four
 * traces of a refresh: the requests the server saw, the quotes in the table, the text in the cache
 * and the lines in the log.
 */
#include "app/services/price_service.h"
#include "app/services/service_test_support.h"
#include "testing/fake_services/fake_quotes_server.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace tessary {
namespace {

using namespace std::chrono_literals;
using testing::FakeQuotesServer;
using testing::LogCapture;

const QString kKey = QString::fromLatin1(PriceService::cacheKey);

class PriceServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureApplication();
        prefs = testing::freshPreferences();
        PriceService::setTable({});
        // Reads the member at each call, so the service sees the fixture's time. The lambda holds
        // a pointer to the fixture, which is why TearDown must take it out before the fixture goes
        // away.
        PriceService::setClock([this] { return now; });
        PriceService::setRequestTimeout(10s);
        // The server has to listen before its address is put into the environment. If it cannot,
        // the assertion ends SetUp and the test body does not run.
        ASSERT_TRUE(server.listen());
        qputenv(PriceService::baseUrlVariable, server.baseUrl().toUtf8());
    }
    void TearDown() override
    {
        PriceService::setClock({});
        PriceService::setTable({});
        qunsetenv(PriceService::baseUrlVariable);
    }

    // The marker tells a cache that was never written from one that holds an empty text.
    QString cache() const { return prefs->getString(kKey).value_or(QStringLiteral("<none>")); }
    int refresh(const QStringList& symbols, bool force = false)
    {
        // Runs the event loop until the coroutine has finished, so network answers can arrive
        // while the test waits.
        return QCoro::waitFor(PriceService::refresh(symbols, force));
    }

    // The 125 milliseconds are there to show that the cache text keeps fractions of a second.
    DateTime now = DateTime::fromLocal(QDate(2025, 7, 3), QTime(14, 5, 0, 125));
    std::shared_ptr<platform::PreferencesStore> prefs;
    FakeQuotesServer server;
    LogCapture log;
};

TEST_F(PriceServiceTest, RefreshFetchesStoresAndCachesTheQuotes)
{
    server.setQuote(QStringLiteral("CBA.AX"), 165.2, QStringLiteral("AUD"));
    server.setQuote(QStringLiteral("VOO"), 512.75, std::nullopt);

    EXPECT_EQ(refresh({QStringLiteral("CBA.AX"), QStringLiteral("voo")}), 2);

    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].target, "/v8/finance/chart/CBA.AX?range=1d&interval=1d");
    EXPECT_EQ(server.requests()[0].headers.value("user-agent"), "Mozilla/5.0");
    EXPECT_EQ(server.requests()[1].target, "/v8/finance/chart/VOO?range=1d&interval=1d");
    // Looked up in upper case, whatever the caller's spelling.
    EXPECT_EQ(PriceService::price(QStringLiteral("cba.ax")), 165.2);
    const auto voo = PriceService::quote(QStringLiteral("Voo"));
    ASSERT_TRUE(voo);
    EXPECT_EQ(voo->price, 512.75);
    EXPECT_FALSE(voo->currency);
    EXPECT_EQ(voo->fetched, now);
    EXPECT_FALSE(PriceService::price(std::nullopt));
    // The entries follow the sorted keys of the table, not the order of the requests. VOO came
    // without a currency, so it has no such key.
    EXPECT_EQ(cache(),
        QStringLiteral(R"({"CBA.AX":{"price":165.2,"currency":"AUD","fetched":"2025-07-03T14:05:00.125"},)"
                       R"("VOO":{"price":512.75,"fetched":"2025-07-03T14:05:00.125"}})"));
    EXPECT_TRUE(LogCapture::lines().isEmpty()) << LogCapture::lines().join('\n').toStdString();

    // The next process starts from the cache.
    PriceService::setTable({});
    QCoro::waitFor(PriceService::init());
    EXPECT_EQ(PriceService::quote(QStringLiteral("CBA.AX"))->currency, QStringLiteral("AUD"));
    EXPECT_EQ(PriceService::quote(QStringLiteral("VOO"))->fetched, now);
    EXPECT_EQ(PriceService::table().size(), 2);
}

TEST_F(PriceServiceTest, SymbolsArePercentEncodedAsUriComponents)
{
    // Characters such as & = / ? and # would change the meaning of the address if sent bare. A
    // space must become %20, not a plus sign, and the marks in the fifth case must pass unchanged.
    const std::pair<const char*, QByteArray> cases[] = {
        {"^GSPC", "%5EGSPC"},
        {"BRK-B", "BRK-B"},
        {"A B", "A%20B"},
        {"X&Y=Z/W?", "X%26Y%3DZ%2FW%3F"},
        {"_.!~*'()", "_.!~*'()"},
        {"#+%", "%23%2B%25"},
    };
    for (const auto& [symbol, encoded] : cases) {
        SCOPED_TRACE(symbol);
        server.setQuote(QString::fromUtf8(symbol), 10.0);
        server.clearRequests();
        // No force is needed, since each symbol is new to the table and so has no quote that could
        // still be fresh.
        EXPECT_EQ(refresh({QString::fromUtf8(symbol)}), 1);
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].target, "/v8/finance/chart/" + encoded + "?range=1d&interval=1d");
    }
}

TEST_F(PriceServiceTest, SpellingsOfOneSymbolAreFetchedOnce)
{
    server.setQuote(QStringLiteral("CBA.AX"), 165.2);
    // The first three become CBA.AX once trimmed and put in upper case; the last two are empty
    // after trimming and are dropped.
    const QStringList spellings{QStringLiteral("  cba.ax "), QStringLiteral("CBA.AX"), QStringLiteral("Cba.Ax\t"),
        QStringLiteral("   "), QString()};

    EXPECT_EQ(refresh(spellings), 1);
    EXPECT_EQ(server.requestedSymbols(), QStringList{QStringLiteral("CBA.AX")});

    server.clearRequests();
    // Force overrides the age limit but not the check for repeated symbols, so there is still a
    // single request.
    EXPECT_EQ(refresh(spellings, true), 1);
    EXPECT_EQ(server.requestedSymbols(), QStringList{QStringLiteral("CBA.AX")});
    EXPECT_EQ(PriceService::table().keys(), QStringList{QStringLiteral("CBA.AX")});
}

TEST_F(PriceServiceTest, QuotesAreFetchedAgainFromSixHoursOnOrWithForce)
{
    struct Case {
        const char* name;
        qint64 ageSecs;
        bool force;
        bool fetched;
    };
    // The limit itself counts as old: at 21,599 seconds the quote is kept, at 21,600 it is fetched
    // again. Force ignores the age altogether.
    const Case cases[] = {
        {"5 h 59 min", 5 * 3600 + 59 * 60, false, false},
        {"5 h 59 min 59 s", 6 * 3600 - 1, false, false},
        {"exactly 6 h", 6 * 3600, false, true},
        {"a day", 24 * 3600, false, true},
        {"just fetched, forced", 0, true, true},
    };
    server.setQuote(QStringLiteral("CBA.AX"), 170.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quote old{160.0, QStringLiteral("AUD"), now.addSecs(-c.ageSecs)};
        PriceService::setTable({{QStringLiteral("CBA.AX"), old}});
        // A marker and not a real cache: if it is still there after the refresh, nothing was
        // saved.
        prefs->setString(kKey, QStringLiteral("untouched"));
        server.clearRequests();

        EXPECT_EQ(refresh({QStringLiteral("CBA.AX")}, c.force), c.fetched ? 1 : 0);

        EXPECT_EQ(server.requests().size(), c.fetched ? 1 : 0);
        // The held quote is 160 and the server offers 170, so the price shows which of the two is
        // in the table.
        EXPECT_EQ(PriceService::price(QStringLiteral("CBA.AX")), c.fetched ? 170.0 : 160.0);
        // A refresh that fetched nothing leaves the cache as it was.
        EXPECT_EQ(cache() == QStringLiteral("untouched"), !c.fetched);
    }
}

TEST_F(PriceServiceTest, AnswersWithoutAPriceYieldNothingAndLogNothing)
{
    // The result is null, empty or missing, or the price is missing or null. These are valid
    // answers that hold no price, unlike the wrong types in the failure test below, which are
    // logged.
    const char* bodies[] = {
        R"({"chart":{"result":null,"error":null}})",
        R"({"chart":{"result":[],"error":null}})",
        R"({"chart":{"error":null}})",
        R"({"chart":{"result":[{"meta":{"currency":"AUD","symbol":"CBA.AX"}}],"error":null}})",
        R"({"chart":{"result":[{"meta":{"currency":"AUD","regularMarketPrice":null}}],"error":null}})",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        server.setReply(QStringLiteral("CBA.AX"), 200, body);
        // Nothing is stored in any pass, so the symbol stays without a quote and the next body is
        // requested without force.
        EXPECT_EQ(refresh({QStringLiteral("CBA.AX")}), 0);
        EXPECT_TRUE(PriceService::table().isEmpty());
        EXPECT_EQ(cache(), QStringLiteral("<none>"));
    }
    EXPECT_TRUE(LogCapture::lines().isEmpty()) << LogCapture::lines().join('\n').toStdString();
}

TEST_F(PriceServiceTest, FailedFetchKeepsTheOlderQuoteAndTheCache)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        int delayMs;
        QString logPrefix;
    };
    // The first two fail on the status, the next five on the content of a 200 answer. The last
    // body is a good one, so only its delay of 1500 ms against the time-out of 200 ms can make it
    // fail.
    const Case cases[] = {
        {"server error", 500, "oops", 0, QStringLiteral("[PriceService] CBA.AX HTTP 500")},
        {"rate limited", 429, "Too Many Requests", 0, QStringLiteral("[PriceService] CBA.AX HTTP 429")},
        {"not JSON", 200, "<html></html>", 0, QStringLiteral("[PriceService] CBA.AX fetch error: ")},
        {"top is an array", 200, "[]", 0, QStringLiteral("[PriceService] CBA.AX fetch error: ")},
        {"chart missing", 200, "{}", 0, QStringLiteral("[PriceService] CBA.AX fetch error: ")},
        {"meta a string", 200, R"({"chart":{"result":[{"meta":"x"}]}})", 0,
            QStringLiteral("[PriceService] CBA.AX fetch error: ")},
        {"price a string", 200, R"({"chart":{"result":[{"meta":{"regularMarketPrice":"1.5"}}]}})", 0,
            QStringLiteral("[PriceService] CBA.AX fetch error: ")},
        {"slower than the time-out", 200, FakeQuotesServer::chartBody(QStringLiteral("CBA.AX"), 1.0, std::nullopt),
            1500, QStringLiteral("[PriceService] CBA.AX fetch error: Operation canceled")},
    };
    PriceService::setRequestTimeout(200ms);
    // Seven hours is past the age limit, so an unforced refresh does send a request.
    const Quote old{160.0, QStringLiteral("AUD"), now.addSecs(-7 * 3600)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PriceService::setTable({{QStringLiteral("CBA.AX"), old}});
        prefs->setString(kKey, QStringLiteral("untouched"));
        server.setReply(QStringLiteral("CBA.AX"), c.status, c.body);
        // Set in each pass, so the delay of one case cannot carry over to another.
        server.setDelayMs(c.delayMs);
        LogCapture::lines().clear();

        EXPECT_EQ(refresh({QStringLiteral("cba.ax")}), 0);

        EXPECT_EQ(PriceService::price(QStringLiteral("CBA.AX")), 160.0);
        EXPECT_EQ(cache(), QStringLiteral("untouched"));
        // One failure gives exactly one line, which is why the log is emptied before each refresh.
        ASSERT_EQ(LogCapture::lines().size(), 1);
        EXPECT_TRUE(LogCapture::lines().first().startsWith(c.logPrefix)) << LogCapture::lines().first().toStdString();
    }
}

TEST_F(PriceServiceTest, UnknownSymbolIsLoggedEveryTimeAndOthersStillCount)
{
    server.setQuote(QStringLiteral("VOO"), 500.0);
    // The second run shows that a failed symbol is not remembered: it is asked for and logged
    // again.
    for (int run = 0; run < 2; ++run) {
        LogCapture::lines().clear();
        // The unknown symbol comes first and does not stop the loop, and only VOO is counted.
        // Without force, VOO would still be fresh in the second run and the count would be 0.
        EXPECT_EQ(refresh({QStringLiteral("NOPE.AX"), QStringLiteral("VOO")}, true), 1);
        EXPECT_EQ(LogCapture::lines(), QStringList{QStringLiteral("[PriceService] NOPE.AX HTTP 404")});
    }
    EXPECT_FALSE(PriceService::quote(QStringLiteral("NOPE.AX")));
    EXPECT_EQ(PriceService::price(QStringLiteral("VOO")), 500.0);
}

TEST_F(PriceServiceTest, CacheThatDoesNotDecodeLeavesTheTable)
{
    // The damage goes from broken syntax through a wrong outer type to single bad fields. In the
    // last text VOO decodes well before CBA.AX fails on its null price, so a load that stored
    // entries one by one would leave VOO in the table.
    const char* caches[] = {
        "{not json",
        R"(["CBA.AX"])",
        R"({"CBA.AX":165.2})",
        R"({"CBA.AX":{"price":"165.2","fetched":"2025-07-03T10:00:00.000"}})",
        R"({"CBA.AX":{"price":165.2}})",
        R"({"CBA.AX":{"price":165.2,"fetched":"soon"}})",
        R"({"CBA.AX":{"price":165.2,"currency":36,"fetched":"2025-07-03T10:00:00.000"}})",
        R"({"VOO":{"price":1,"fetched":"2025-07-03T10:00:00.000"},"CBA.AX":{"price":null,"fetched":"2025-07-03T10:00:00.000"}})",
    };
    // Its symbol appears in none of the texts, so finding it alone in the table proves that
    // nothing was replaced or added.
    const Quote held{150.0, std::nullopt, now};
    for (const char* text : caches) {
        SCOPED_TRACE(text);
        PriceService::setTable({{QStringLiteral("BHP.AX"), held}});
        prefs->setString(kKey, QString::fromUtf8(text));
        LogCapture::lines().clear();

        QCoro::waitFor(PriceService::init());

        EXPECT_EQ(PriceService::table().keys(), QStringList{QStringLiteral("BHP.AX")});
        ASSERT_EQ(LogCapture::lines().size(), 1);
        EXPECT_TRUE(LogCapture::lines().first().startsWith(QStringLiteral("[PriceService] cache load error: ")));
    }
}

TEST_F(PriceServiceTest, GoodCacheReplacesTheWholeTable)
{
    // BHP.AX is missing from the cache below and must be gone afterwards: loading replaces the
    // table and does not merge into it.
    PriceService::setTable({{QStringLiteral("BHP.AX"), Quote{150.0, std::nullopt, now}}});
    // The price 165 is a whole number in the JSON and must still be accepted. One time has no zone
    // and the other ends in Z for UTC, so both forms have to be readable.
    prefs->setString(kKey,
        QStringLiteral(R"({"CBA.AX":{"price":165,"fetched":"2025-07-03T10:00:00.000"},)"
                       R"("VOO":{"price":512.5,"currency":"USD","fetched":"2025-07-02T23:00:00.000Z"}})"));

    QCoro::waitFor(PriceService::init());

    EXPECT_EQ(PriceService::table().keys(), (QStringList{QStringLiteral("CBA.AX"), QStringLiteral("VOO")}));
    EXPECT_EQ(PriceService::price(QStringLiteral("CBA.AX")), 165.0);
    EXPECT_EQ(PriceService::quote(QStringLiteral("VOO"))->currency, QStringLiteral("USD"));
    // Compared with the same text parsed directly, so the check holds in any time zone.
    EXPECT_EQ(PriceService::quote(QStringLiteral("VOO"))->fetched, *DateTime::parse(u"2025-07-02T23:00:00.000Z"));
    EXPECT_TRUE(LogCapture::lines().isEmpty());
}

} // namespace
} // namespace tessary
