/*
 * Checks how an account's balance, rate and price follow from its list of dated entries.
 * applyEvent puts one entry on top of an account and returns the result as a new account, while
 * rebuilt takes a whole list, sorts it by date and works the figures out afresh. Later tests ask
 * the resulting accounts about a moment in time or a financial year that starts on 1 July, and
 * compare the text shown for figures and entries. The helpers below give entries fixed local
 * times, so the expected values don't depend on the clock.
 */
#include "app/models/account.h"

#include <gtest/gtest.h>

using namespace tessary;
using K = AccountEventType;

namespace {

// Noon by default, which keeps an entry well clear of midnight; tests of a day or year boundary
// pass the hour themselves.
DateTime day(int y, int m, int d, int hour = 12)
{
    return DateTime::fromLocal(QDate(y, m, d), QTime(hour, 0));
}

// The type and date arguments overwrite whatever f holds, so the tables below can leave both out
// of their fields.
AccountEvent entry(K type, DateTime date, AccountEventFields f = {})
{
    f.type = type;
    f.date = date;
    return AccountEvent(f);
}

// Starts with no entries and no opening figures, so whatever balance or rate a test sees comes
// from the entries it adds.
Account savings()
{
    return Account(AccountFields{.name = QStringLiteral("S"), .type = AccountType::savings});
}

} // namespace

TEST(Replay, EachKindMovesTheRightFigure)
{
    // Start: balance 100, rate 2, price 10; then one entry of each kind.
    struct Case {
        // The four figures after the fields are what is expected once the entry has been applied
        // to the starting account.
        K kind;
        AccountEventFields fields;
        double balance;
        double rate;
        std::optional<double> price;
        // The figure the entry replaced: the old rate, balance or price, depending on the kind.
        // Kinds that add or subtract an amount expect nothing here.
        std::optional<double> previous;
    };
    // Interest adds its bonus (100 + 5 + 1 = 106), but buy and fee ignore theirs (104 and 97). A
    // sale's price of 50 leaves the current price at 10. A created entry without an amount sets
    // the balance to 0 yet keeps rate and price, whereas an update without its figure changes
    // nothing and still records the previous one.
    const Case cases[] = {
        {K::created, {.amount = 50, .price = 3, .rate = 1}, 50, 1, 3, std::nullopt},
        {K::created, {}, 0, 2, 10, std::nullopt},
        {K::interest, {.amount = 5, .bonus = 1}, 106, 2, 10, std::nullopt},
        {K::deposit, {.amount = 20}, 120, 2, 10, std::nullopt},
        {K::rateChange, {.rate = 3}, 100, 3, 10, 2},
        {K::rateChange, {}, 100, 2, 10, 2},
        {K::balanceUpdate, {.amount = 90}, 90, 2, 10, 100},
        {K::balanceUpdate, {}, 100, 2, 10, 100},
        {K::buy, {.amount = 4, .bonus = 9}, 104, 2, 10, std::nullopt},
        {K::sell, {.amount = 4, .price = 50}, 96, 2, 10, std::nullopt},
        {K::dividend, {.amount = 7}, 100, 2, 10, std::nullopt},
        {K::priceUpdate, {.price = 12}, 100, 2, 12, 10},
        {K::priceUpdate, {}, 100, 2, 10, 10},
        {K::contribution, {.amount = 30}, 130, 2, 10, std::nullopt},
        {K::earnings, {.amount = -30}, 70, 2, 10, std::nullopt},
        {K::fee, {.amount = 3, .bonus = 1}, 97, 2, 10, std::nullopt},
    };
    const Account start
        = savings().applyEvent(entry(K::created, day(2025, 1, 1), {.amount = 100, .price = 10, .rate = 2}));
    for (const Case& c : cases) {
        // Each case is applied to the same untouched start, so cases can't affect each other and
        // the result always holds two entries.
        const Account a = start.applyEvent(entry(c.kind, day(2025, 2, 1), c.fields));
        const AccountEvent& last = a.events().last();
        EXPECT_EQ(a.currentBalance(), c.balance) << name(c.kind).toStdString();
        EXPECT_EQ(a.currentRate(), c.rate) << name(c.kind).toStdString();
        EXPECT_EQ(a.currentPrice(), c.price) << name(c.kind).toStdString();
        EXPECT_EQ(last.previous(), c.previous) << name(c.kind).toStdString();
        // The entry stores the balance as it stands after it, even for kinds that don't move it: a
        // dividend records 100.
        EXPECT_EQ(last.balance(), c.balance) << name(c.kind).toStdString();
        EXPECT_EQ(a.events().size(), 2);
    }
}

// 1000 + 3.75 + 1.25 = 1005, which is the balance the rate change records as it passes; the fee of
// 2 then leaves 1003.
TEST(Replay, WorkedExample)
{
    const QList<AccountEvent> entries = {
        entry(K::created, day(2025, 1, 1), {.amount = 1000, .rate = 4.5}),
        entry(K::interest, day(2025, 2, 1), {.amount = 3.75, .bonus = 1.25}),
        entry(K::rateChange, day(2025, 3, 1), {.rate = 4.75}),
        entry(K::fee, day(2025, 4, 1), {.amount = 2}),
    };
    const Account base = savings();
    const Account a = base.rebuilt(entries);
    EXPECT_EQ(a.currentBalance(), 1003.0);
    EXPECT_EQ(a.currentRate(), 4.75);
    EXPECT_EQ(a.events()[2].previous(), 4.5);
    EXPECT_EQ(a.events()[2].balance(), 1005.0);

    // The four dates differ, so sorting leaves just one possible order and the input order must
    // not show in the result.
    QList<AccountEvent> reversed(entries.rbegin(), entries.rend());
    const Account b = base.rebuilt(reversed);
    EXPECT_EQ(b, a);
}

// With no price to replace, previous stays empty rather than becoming 0.
TEST(Replay, PriceUpdateWithoutEarlierPriceRecordsNoPrevious)
{
    const Account h(AccountFields{.name = QStringLiteral("H"), .type = AccountType::shares});
    const Account a = h.applyEvent(entry(K::priceUpdate, day(2025, 1, 1), {.price = 5}));
    EXPECT_FALSE(a.events()[0].previous());
    EXPECT_EQ(a.currentPrice(), 5.0);
}

// The created entry is given last but sorts first, so the first update's previous is 1 and not the
// 999 it came with. The two updates share a time and must stay in the given order: swapped, the
// balance would end at 10 instead of 20.
TEST(Replay, RebuiltKeepsGivenOrderOnTiesAndClearsStaleFigures)
{
    const DateTime t = day(2025, 5, 5);
    const Account a = savings().rebuilt({
        entry(K::balanceUpdate, t, {.amount = 10, .previous = 999, .balance = 999}),
        entry(K::balanceUpdate, t, {.amount = 20}),
        entry(K::created, day(2025, 1, 1), {.amount = 1}),
    });
    ASSERT_EQ(a.events().size(), 3);
    EXPECT_EQ(a.events()[0].type(), K::created);
    EXPECT_EQ(a.events()[1].amount(), 10.0);
    EXPECT_EQ(a.events()[1].previous(), 1.0);
    EXPECT_EQ(a.events()[2].amount(), 20.0);
    EXPECT_EQ(a.currentBalance(), 20.0);
}

// The price of 7 isn't backed by an entry, so replaying a buy without a price leaves none. The
// manual price is not derived from entries and survives.
TEST(Replay, RebuiltClearsPriceButKeepsManualPrice)
{
    const Account h(
        AccountFields{.name = QStringLiteral("H"), .type = AccountType::shares, .currentPrice = 7, .manualPrice = 3});
    const Account a = h.rebuilt({entry(K::buy, day(2025, 1, 1), {.amount = 2})});
    EXPECT_FALSE(a.currentPrice());
    EXPECT_EQ(a.manualPrice(), 3.0);
}

// applyEvent doesn't sort. In date order the created entry would come last and set the balance to
// 10; appended as given, the deposit makes it 15.
TEST(Replay, ApplyEventAppendsEvenWhenEarlier)
{
    const Account a = savings()
                          .applyEvent(entry(K::created, day(2025, 3, 1), {.amount = 10}))
                          .applyEvent(entry(K::deposit, day(2025, 1, 1), {.amount = 5}));
    EXPECT_EQ(a.events().last().type(), K::deposit);
    EXPECT_EQ(a.currentBalance(), 15.0);
}

// balanceAt and priceAt look at what came before the moment, leaving out an entry at exactly that
// time; earned counts from the moment onwards, including it.
TEST(PointInTime, BalancePriceAndIncome)
{
    const DateTime july1 = DateTime::localMidnight(QDate(2025, 7, 1));
    const Account h = Account(AccountFields{.name = QStringLiteral("H"), .type = AccountType::shares})
                          .rebuilt({
                              entry(K::created, day(2025, 1, 1), {.amount = 10, .price = 2}),
                              entry(K::buy, day(2025, 3, 1), {.amount = 5, .price = 9}),
                              entry(K::priceUpdate, day(2025, 3, 1), {.price = 3}),
                              entry(K::dividend, july1, {.amount = 4}),
                              entry(K::buy, july1, {.amount = 1}),
                          });
    EXPECT_EQ(h.balanceAt(july1), 15.0); // the entries dated 1 July itself do not count
    // This is the very time of the created entry, so neither its balance nor, below, its price of
    // 2 counts yet.
    EXPECT_EQ(h.balanceAt(day(2025, 1, 1)), 0.0);
    EXPECT_EQ(h.priceAt(july1), 3.0); // the buy's price is not a recorded price
    EXPECT_FALSE(h.priceAt(day(2025, 1, 1)));
    EXPECT_EQ(h.earned(july1), 4.0); // 1 July itself counts
    // One second later the dividend is already outside the range: the time is compared, not just
    // the day.
    EXPECT_EQ(h.earned(july1.addSecs(1)), 0.0);
    EXPECT_EQ(h.lastEventDate(), july1);
    EXPECT_FALSE(savings().lastEventDate());
}

// 1 + 0.5 - 2 = -0.5: negative earnings reduce income, while money paid in and fees are left out.
TEST(PointInTime, IncomeCountsInterestBonusDividendsAndEarningsOnly)
{
    const Account a = savings().rebuilt({
        entry(K::created, day(2025, 7, 2), {.amount = 100}),
        entry(K::interest, day(2025, 7, 3), {.amount = 1, .bonus = 0.5}),
        entry(K::deposit, day(2025, 7, 3), {.amount = 50}),
        entry(K::earnings, day(2025, 7, 4), {.amount = -2}),
        entry(K::contribution, day(2025, 7, 4), {.amount = 9}),
        entry(K::fee, day(2025, 7, 4), {.amount = 9}),
    });
    EXPECT_DOUBLE_EQ(a.earned(DateTime::localMidnight(QDate(2025, 7, 1))), -0.5);
    EXPECT_DOUBLE_EQ(a.interestFY(day(2026, 3, 1)), -0.5);
    // 1 July 2026 opens a new financial year, so the income of July 2025 no longer counts.
    EXPECT_DOUBLE_EQ(a.interestFY(day(2026, 7, 1)), 0.0);
}

// January to June belong to the year that began the previous July, hence 2024 for 30 June 2025 and
// 2025 for 1 January 2026.
TEST(PointInTime, FinancialYearStartsOnFirstJuly)
{
    EXPECT_EQ(Account::fyStart(day(2025, 6, 30, 23)), DateTime::localMidnight(QDate(2024, 7, 1)));
    EXPECT_EQ(Account::fyStart(day(2025, 7, 1, 0)), DateTime::localMidnight(QDate(2025, 7, 1)));
    EXPECT_EQ(Account::fyStart(day(2025, 12, 31)), DateTime::localMidnight(QDate(2025, 7, 1)));
    EXPECT_EQ(Account::fyStart(day(2026, 1, 1, 0)), DateTime::localMidnight(QDate(2025, 7, 1)));
}

// The price is recorded at 23:59 and asked for at 00:01 the same day, almost a full day earlier,
// yet it matches. Noon on the next day is nearer in time and doesn't.
TEST(PointInTime, HasPriceOnComparesTheCalendarDay)
{
    const Account h
        = Account(AccountFields{.name = QStringLiteral("H"), .type = AccountType::shares})
              .rebuilt({
                  entry(K::created, day(2025, 1, 1), {.amount = 1}),
                  entry(K::buy, day(2025, 2, 1), {.amount = 1, .price = 3}),
                  entry(K::priceUpdate, DateTime::fromLocal(QDate(2025, 3, 1), QTime(23, 59)), {.price = 4}),
              });
    EXPECT_FALSE(h.hasPriceOn(day(2025, 1, 1))); // opened without a price
    EXPECT_FALSE(h.hasPriceOn(day(2025, 2, 1))); // only a buy carries a price that day
    EXPECT_TRUE(h.hasPriceOn(DateTime::fromLocal(QDate(2025, 3, 1), QTime(0, 1))));
    EXPECT_FALSE(h.hasPriceOn(day(2025, 3, 2)));
}

// The opening figures travel through the created entry, and a price that wasn't given stays empty
// instead of turning into 0.
TEST(Opening, OpenAppliesOneCreatedEntry)
{
    const Account a = Account::open({.name = QStringLiteral("T"),
        .type = AccountType::termDeposit,
        .currency = QStringLiteral("USD"),
        .date = day(2025, 1, 1),
        .openingBalance = 500,
        .openingRate = 3.1});
    ASSERT_EQ(a.events().size(), 1);
    EXPECT_EQ(a.events()[0].type(), K::created);
    EXPECT_EQ(a.events()[0].rate(), 3.1);
    EXPECT_FALSE(a.events()[0].price());
    EXPECT_EQ(a.currentBalance(), 500.0);
    EXPECT_EQ(a.currentRate(), 3.1);
    EXPECT_FALSE(a.manualPrice());
    EXPECT_EQ(a.currency(), "USD");
}

TEST(Display, FiguresAsTheScreensShowThem)
{
    const Account s = savings().rebuilt({entry(K::created, day(2025, 7, 2), {.amount = 1234.5, .rate = 4.125}),
        entry(K::interest, day(2025, 8, 1), {.amount = 10})});
    EXPECT_EQ(s.balanceStr(), "$1,244.50");
    EXPECT_EQ(s.holdingStr(), "$1,244.50");
    EXPECT_EQ(s.rateStr(), "4.13% p.a."); // 4.125 is exact: the half rounds away from zero
    EXPECT_EQ(s.interestFYStr(day(2025, 9, 1)), "$10.00");
    // Holdings of shares are shown as a quantity rounded to four decimals, followed by the symbol,
    // or by "units" when there is none.
    const Account h(AccountFields{.name = QStringLiteral("H"),
        .type = AccountType::shares,
        .currency = QStringLiteral("USD"),
        .currentBalance = 1234.56789});
    EXPECT_EQ(h.holdingStr(), "1,234.5679 units");
    EXPECT_EQ(h.copyWith({.symbol = QStringLiteral("VAS.AX")}).holdingStr(), "1,234.5679 VAS.AX");
}

TEST(Describe, EveryKindReadsAsOneLine)
{
    struct Case {
        K kind;
        AccountEventFields fields;
        std::optional<QString> ticker;
        // Holds UTF-8, since some texts contain an arrow or a true minus sign; it is decoded with
        // fromUtf8 before comparing.
        const char* text;
    };
    const QString cba = QStringLiteral("CBA.AX");
    // A ticker turns amounts of created and balance entries from money into units. Interest shows
    // the total and splits it only for a bonus other than zero. An opening rate of 0 is printed, a
    // missing one is left out, and a fee without an amount reads as $0.00.
    const Case cases[] = {
        {K::created, {.amount = 1000, .rate = 0}, {}, "Opened with $1,000.00 at 0.00%"},
        {K::created, {.amount = 1000}, {}, "Opened with $1,000.00"},
        {K::created, {.amount = 12.5, .price = 3}, cba, "Opened with 12.5 CBA.AX"},
        {K::interest, {.amount = 10, .bonus = 2.5}, {}, "Interest $12.50 ($10.00 + $2.50)"},
        {K::interest, {.amount = 10, .bonus = 0}, {}, "Interest $10.00"},
        {K::deposit, {.amount = 1500}, {}, "Deposit $1,500.00"},
        {K::rateChange, {.rate = 4.75, .previous = 4.5}, {}, "Rate 4.50% \u2192 4.75%"},
        {K::rateChange, {.rate = 4.75}, {}, "Rate 4.75%"},
        {K::balanceUpdate, {.amount = 20, .previous = 10}, cba, "Units 10 \u2192 20 CBA.AX"},
        {K::balanceUpdate, {.amount = 20}, {}, "Balance $20.00"},
        {K::balanceUpdate, {.amount = 20, .previous = 10}, {}, "Balance $10.00 \u2192 $20.00"},
        {K::buy, {.amount = 10}, {}, "Buy 10 units"},
        {K::sell, {.amount = 25, .price = 120.5}, cba, "Sell 25 CBA.AX @ $120.50"},
        {K::dividend, {.amount = 42}, cba, "Dividend $42.00"},
        {K::priceUpdate, {.price = 101.125}, cba, "Price $101.13"}, // an exact half rounds up
        {K::priceUpdate, {.price = 1.005}, cba, "Price $1.00"}, // stored just below the half
        {K::contribution, {.amount = 500}, {}, "Contribution $500.00"},
        {K::earnings, {.amount = -1234.5}, {}, "Earnings \u2212$1,234.50"},
        {K::earnings, {.amount = 3}, {}, "Earnings $3.00"},
        {K::fee, {}, {}, "Fee $0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry(c.kind, day(2025, 1, 1), c.fields).describe(QStringLiteral("$"), c.ticker),
            QString::fromUtf8(c.text));
    // The currency prefix is whatever the caller passes, and the ticker may be omitted.
    EXPECT_EQ(entry(K::deposit, day(2025, 1, 1), {.amount = 5}).describe(QStringLiteral("US$")), "Deposit US$5.00");
}

// The lists are compared in order as well as content. None of them offers created, which is the
// entry Account::open makes.
TEST(Kinds, OfferedPerAccountType)
{
    EXPECT_EQ(
        kindsOffered(AccountType::shares), (QList<K>{K::buy, K::sell, K::dividend, K::priceUpdate, K::balanceUpdate}));
    EXPECT_EQ(
        kindsOffered(AccountType::superannuation), (QList<K>{K::contribution, K::earnings, K::fee, K::balanceUpdate}));
    for (AccountType t : {AccountType::savings, AccountType::termDeposit, AccountType::transaction, AccountType::offset,
             AccountType::other})
        EXPECT_EQ(kindsOffered(t), (QList<K>{K::interest, K::deposit, K::fee, K::rateChange, K::balanceUpdate}));
    EXPECT_EQ(label(AccountType::termDeposit), "Term Deposit");
    EXPECT_EQ(label(K::created), "Opened");
    EXPECT_EQ(accountEventTypeByName(u"priceUpdate"), K::priceUpdate);
}
