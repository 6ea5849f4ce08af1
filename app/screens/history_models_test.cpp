/*
 * Checks the texts and filtering of the history views on accounts built in memory. Small helpers
 * open an account and apply entries on fixed dates, so results don't depend on the day of the run.
 * The screen makes its rows asynchronously, so its tests call settled() before looking at tiles;
 * the popup fills itself synchronously and is checked at once.
 */
#include "app/screens/event_tile_model.h"
#include "app/screens/history_models.h"
#include "app/services/exchange_service.h"

#include "ui_kit/tests/gtest_qt.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Lies after 1 July 2025, so the interest entry of 1 August 2025 counts towards "since 1 July".
const DateTime kNow = DateTime::fromLocal(QDate(2025, 10, 1), QTime(9, 0));

// Turns the event loop until the screen shows rows for its latest accounts and query.
bool settled(const HistoryScreenModel& screen)
{
    QElapsedTimer clock;
    clock.start();
    // The limit of 30 seconds turns a pass that does not finish into a failed assertion instead of
    // a hang.
    while (screen.updating() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !screen.updating();
}

// Opens on 1 January 2024, before the dates of the entries added in these tests. Only shares get a
// symbol, and without a price argument they have no price yet.
Account opened(QString name, AccountType type, double balance, double rate, QString currency = "AUD",
    std::optional<double> price = {})
{
    OpenAccountArgs args;
    args.name = std::move(name);
    args.type = type;
    args.currency = std::move(currency);
    args.date = DateTime::localMidnight(QDate(2024, 1, 1));
    args.openingBalance = balance;
    args.openingRate = rate;
    args.openingPrice = price;
    if (type == AccountType::shares)
        args.symbol = QStringLiteral("CBA.AX");
    return Account::open(args);
}

// Returns the account that results from the entry and leaves the one passed in as it was, so
// callers must keep the result.
Account plus(const Account& a, AccountEventType type, double amount, QDate day, std::optional<QString> note = {})
{
    AccountEventFields f;
    f.date = DateTime::localMidnight(day);
    f.type = type;
    f.amount = amount;
    f.note = note;
    return a.applyEvent(AccountEvent(f));
}

} // namespace

TEST(AccountHistoryModel, SummaryFollowsTheAccountType)
{
    // The rates are shared by the whole process, so they are set here and cleared at the end of
    // the test. At 0.65 US dollars to one Australian dollar, US$650 is worth A$1,000.
    ExchangeService::setRates(RateTable{{"USD", 0.65}});
    struct Case {
        const char* name;
        Account account;
        QString summary;
    };
    // One case for each form of the sentence: 10,000 plus 250 interest at a rate, a zero rate left
    // out, a foreign currency with its conversion, and shares with and without a price.
    const Case cases[] = {
        {"savings",
            plus(opened("S", AccountType::savings, 10000, 4.35), AccountEventType::interest, 250, QDate(2025, 8, 1)),
            "Currently $10,250.00 at 4.35% p.a. — $250.00 interest since 1 July. Click an entry to edit it."},
        {"super at 0%", opened("F", AccountType::superannuation, 5000, 0),
            "Currently $5,000.00 — $0.00 earnings since 1 July. Click an entry to edit it."},
        {"USD", opened("U", AccountType::savings, 650, 1, "USD"),
            "Currently US$650.00 (≈ A$1,000.00, A$1 = US$0.6500) at 1.00% p.a. — US$0.00 interest since 1 July. Click an "
            "entry to edit it."},
        {"shares", opened("C", AccountType::shares, 10, 0, "AUD", 100.0),
            "Currently 10 CBA.AX (≈ A$1,000.00) at $100.00 each — $0.00 dividends since 1 July. Click an entry to edit it."},
        {"shares without a price", opened("C", AccountType::shares, 10, 0),
            "Currently 10 CBA.AX with no price yet — $0.00 dividends since 1 July. Click an entry to edit it."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountHistoryModel::summaryOf(c.account, kNow), c.summary) << c.name;
    ExchangeService::setRates(std::nullopt);
}

TEST(EventTileModel, CellsDependOnTheSymbol)
{
    const Account saver = plus(opened("Saver", AccountType::savings, 1000, 4), AccountEventType::deposit, 200,
        QDate(2025, 7, 5), QString("pay day"));
    // The entry added last, which carries the balance after it: 1,000 + 200 = 1,200.
    const AccountEvent deposit = saver.events().last();
    EventTileModel plain(deposit, saver.id(), std::nullopt, "AUD", std::nullopt);
    EXPECT_EQ(plain.title(), "Deposit $200.00");
    EXPECT_EQ(plain.subtitle(), "pay day");
    EXPECT_EQ(plain.balanceCell(), "Bal $1,200.00");
    EXPECT_FALSE(plain.hasValueCell());
    EXPECT_EQ(plain.dateCell(), "5 Jul 2025");
    EXPECT_EQ(plain.icon(), "attach_money");

    // The same entry with another currency: the money sign comes from the tile's currency
    // argument, and the account name goes in front.
    EventTileModel named(deposit, saver.id(), QString("Saver"), "USD", std::nullopt);
    EXPECT_EQ(named.title(), "Saver — Deposit US$200.00");

    const Account shares = opened("Bank", AccountType::shares, 10, 0, "AUD", 100.0);
    EventTileModel held(shares.events().first(), shares.id(), std::nullopt, "AUD", QString("CBA.AX"));
    EXPECT_EQ(held.balanceCell(), "Held 10");
    EXPECT_TRUE(held.hasValueCell());
    EXPECT_EQ(held.valueCell(), "$1,000.00");

    // Built without applying it to an account, so no balance is filled in.
    AccountEventFields bare;
    bare.type = AccountEventType::fee;
    bare.amount = 5;
    EventTileModel noBalance(AccountEvent(bare), "x", std::nullopt, "AUD", std::nullopt);
    EXPECT_EQ(noBalance.balanceCell(), "") << "an absent balance leaves the cell empty";

    EXPECT_TRUE(EventTileModel::figuresBelow(560)) << "narrow rows put the figures on a second line";
    // The comparison is strict, so a row of exactly 700 still fits on one line.
    EXPECT_FALSE(EventTileModel::figuresBelow(700));
}

TEST(HistoryScreenModel, FilterMatchesAccountKindDescriptionAndNote)
{
    // Declared before the screen and the popup, so it is destroyed after them.
    AppProvider state;
    Account a
        = plus(opened("Rainy day", AccountType::savings, 1000, 4), AccountEventType::interest, 3, QDate(2025, 8, 1));
    a = plus(a, AccountEventType::deposit, 50, QDate(2025, 8, 2), QString("Interest top-up"));
    state.addAccount(a);
    state.addAccount(
        plus(opened("Everyday", AccountType::transaction, 10, 0), AccountEventType::fee, 2, QDate(2025, 8, 3)));
    HistoryScreenModel screen(&state);
    struct Case {
        QString query;
        int count;
    };
    // Rainy day has three entries and Everyday two, five in all. "interest" finds the interest
    // entry and, through its note, the deposit; "rainy" matches by account name; "opened" finds
    // the two openings.
    const Case cases[] = {{"", 5}, {"interest", 2}, {"rainy", 3}, {"fee $2.00", 1}, {"opened", 2}, {"nothing", 0}};
    for (const auto& c : cases) {
        // The first query equals the initial empty one, so setQuery() does nothing and settled()
        // waits for the pass begun by the constructor.
        screen.setQuery(c.query);
        ASSERT_TRUE(settled(screen));
        EXPECT_EQ(screen.tiles()->size(), c.count) << c.query.toStdString();
    }
    // Relies on the last case, whose query matches no rows.
    EXPECT_EQ(screen.emptyMessage(), "No history matches your search.");
    screen.setQuery("");
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(screen.tiles()->at(0)->title(), "Everyday — Fee $2.00") << "newest first";

    AccountHistoryModel popup(&state, a.id());
    EXPECT_TRUE(popup.present());
    ASSERT_EQ(popup.tiles()->size(), 3);
    // The deposit of 2 August comes before the interest of 1 August and the opening.
    EXPECT_EQ(popup.tiles()->at(0)->dateCell(), "2 Aug 2025");
    // The popup has followed by the time this call returns, while the screen needs another pass:
    // its five rows lose the three of this account.
    state.deleteAccount(a.id());
    EXPECT_FALSE(popup.present()) << "a deleted account leaves the popup empty";
    EXPECT_TRUE(popup.tiles()->isEmpty());
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(screen.tiles()->size(), 2) << "the screen follows the delete";
}
