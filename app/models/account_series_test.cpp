/*
 * Checks the account series, the portfolio totals and the income per financial year against
 * figures worked out by hand. The helpers build entries in local time, put them unreplayed into an
 * account and supply rates from a small table. The first test compares single points case by case,
 * the second follows the merged total step by step, and the third checks the July boundary and
 * then the income sums that depend on it.
 */
#include "app/models/account_series.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace tessary;
using K = AccountEventType;

namespace {

// Built from local time because days and financial years go by the local calendar. Noon as the
// default keeps entries well away from the day's edges.
DateTime at(int y, int m, int d, int hour = 12, int minute = 0)
{
    return DateTime::fromLocal(QDate(y, m, d), QTime(hour, minute));
}

// The type and date given here overwrite those in the fields, so a caller lists only the figures.
// No id is set in these tests, so each entry gets its own, which later tells the entries apart.
AccountEvent entry(K type, DateTime date, AccountEventFields f = {})
{
    f.type = type;
    f.date = date;
    return AccountEvent(f);
}

// By default an open AUD account, whose AUD figures equal its plain ones without any rate.
Account account(
    AccountType type, QList<AccountEvent> entries, QString currency = QStringLiteral("AUD"), bool closed = false)
{
    Account a(
        AccountFields{.name = QStringLiteral("A"), .type = type, .currency = std::move(currency), .isClosed = closed});
    // Stored histories are replayed already; the series must not depend on it, so give it raw.
    return a.copyWith({.events = entries});
}

// The map is captured by copy, so the returned function can outlive the argument. The currency is
// ignored, and a day not in the map has no rate.
RateOnDay table(std::map<QDate, double> byDay)
{
    return [byDay](const QString&, QDate day) -> std::optional<double> {
        const auto found = byDay.find(day);
        return found == byDay.end() ? std::nullopt : std::optional<double>(found->second);
    };
}

// Stands for an expected absent figure in the case tables.
const std::optional<double> gap;

} // namespace

// Runs whole histories through the replay and compares each point's value, AUD value and income.
TEST(AccountSeries, OnePointPerEntryWithTheReplayedFigures)
{
    // The three lists follow replay order, which can differ from the order in which a case gives
    // its entries.
    struct Case {
        const char* what;
        Account account;
        RateOnDay rates;
        std::vector<std::optional<double>> values;
        std::vector<std::optional<double>> aud;
        std::vector<double> earned;
    };
    // An empty table is still a callable function that answers "no rate", which is not the same
    // path as passing no function at all.
    const RateOnDay none = table({});
    // In the shares case 100 units at 10 make 1000. Buying 50 at 11 gives 150 units still valued
    // at 10, so 1500; the price update to 12 makes 1800, selling 30 leaves 120 × 12 = 1440, and
    // 9.5 gives 1140, which the dividend leaves alone. In the foreign case 100 / 0.5 is 200 and
    // 210 / 0.8 is 262.5, while the 10 earned stays in USD.
    const Case cases[] = {
        {"savings: interest with a bonus, then a correction",
            account(AccountType::savings,
                {entry(K::created, at(2024, 1, 1), {.amount = 1000, .rate = 4}),
                    entry(K::interest, at(2024, 2, 1), {.amount = 10, .bonus = 2}),
                    entry(K::rateChange, at(2024, 2, 15), {.rate = 5}),
                    entry(K::balanceUpdate, at(2024, 3, 1), {.amount = 1005})}),
            none, {1000, 1012, 1012, 1005}, {1000, 1012, 1012, 1005}, {0, 12, 0, 0}},
        {"shares: buys and sells at the last price, daily prices, a dividend",
            account(AccountType::shares,
                {entry(K::created, at(2024, 1, 1), {.amount = 100, .price = 10}),
                    entry(K::buy, at(2024, 1, 2), {.amount = 50, .price = 11}),
                    entry(K::priceUpdate, at(2024, 1, 3), {.price = 12}),
                    entry(K::sell, at(2024, 1, 4), {.amount = 30, .price = 12}),
                    entry(K::priceUpdate, at(2024, 1, 5), {.price = 9.5}),
                    entry(K::dividend, at(2024, 1, 6), {.amount = 40})}),
            none, {1000, 1500, 1800, 1440, 1140, 1140}, {1000, 1500, 1800, 1440, 1140, 1140}, {0, 0, 0, 0, 0, 40}},
        {"shares without a price: empty is worth nothing, units without a price are a gap",
            account(AccountType::shares,
                {entry(K::created, at(2024, 1, 1), {.amount = 0}), entry(K::buy, at(2024, 1, 2), {.amount = 5}),
                    entry(K::priceUpdate, at(2024, 1, 3), {.price = 2})}),
            none, {0, gap, 10}, {0, gap, 10}, {0, 0, 0}},
        {"entries on one instant keep their given order; an earlier one given last goes first",
            account(AccountType::savings,
                {entry(K::created, at(2024, 1, 1), {.amount = 100}), entry(K::deposit, at(2024, 5, 1), {.amount = 50}),
                    entry(K::balanceUpdate, at(2024, 5, 1), {.amount = 120}),
                    entry(K::deposit, at(2024, 5, 1), {.amount = 1}),
                    entry(K::interest, at(2024, 4, 1), {.amount = 3})}),
            none, {100, 103, 153, 120, 121}, {100, 103, 153, 120, 121}, {0, 3, 0, 0, 0}},
        {"foreign currency with the rate of each day, a gap on a day with none",
            account(AccountType::savings,
                {entry(K::created, at(2024, 1, 1), {.amount = 100}), entry(K::deposit, at(2024, 1, 2), {.amount = 100}),
                    entry(K::interest, at(2024, 1, 3), {.amount = 10})},
                QStringLiteral("USD")),
            table({{QDate(2024, 1, 1), 0.5}, {QDate(2024, 1, 3), 0.8}}), {100, 200, 210}, {200, gap, 262.5},
            {0, 0, 10}},
        {"foreign currency with no rate at all",
            account(AccountType::savings, {entry(K::created, at(2024, 1, 1), {.amount = 100})}, QStringLiteral("IDR")),
            none, {100}, {gap}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AccountSeries s = AccountSeries::of(c.account, c.rates);
        // Stops the test on a wrong count, because the loop below indexes the points by the
        // expected list.
        ASSERT_EQ(size_t(s.points.size()), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i) {
            SCOPED_TRACE(i);
            const SeriesPoint& p = s.points[qsizetype(i)];
            // Compares the optionals themselves, so a gap matches only a gap.
            EXPECT_EQ(p.value, c.values[i]);
            // Presence has to agree before either side is dereferenced. The figures then get a
            // tolerant comparison, as they come from a division.
            ASSERT_EQ(p.valueAud.has_value(), c.aud[i].has_value());
            if (p.valueAud) {
                EXPECT_DOUBLE_EQ(*p.valueAud, *c.aud[i]);
            }
            EXPECT_DOUBLE_EQ(p.earned, c.earned[i]);
        }
        // Points follow replay order, which the account's own rebuilt history also has.
        const Account replayed = c.account.rebuilt(c.account.events());
        for (qsizetype i = 0; i < s.points.size(); ++i) {
            // Ids show that the right entry stands at each place, even where two points have equal
            // figures.
            EXPECT_EQ(s.points[i].entryId, replayed.events()[i].id());
            EXPECT_EQ(s.points[i].units, replayed.events()[i].balance());
        }
    }
}

// Merges four accounts, of which one is closed, one has no price at first and one has no rate.
TEST(AccountSeries, TotalsLeaveOutClosedAccountsAndCountThoseWithoutAudValue)
{
    // The March deposit falls on the same instant as the price update of the shares below, which
    // sets up the tie.
    const Account savings = account(AccountType::savings,
        {entry(K::created, at(2024, 1, 1), {.amount = 1000}), entry(K::deposit, at(2024, 3, 1), {.amount = 500})});
    const Account closed = account(
        AccountType::savings, {entry(K::created, at(2024, 1, 2), {.amount = 99})}, QStringLiteral("AUD"), true);
    // Ten units without a price have no value, so the first point adds nothing; the price of 20
    // later brings in 200.
    const Account shares = account(AccountType::shares,
        {entry(K::created, at(2024, 2, 1), {.amount = 10}), entry(K::priceUpdate, at(2024, 3, 1), {.price = 20})});
    // No rate is known for this currency, so the account never gets an AUD value but still makes a
    // step.
    const Account unrated
        = account(AccountType::savings, {entry(K::created, at(2024, 2, 15), {.amount = 7})}, QStringLiteral("IDR"));
    QList<AccountSeries> series;
    // The order here settles both the series indices and the tie in March. The closed account sits
    // at index 1, so the indices after it show whether skipped series keep their place.
    for (const Account& a : {savings, closed, shares, unrated})
        series.append(AccountSeries::of(a, table({})));
    EXPECT_EQ(series[1].points.size(), 1); // a closed account still has its own line

    const PortfolioTotals totals = PortfolioTotals::of(series);
    struct Expected {
        double total;
        QString account;
    };
    // Savings open at 1000, and the shares and the unrated account repeat that total since they
    // have no AUD value yet. The deposit lifts it to 1500 and the price adds 10 × 20 for 1700. The
    // closed account's 99 appears nowhere.
    const Expected expected[] = {
        {1000, savings.id()},
        {1000, shares.id()},
        {1000, unrated.id()},
        {1500, savings.id()}, // the deposit and the price share an instant: list order
        {1700, shares.id()},
    };
    ASSERT_EQ(totals.steps.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < totals.steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(totals.steps[i].total, expected[i].total);
        EXPECT_EQ(series[totals.steps[i].series].accountId, expected[i].account);
    }
    // Before the first step the total is absent, not zero.
    EXPECT_EQ(totals.totalAt(at(2023, 12, 31)), std::nullopt);
    EXPECT_EQ(totals.totalAt(at(2024, 1, 1)), 1000.0); // at the entry's instant it counts
    // Long after the last step its total still holds.
    EXPECT_EQ(totals.totalAt(at(2030, 1, 1)), 1700.0);
}

// Checks the year boundary on single instants first, then on the income that is sorted by it.
TEST(AccountSeries, FinancialYearsRunFromTheFirstOfJulyOfTheLocalDay)
{
    // Written as UTC: in Sydney (UTC+10 in winter) this instant is already 1 July 01:00.
    const DateTime utcEvening = *DateTime::parse(std::string_view("2025-06-30T15:00:00Z"));
    // Decided by the system zone's offset at that very instant, not by the zone's name.
    const bool sydney = QTimeZone::systemTimeZone().offsetFromUtc(utcEvening.toQDateTime()) == 10 * 3600;
    // The first two instants are one minute apart on either side of the boundary. The turn of the
    // calendar year, in the next two, must not change the financial year.
    const struct {
        DateTime instant;
        int year;
    } cases[] = {
        {at(2025, 6, 30, 23, 59), 2025},
        {at(2025, 7, 1, 0, 0), 2026},
        {at(2025, 1, 1, 0, 0), 2025},
        {at(2024, 12, 31, 23, 59), 2025},
        {utcEvening, sydney ? 2026 : 2025},
    };
    for (const auto& c : cases)
        EXPECT_EQ(financialYear(c.instant), c.year) << c.instant.toString().toStdString();
    EXPECT_EQ(financialYearLabel(2026), QStringLiteral("FY2025–26"));
    // The turn of the century shows that the second part keeps two digits.
    EXPECT_EQ(financialYearLabel(2000), QStringLiteral("FY1999–00"));

    // Income goes to the year of the local day, by account type, in AUD at that day's rate.
    const Account savings = account(AccountType::savings,
        {entry(K::created, at(2025, 1, 1), {.amount = 1000}),
            entry(K::interest, at(2025, 6, 30, 23, 59), {.amount = 5}),
            entry(K::interest, utcEvening, {.amount = 7, .bonus = 1}),
            entry(K::interest, at(2025, 7, 1, 0, 0), {.amount = 11})});
    // Both dividends are in USD, but only February has a rate.
    const Account usShares = account(AccountType::shares,
        {entry(K::created, at(2025, 1, 1), {.amount = 10, .price = 1}),
            entry(K::dividend, at(2025, 2, 1), {.amount = 4}), entry(K::dividend, at(2025, 3, 1), {.amount = 100})},
        QStringLiteral("USD"));
    // Gives no rate for AUD, so the savings figures below also show that AUD income needs none.
    const RateOnDay rates = [](const QString& code, QDate day) -> std::optional<double> {
        if (code == QLatin1String("USD") && day.month() != 3)
            return 0.5;
        return std::nullopt;
    };
    const IncomeByYear income
        = IncomeByYear::of({AccountSeries::of(savings, rates), AccountSeries::of(usShares, rates)});
    // The UTC evening entry earns 7 + 1 = 8 and moves between the years. With it 2025 has 5 + 8 =
    // 13 and 2026 has 11; without it they have 5 and 8 + 11 = 19.
    EXPECT_EQ(income.amounts.value(2025).value(AccountType::savings), sydney ? 5.0 : 13.0);
    EXPECT_EQ(income.amounts.value(2026).value(AccountType::savings), sydney ? 19.0 : 11.0);
    // February's 4 / 0.5 makes 8; March's 100 must not be added unconverted.
    EXPECT_EQ(income.amounts.value(2025).value(AccountType::shares), 8.0);
    EXPECT_EQ(income.withoutRate, 1); // March's dividend: no rate, not a zero
}
