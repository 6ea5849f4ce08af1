/*
 * Checks the search filter, the account tiles, the totals and the accounts screen by building
 * accounts in memory and comparing the texts and tile objects that come out. Small helpers open an
 * account and apply one entry to it, and a fixed time keeps the directly built tiles and totals
 * independent of the clock. Exchange rates and quotes are set through static calls that outlast a
 * test, so a test that sets them also puts them back. The last two tests go through the provider,
 * whose changes the screen must follow.
 */
#include "app/screens/account_tile_model.h"
#include "app/screens/account_total_bar_model.h"
#include "app/screens/accounts_screen_model.h"
#include "app/services/exchange_service.h"
#include "app/services/price_service.h"

#include "ui_kit/tests/gtest_qt.h"

#include <gtest/gtest.h>

#include <QPointer>

using namespace tessary;

namespace {

// A fixed time in the financial year that began on 1 July 2025, so the August entries made by
// with() fall in the same financial year.
const DateTime kNow = DateTime::fromLocal(QDate(2025, 10, 1), QTime(9, 0));

// Opens the account on 1 January 2024, well before kNow, so that its opening balance does not show
// up as a recent change.
Account opened(QString name, AccountType type, double balance, double rate, QString currency = "AUD")
{
    OpenAccountArgs args;
    args.name = std::move(name);
    args.type = type;
    args.currency = std::move(currency);
    args.date = DateTime::localMidnight(QDate(2024, 1, 1));
    args.openingBalance = balance;
    args.openingRate = rate;
    return Account::open(args);
}

// Returns a new account with one more entry and leaves the one passed in as it was, so several
// cases can start from the same base.
Account with(const Account& account, AccountEventType type, double amount)
{
    AccountEventFields f;
    f.date = DateTime::localMidnight(QDate(2025, 8, 1));
    f.type = type;
    f.amount = amount;
    return account.applyEvent(AccountEvent(f));
}

// Rates held by the exchange service for the test, restored afterwards.
struct Rates {
    // The destructor clears the table instead of bringing back an earlier one, so these guards
    // should not be nested.
    explicit Rates(std::optional<RateTable> table) { ExchangeService::setRates(std::move(table)); }
    ~Rates() { ExchangeService::setRates(std::nullopt); }
};

} // namespace

TEST(AccountsScreenModel, FilterMatchesNameInstitutionNoteAndTypeLabel)
{
    AccountFields a;
    a.name = "Everyday";
    a.type = AccountType::transaction;
    a.institution = QStringLiteral("Harbour Bank");
    AccountFields b;
    b.name = "Index fund";
    b.type = AccountType::shares;
    b.note = QStringLiteral("Kids' savings");
    AccountFields c;
    c.name = "Rainy day";
    c.type = AccountType::savings;
    const QList<Account> accounts{Account(a), Account(b), Account(c)};
    struct Case {
        QString query;
        QStringList names;
    };
    // "SAV" finds one account by its note and another by its type label, in either case of
    // letters. " day" with its space finds "Rainy day" but not "Everyday", which shows that the
    // query is not trimmed.
    const Case cases[] = {
        {"", {"Everyday", "Index fund", "Rainy day"}},
        {"shares", {"Index fund"}},
        {"SAV", {"Index fund", "Rainy day"}},
        {"harbour", {"Everyday"}},
        {"day", {"Everyday", "Rainy day"}},
        {" day", {"Rainy day"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        QStringList names;
        for (const auto& account : AccountsScreenModel::filter(accounts, c.query))
            names << account.name();
        EXPECT_EQ(names, c.names) << c.query.toStdString();
    }
}

TEST(AccountTileModel, ShowsFiguresSignsAndTips)
{
    // With no rates held, the US dollar case has to show a dash for its AUD value.
    Rates rates(std::nullopt);
    const Account base = opened("Saver", AccountType::savings, 1000, 4.8);
    struct Case {
        const char* name;
        Account account;
        QString icon, change, tone, monthlyLabel, monthly, second, aud;
    };
    // The monthly figure is the balance times the yearly rate over twelve: 1,000 at 4.8% gives
    // 4.00, 1,200 after the deposit gives 4.80 and 950 after the fee gives 3.80. An offset account
    // shows the same sum under "Benefit": 12,000 at 6% gives 60.00.
    const Case cases[] = {
        {"rise", with(base, AccountEventType::deposit, 200), "savings", "+$200.00", "primary", "Monthly", "$4.80",
            "4.80% p.a.", ""},
        {"fall", with(base, AccountEventType::fee, 50), "savings", "\u2212$50.00", "error", "Monthly", "$3.80",
            "4.80% p.a.", ""},
        {"no movement", base, "savings", "+$0.00", "primary", "Monthly", "$4.00", "4.80% p.a.", ""},
        {"offset", opened("Loan", AccountType::offset, 12000, 6), "home", "+$0.00", "primary", "Benefit", "$60.00",
            "6.00% p.a.", ""},
        {"super at 0%", opened("Fund", AccountType::superannuation, 5000, 0), "beach_access", "+$0.00", "primary",
            "Monthly", "", "", ""},
        {"USD without a rate", opened("US", AccountType::savings, 100, 0, "USD"), "savings", "+US$0.00", "primary",
            "Monthly", "", "0.00% p.a.", "≈ A$ —"},
        {"shares without a price", opened("Index", AccountType::shares, 10, 0), "show_chart", "—", "muted", "Monthly",
            "", "@ —", "≈ A$ —"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountTileModel tile(c.account, kNow);
        EXPECT_EQ(tile.icon(), c.icon);
        EXPECT_EQ(tile.changeText(), c.change);
        EXPECT_EQ(tile.changeTone(), c.tone);
        EXPECT_EQ(tile.monthlyLabel(), c.monthlyLabel);
        EXPECT_EQ(tile.monthlyText(), c.monthly);
        EXPECT_EQ(tile.secondLine(), c.second);
        EXPECT_EQ(tile.audText(), c.aud);
        // Holds both ways: the tip explains the dash exactly when the change is shown as one.
        EXPECT_EQ(tile.changeTip().contains("Shown as — because"), c.change == "—");
    }

    AccountTileModel offset(opened("Loan", AccountType::offset, 12000, 6), kNow);
    // The expected text contains the tip's own line break, so wrapping the tip differently fails
    // here.
    EXPECT_TRUE(offset.monthlyTip().contains("would save in\na month at 6.00% p.a."));
}

TEST(AccountTileModel, DescribesTheAccount)
{
    Account account = with(opened("Saver", AccountType::savings, 1000, 4.8), AccountEventType::deposit, 200);
    AccountTileModel plain(account, kNow);
    EXPECT_EQ(plain.subtitle(), "Savings");
    EXPECT_EQ(plain.latest(), "Latest 1 Aug 2025");
    // The deposit lies in the current financial year but is not interest, so the figure stays at
    // zero.
    EXPECT_EQ(plain.fyText(), "FY $0.00");

    Rates rates(RateTable{{"USD", 0.65}});
    // Built from fields instead of being opened, which gives a balance and a closed flag without
    // any entries.
    AccountFields f;
    f.name = "US";
    f.type = AccountType::savings;
    f.currency = "USD";
    f.institution = QStringLiteral("Chase");
    f.currentBalance = 650;
    f.isClosed = true;
    AccountTileModel usd(Account(f), kNow);
    // Being closed decides the icon, ahead of the savings type.
    EXPECT_EQ(usd.icon(), "lock");
    EXPECT_EQ(usd.subtitle(), "Chase — Savings");
    EXPECT_EQ(usd.latest(), "") << "no entries";
    // The rate is US dollars per Australian dollar, so the balance is divided by it: 650 / 0.65 =
    // 1,000.
    EXPECT_EQ(usd.audText(), "≈ A$1,000.00");
    EXPECT_TRUE(usd.audTip().contains(": A$1 = US$0.6500. Shown as —"));
}

TEST(AccountTotals, CountsAwaitingAndKeepsOffsetOutOfMonthly)
{
    Rates rates(std::nullopt);
    const AccountTotals none = AccountTotals::of({}, kNow);
    EXPECT_EQ(none.countText(), "0 accounts");
    EXPECT_EQ(none.monthlyText(), "") << "no Monthly figure";
    EXPECT_EQ(none.fyText(), "Interest FY  $0.00");
    EXPECT_EQ(none.totalText(), "Total  $0.00");

    // Only the saver counts towards the monthly figure, 1,200 at 5% over twelve months being 5.00,
    // while both balances count towards the total: 1,200 + 12,000 = 13,200.
    const QList<Account> list{
        opened("Saver", AccountType::savings, 1200, 5), opened("Loan", AccountType::offset, 12000, 6)};
    const AccountTotals aud = AccountTotals::of(list, kNow);
    EXPECT_EQ(aud.countText(), "2 accounts");
    EXPECT_EQ(aud.monthlyText(), "Monthly  $5.00") << "the offset's benefit is not income";
    EXPECT_EQ(aud.totalText(), "Total  $13,200.00");
    EXPECT_FALSE(aud.tip().contains("normalised"));

    // One foreign account is enough to change the prefix from "$" to "A$", even though its own
    // amount is left out for want of a rate.
    const QList<Account> mixed{
        opened("Saver", AccountType::savings, 1200, 5), opened("US", AccountType::savings, 100, 2, "USD")};
    const AccountTotals awaiting = AccountTotals::of(mixed, kNow);
    EXPECT_EQ(awaiting.countText(), "2 accounts (1 awaiting prices/rates)");
    EXPECT_EQ(awaiting.totalText(), "Total  A$1,200.00") << "the USD account is left out";
    EXPECT_EQ(awaiting.fyText(), "Interest FY  A$0.00");
    EXPECT_EQ(awaiting.monthlyText(), "Monthly  A$5.00");
    EXPECT_TRUE(awaiting.tip().contains("Accounts awaiting rates are excluded from the totals."));
    EXPECT_EQ(AccountTotals::of({list.first()}, kNow).countText(), "1 account");
}

TEST(AccountsScreenModel, ListsOpenAndClosedAndSaysWhyWhenEmpty)
{
    Rates rates(std::nullopt);
    AppProvider state;
    // The screen is made before any account exists, so the tiles checked below can only come from
    // following the provider's changes.
    AccountsScreenModel screen(&state);
    EXPECT_EQ(screen.emptyMessage(), "No accounts yet — tap + to add your first account.");
    state.addAccount(opened("Saver", AccountType::savings, 1000, 4));
    AccountFields closed;
    closed.name = "Old cheque";
    closed.type = AccountType::transaction;
    closed.isClosed = true;
    state.addAccount(Account(closed));
    EXPECT_EQ(screen.openTiles().size(), 1);
    EXPECT_EQ(screen.closedTiles().size(), 1);
    EXPECT_EQ(screen.emptyMessage(), "");

    // The tiles are checked straight after the call, without running an event loop, so the filter
    // has to be applied before setQuery() returns.
    screen.setQuery("cheque");
    EXPECT_EQ(screen.openTiles().size(), 0);
    EXPECT_EQ(screen.closedTiles().size(), 1) << "only the closed account matches";
    EXPECT_EQ(screen.countText(), "0 accounts") << "closed accounts never count";
    screen.setQuery("nothing like it");
    EXPECT_EQ(screen.emptyMessage(), "No accounts match your search.");
}

TEST(AccountsScreenModel, KeepsTheTilesOfUnchangedAccountsUntilTheRatesOrQuotesMove)
{
    Rates rates(std::nullopt);
    // Quotes are held outside the test, so it starts and ends with an empty table.
    PriceService::setTable({});
    AppProvider state;
    AccountsScreenModel screen(&state);
    state.addAccount(opened("Saver", AccountType::savings, 1000, 4));
    state.addAccount(opened("US", AccountType::savings, 100, 2, "USD"));
    OpenAccountArgs fund;
    fund.name = "Fund";
    fund.type = AccountType::shares;
    fund.symbol = QStringLiteral("FND.AX");
    fund.date = DateTime::localMidnight(QDate(2024, 1, 1));
    fund.openingBalance = 10;
    fund.openingPrice = 5;
    state.addAccount(Account::open(fund));
    const auto tiles = [&] {
        // QPointer matters here: a raw pointer to a deleted tile could equal a new tile placed at
        // the same address, while a QPointer to it reads as null.
        QMap<QString, QPointer<AccountTileModel>> byName;
        for (QObject* o : screen.openTiles()) {
            auto* tile = qobject_cast<AccountTileModel*>(o);
            byName.insert(tile->name(), tile);
        }
        return byName;
    };
    const auto before = tiles();
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before["US"]->audText(), "≈ A$ —");

    // Used as a change of the provider that has nothing to do with accounts, rates or quotes.
    state.setStartupPhase(StartupPhase::ready);
    EXPECT_EQ(tiles(), before) << "a change that leaves the accounts alone keeps every tile";

    QString saver;
    // The id is looked up by name among the accounts the provider holds, as recordEvent() needs an
    // id.
    for (const Account& a : state.accounts())
        if (a.name() == "Saver")
            saver = a.id();
    state.recordEvent(saver, AccountEvent([] {
        AccountEventFields f;
        f.date = DateTime::localMidnight(QDate(2024, 2, 1));
        f.type = AccountEventType::deposit;
        f.amount = 100;
        return f;
    }()));
    // Only the saver got an entry, 1,000 + 100 = 1,100, so its tile is replaced and the other two
    // must be the same objects as before.
    auto after = tiles();
    EXPECT_NE(after["Saver"], before["Saver"]);
    EXPECT_EQ(after["Saver"]->holding(), "$1,100.00");
    EXPECT_EQ(after["US"], before["US"]);
    EXPECT_EQ(after["Fund"], before["Fund"]);

    // New rates and quotes reach the tiles that read them at the next change.
    ExchangeService::setRates(RateTable{{"USD", 0.5}});
    PriceService::setQuote("FND.AX", Quote{8, QStringLiteral("AUD"), kNow});
    // Setting the rates and the quote is not followed by a check of the tiles; this unrelated
    // change is what makes the screen notice them. The US tile then shows 100 / 0.5 = 200.
    state.setStartupPhase(StartupPhase::loading);
    const auto moved = tiles();
    EXPECT_NE(moved["US"], after["US"]);
    EXPECT_EQ(moved["US"]->audText(), "≈ A$200.00");
    EXPECT_EQ(moved["Fund"]->secondLine(), "@ $8.00");
    PriceService::setTable({});
}
