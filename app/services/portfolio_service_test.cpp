/*
 * Checks how accounts are valued from their own figures, the exchange rates and the share quotes.
 * The tests build accounts from plain fields or from a list of events, put rates and quotes into
 * the two static services, and compare the results with sums small enough to do by hand. An absent
 * result is tested as carefully as a number, since it must not be mistaken for a value of zero.
 */
#include "app/services/exchange_service.h"
#include "app/services/portfolio_service.h"
#include "app/services/price_service.h"

#include <gtest/gtest.h>

using namespace tessary;
using K = AccountEventType;

namespace {

class Valuation : public ::testing::Test {
protected:
    // Rates and quotes outlive a single test, so both are emptied first; otherwise a quote set by
    // one test would price the holdings of the next.
    void SetUp() override
    {
        ExchangeService::setRates(std::nullopt);
        PriceService::setTable({});
    }
    void TearDown() override { SetUp(); }

    static DateTime at(int y, int m, int d) { return DateTime::fromLocal(QDate(y, m, d), QTime(12, 0)); }
    // Overwrites the name and type in f and keeps the rest, such as symbol and manualPrice. The
    // number of units comes from the entries.
    static Account holding(QList<AccountEvent> entries, AccountFields f = {})
    {
        f.name = QStringLiteral("H");
        f.type = AccountType::shares;
        return Account(f).rebuilt(entries);
    }
    static AccountEvent entry(K type, DateTime date, AccountEventFields f = {})
    {
        f.type = type;
        f.date = date;
        return AccountEvent(f);
    }
};

} // namespace

TEST_F(Valuation, AudAccountNeedsNoRates)
{
    // No currency is given and no rates are set, yet an AUD value comes out: the default currency
    // needs no conversion.
    const Account s(AccountFields{.name = QStringLiteral("S"), .type = AccountType::savings, .currentBalance = 1000});
    EXPECT_EQ(PortfolioService::nativeValue(s), 1000.0);
    EXPECT_EQ(PortfolioService::audValue(s), 1000.0);
}

TEST_F(Valuation, ForeignAccountUsesTheRateTable)
{
    const Account usd(
        AccountFields{.name = QStringLiteral("U"), .currency = QStringLiteral("USD"), .currentBalance = 100});
    EXPECT_FALSE(PortfolioService::audValue(usd));
    ExchangeService::setRates(RateTable{{QStringLiteral("USD"), 0.65}, {QStringLiteral("XXX"), 0}});
    // A rate is the amount of foreign currency for one Australian dollar, so conversion divides:
    // 100 / 0.65 = 153.846.
    EXPECT_NEAR(*PortfolioService::audValue(usd), 153.846153846, 1e-6);
    EXPECT_EQ(ExchangeService::rateFromAud(QStringLiteral("USD")), 0.65);
    // AUD is not in the table set above; its rate of 1 does not depend on it.
    EXPECT_EQ(ExchangeService::rateFromAud(QStringLiteral("AUD")), 1.0);
    EXPECT_FALSE(ExchangeService::toAud(QStringLiteral("XXX"), 5)); // a zero rate is no rate
    EXPECT_FALSE(ExchangeService::toAud(QStringLiteral("usd"), 5)); // codes compare exactly
    EXPECT_FALSE(ExchangeService::rateFromAud(QStringLiteral("GBP")));
}

TEST_F(Valuation, PriceComesFromQuoteThenRecordedThenManual)
{
    // The sources are added from the weakest to the strongest, each overriding the one before: 10
    // units at the manual 2.5 give 25, at the recorded 3 give 30, and at the quoted 4 give 40. The
    // quote is found although the account spells its symbol in lower case.
    const Account h = holding(
        {entry(K::created, at(2025, 1, 1), {.amount = 10})}, {.symbol = QStringLiteral("cba.ax"), .manualPrice = 2.5});
    EXPECT_EQ(PortfolioService::nativeValue(h), 25.0);
    const Account priced = h.applyEvent(entry(K::priceUpdate, at(2025, 2, 1), {.price = 3}));
    EXPECT_EQ(PortfolioService::nativeValue(priced), 30.0);
    PriceService::setQuote(QStringLiteral("CBA.AX"), Quote{.price = 4, .fetched = DateTime::now()});
    EXPECT_EQ(PortfolioService::priceFor(priced), 4.0);
    EXPECT_EQ(PortfolioService::nativeValue(priced), 40.0);
    const Account bare = holding({entry(K::created, at(2025, 1, 1), {.amount = 10})});
    // Units without a price from any source have no value, rather than a value of 0.
    EXPECT_FALSE(PortfolioService::nativeValue(bare));
    EXPECT_FALSE(
        PortfolioService::priceFor(Account(AccountFields{.name = QStringLiteral("S"), .type = AccountType::savings})));
}

TEST_F(Valuation, ChangeSinceFinancialYearStart)
{
    const DateTime july1 = DateTime::localMidnight(QDate(2025, 7, 1));
    // Passed in explicitly, so that the year start is 1 July 2025 whenever the test runs.
    const DateTime now = at(2025, 9, 1);
    // Empty at 1 July (bought on 1 July itself): counts from zero without a recorded price.
    const Account bought
        = holding({entry(K::buy, july1, {.amount = 10}), entry(K::priceUpdate, at(2025, 8, 1), {.price = 2})});
    EXPECT_EQ(PortfolioService::nativeValueAt(bought, july1), 0.0);
    // 10 units at 2 are worth 20 now, less 0 at the start of the year.
    EXPECT_EQ(PortfolioService::changeSinceFYStart(bought, now), 20.0);
    // Held before 1 July with a price recorded then.
    const Account held = holding({entry(K::created, at(2025, 1, 1), {.amount = 10, .price = 1.5}),
        entry(K::priceUpdate, at(2025, 8, 1), {.price = 2})});
    // 10 × 2 now less 10 × 1.5 on 1 July leaves 5.
    EXPECT_EQ(PortfolioService::changeSinceFYStart(held, now), 5.0);
    // Held before 1 July without any recorded price: no change can be told.
    const Account unpriced = holding(
        {entry(K::created, at(2025, 1, 1), {.amount = 10}), entry(K::priceUpdate, at(2025, 8, 1), {.price = 2})});
    EXPECT_FALSE(PortfolioService::changeSinceFYStart(unpriced, now));
    // A bank account's change is in its own currency, never converted.
    const Account usd = Account(AccountFields{.name = QStringLiteral("U"), .currency = QStringLiteral("USD")})
                            .rebuilt({entry(K::created, at(2025, 6, 1), {.amount = 100}),
                                entry(K::deposit, at(2025, 8, 1), {.amount = 50})});
    // 150 now less 100 on 1 July. No rates are set, so a conversion would have had nothing to work
    // with.
    EXPECT_EQ(PortfolioService::changeSinceFYStart(usd, now), 50.0);
}

TEST_F(Valuation, EstimatedMonthly)
{
    const Account s(AccountFields{
        .name = QStringLiteral("S"), .type = AccountType::savings, .currentBalance = 12000, .currentRate = 5});
    // 12000 at 5 % a year is 600, or 50 a month.
    EXPECT_EQ(PortfolioService::estimatedMonthly(s), 50.0);
    // A zero rate gives no estimate instead of an estimate of 0.
    EXPECT_FALSE(PortfolioService::estimatedMonthly(s.copyWith({.currentRate = 0.0})));
    EXPECT_FALSE(PortfolioService::estimatedMonthly(s.copyWith({.type = AccountType::shares})));
    EXPECT_TRUE(PortfolioService::estimatedMonthly(s.copyWith({.type = AccountType::offset})));
}
