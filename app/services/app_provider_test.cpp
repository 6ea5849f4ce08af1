/*
 * Checks AppProvider in two stages. The first works on memory alone, with providers that have no
 * store: changes, imports, price updates and the queries over them, while a spy counts `changed`.
 * The second hands providers a pod double whose loads wait or whose saves fail on cue, and drives
 * the coroutines either to their end with runSync or by turning the event loop by hand. Accounts
 * come from small builders, and list order is part of what is checked: an added account goes to
 * the front, imported ones to the back.
 */
#include "app/services/app_provider.h"
#include "app/services/price_service.h"
#include "app/services/service_test_support.h"
#include "platform/run_sync.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace tessary {
namespace {

using K = AccountEventType;

// The default hour is noon, so two calls with the same day alone give the same instant. The
// history tests rely on that for their ties.
DateTime at(int y, int m, int d, int h = 12, int min = 0)
{
    return DateTime::fromLocal(QDate(y, m, d), QTime(h, min));
}

// Leaves id and running balance unset; an entry's balance is read back after the account has taken
// it in.
AccountEvent entry(K type, DateTime date, std::optional<double> amount = {}, std::optional<double> price = {})
{
    return AccountEvent(AccountEventFields{.date = date, .type = type, .amount = amount, .price = price});
}

// Opening an account also writes an opening entry dated 1 January 2025, so a fresh account already
// has one event. Closing is a copy made afterwards, which keeps the id.
Account savings(const QString& name, double opening = 100, bool closed = false)
{
    const Account a = Account::open(
        OpenAccountArgs{.name = name, .type = AccountType::savings, .date = at(2025, 1, 1), .openingBalance = opening});
    return closed ? a.copyWith(AccountChanges{.isClosed = true}) : a;
}

// Ten units, with or without a price. The symbol can be absent (nullopt) or present but empty, and
// the tests use both.
Account holding(const QString& name, std::optional<QString> symbol, std::optional<double> price = {},
    DateTime opened = at(2025, 6, 1))
{
    return Account::open(OpenAccountArgs{.name = name,
        .type = AccountType::shares,
        .symbol = std::move(symbol),
        .date = opened,
        .openingBalance = 10,
        .openingPrice = price});
}

QStringList names(const QList<Account>& accounts)
{
    QStringList out;
    for (const Account& a : accounts)
        out.append(a.name());
    return out;
}

// The provider has no store here, so these tests see only what happens in memory. Its clock reads
// `now` at each call, so a test moves time by assigning to that member.
class AppProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The price table is static, shared by all providers in the process, so it is emptied
        // before and after each test; otherwise one test's quotes would reach the next.
        PriceService::setTable({});
        provider.setClock([this] { return now; });
    }
    void TearDown() override { PriceService::setTable({}); }

    // Past midnight, so a UTC reading of the calendar day would differ from the local one here.
    DateTime now = at(2025, 7, 3, 0, 30);
    AppProvider provider;
    // Declared after `provider` because it connects to it, and members are built in order of
    // declaration.
    QSignalSpy notified{&provider, &AppProvider::changed};
};

// The sorted lists ignore case: "beta shares" stands between "Alpha" and "Cash", where a plain
// comparison would put it last.
TEST_F(AppProviderTest, QueriesListSortAndCollect)
{
    provider.addAccount(holding(QStringLiteral("beta shares"), QStringLiteral("VAS.AX")));
    provider.addAccount(savings(QStringLiteral("Zed"), 1, true));
    provider.addAccount(holding(QStringLiteral("Alpha"), QStringLiteral("cba.ax")));
    provider.addAccount(savings(QStringLiteral("apple"), 2, true));
    provider.addAccount(
        holding(QStringLiteral("Old"), QStringLiteral("VAS.AX")).copyWith(AccountChanges{.isClosed = true}));
    // The symbol is present but empty, and must not show up among the held symbols.
    provider.addAccount(holding(QStringLiteral("No ticker"), QString()));
    // A savings account can carry a symbol too, but it is not a holding, so NOT.AX is left out.
    provider.addAccount(savings(QStringLiteral("Cash")).copyWith(AccountChanges{.symbol = QStringLiteral("NOT.AX")}));

    // The last one added comes first.
    EXPECT_EQ(names(provider.allAccounts()),
        (QStringList{"Cash", "No ticker", "Old", "apple", "Alpha", "Zed", "beta shares"}));
    EXPECT_EQ(names(provider.openAccounts()), (QStringList{"Alpha", "beta shares", "Cash", "No ticker"}));
    EXPECT_EQ(names(provider.closedAccounts()), (QStringList{"apple", "Old", "Zed"}));
    // Holdings only, closed ones too, in account order, once each, as written.
    EXPECT_EQ(provider.heldSymbols(), (QStringList{"VAS.AX", "cba.ax"}));
    // Seven additions, seven notifications: the queries above add none.
    EXPECT_EQ(notified.count(), 7);
}

// Two openings, two deposits and a fee make five rows from two accounts, one of them closed:
// history does not leave closed accounts out.
TEST_F(AppProviderTest, HistoryPairsEveryEntryWithItsAccountMostRecentFirst)
{
    Account a = savings(QStringLiteral("A")).applyEvent(entry(K::deposit, at(2025, 3, 1), 5));
    Account b = savings(QStringLiteral("B"), 7, true).applyEvent(entry(K::deposit, at(2025, 2, 1), 3));
    b = b.applyEvent(entry(K::fee, at(2025, 4, 1), 1));
    provider.importAccounts({a, b});

    const QList<HistoryItem> items = provider.history();

    ASSERT_EQ(items.size(), 5);
    QList<DateTime> dates;
    for (const HistoryItem& item : items) {
        dates.append(item.event.date());
        // Each row carries a copy of its account, which must be the one that holds the entry.
        EXPECT_TRUE(item.account.events().contains(item.event));
    }
    // Both accounts were opened at the same instant. Only the dates are compared, so the order of
    // those last two rows is left open.
    EXPECT_EQ(dates, (QList<DateTime>{at(2025, 4, 1), at(2025, 3, 1), at(2025, 2, 1), at(2025, 1, 1), at(2025, 1, 1)}));
    EXPECT_EQ(items[0].account.name(), QStringLiteral("B"));
    EXPECT_EQ(items[1].account.name(), QStringLiteral("A"));
}

// Both entries are dated noon on 1 March, so the date cannot order them. Their place in the
// account's own history decides: the later one comes first.
TEST_F(AppProviderTest, HistoryListsASameInstantAdjustmentAboveTheEntryItAdjusts)
{
    Account a = savings(QStringLiteral("A")).applyEvent(entry(K::deposit, at(2025, 3, 1), 5));
    a = a.applyEvent(entry(K::balanceUpdate, at(2025, 3, 1), 120));
    provider.importAccounts({a});

    const QList<HistoryItem> items = provider.history();

    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].event.type(), K::balanceUpdate) << "applied last, read first";
    EXPECT_EQ(items[1].event.type(), K::deposit);
}

// Runs each change on a fresh provider holding A and B. Calls that find nothing to do must leave
// names and balances alone but still notify exactly once, so a caller can count on the signal
// whatever the outcome.
TEST_F(AppProviderTest, EveryChangeNotifiesOnceAlsoForAnUnknownId)
{
    // A opens with 100 and gets a deposit of 50, hence the 150 in the cases that leave its entries
    // alone.
    const Account a = savings(QStringLiteral("A"), 100).applyEvent(entry(K::deposit, at(2025, 5, 1), 50));
    const Account b = savings(QStringLiteral("B"), 10);
    const QString depositId = a.events().last().id();
    struct Case {
        const char* name;
        std::function<void(AppProvider&)> change;
        QStringList names; // afterwards, in stored order
        double balanceOfA; // afterwards (-1: A is gone)
    };
    const Case cases[] = {
        {"addAccount", [&](AppProvider& p) { p.addAccount(savings(QStringLiteral("C"))); }, {"C", "A", "B"}, 150},
        {"addAccount already there",
            [&](AppProvider& p) { p.addAccount(a.copyWith(AccountChanges{.name = QStringLiteral("A2")})); }, {"A", "B"},
            150},
        {"updateAccount",
            [&](AppProvider& p) { p.updateAccount(a.copyWith(AccountChanges{.name = QStringLiteral("A2")})); },
            {"A2", "B"}, 150},
        {"updateAccount unknown", [&](AppProvider& p) { p.updateAccount(savings(QStringLiteral("X"))); }, {"A", "B"},
            150},
        {"deleteAccount", [&](AppProvider& p) { p.deleteAccount(a.id()); }, {"B"}, -1},
        {"deleteAccount unknown", [&](AppProvider& p) { p.deleteAccount(QStringLiteral("nope")); }, {"A", "B"}, 150},
        {"recordEvent", [&](AppProvider& p) { p.recordEvent(a.id(), entry(K::deposit, at(2025, 6, 1), 1)); },
            {"A", "B"}, 151},
        {"recordEvent already there", [&](AppProvider& p) { p.recordEvent(a.id(), a.events().last()); }, {"A", "B"},
            150},
        {"recordEvent unknown",
            [&](AppProvider& p) { p.recordEvent(QStringLiteral("nope"), entry(K::deposit, at(2025, 6, 1), 1)); },
            {"A", "B"}, 150},
        {"updateEvent",
            [&](AppProvider& p) {
                // Keeps the entry's id and changes its amount. The balance is worked out again
                // from the opening: 100 + 70 = 170.
                p.updateEvent(a.id(), a.events().last().copyWith(AccountEventChanges{.amount = 70.0}));
            },
            {"A", "B"}, 170},
        {"updateEvent unknown", [&](AppProvider& p) { p.updateEvent(QStringLiteral("nope"), a.events().last()); },
            {"A", "B"}, 150},
        {"deleteEvent", [&](AppProvider& p) { p.deleteEvent(a.id(), depositId); }, {"A", "B"}, 100},
        {"deleteEvent unknown", [&](AppProvider& p) { p.deleteEvent(QStringLiteral("nope"), depositId); }, {"A", "B"},
            150},
        {"setStartupPhase unchanged", [](AppProvider& p) { p.setStartupPhase(StartupPhase::idle); }, {"A", "B"}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppProvider p;
        // Done before the spy exists, so the import's own notification is not counted.
        p.importAccounts({a, b});
        // QList shares its data between copies, so this copy shows whether a change detaches first
        // or writes into data someone else still holds.
        const QList<Account> before = p.accounts();
        QSignalSpy spy(&p, &AppProvider::changed);

        c.change(p);

        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(names(p.accounts()), c.names);
        // No account here has a balance of -1, so the value stands for A not being found.
        double balanceOfA = -1;
        for (const Account& x : p.accounts())
            if (x.id() == a.id())
                balanceOfA = x.currentBalance();
        EXPECT_EQ(balanceOfA, c.balanceOfA);
        // A list handed out earlier is never changed under its holder.
        EXPECT_EQ(names(before), (QStringList{"A", "B"}));
        EXPECT_EQ(before.first().currentBalance(), 150);
    }
}

// Recording and editing treat order differently. A recorded entry goes to the end and builds on
// the current balance, whatever its date; an edit sorts the entries by date and works out all
// balances again.
TEST_F(AppProviderTest, EntriesRecordedOutOfOrderAreAppendedUntilAnEditReplays)
{
    const Account a = savings(QStringLiteral("A"), 100).applyEvent(entry(K::deposit, at(2025, 5, 1), 50));
    provider.addAccount(a);
    const AccountEvent early = entry(K::deposit, at(2025, 3, 1), 25);

    provider.recordEvent(a.id(), early);

    // Hides the fixture's clock member of the same name for the rest of this test.
    Account now = provider.accounts().first();
    EXPECT_EQ(now.currentBalance(), 175);
    EXPECT_EQ(now.events().last().id(), early.id());
    // Dated 1 March but applied after the May deposit, so its balance is 150 + 25 = 175.
    EXPECT_EQ(now.events().last().balance(), 175.0);

    // The entry is handed back unchanged: the edit itself, not a new value, sets off the replay.
    provider.updateEvent(a.id(), now.events().first());

    now = provider.accounts().first();
    QList<DateTime> dates;
    for (const AccountEvent& e : now.events())
        dates.append(e.date());
    EXPECT_EQ(dates, (QList<DateTime>{at(2025, 1, 1), at(2025, 3, 1), at(2025, 5, 1)}));
    // After sorting the running balances are 100, 125 and 175. The March entry moved from 175 to
    // 125, while the final balance stayed the same.
    EXPECT_EQ(now.events()[1].balance(), 125.0);
    EXPECT_EQ(now.currentBalance(), 175);
}

// A balance update sets the balance outright: 100 + 20 = 120, then 500, then 505 with the last
// deposit. With the update gone, the later deposit must build on 120 again, giving 125.
TEST_F(AppProviderTest, DeletingTheOnlyBalanceUpdateRestoresTheReplayedBalance)
{
    Account a = savings(QStringLiteral("A"), 100).applyEvent(entry(K::deposit, at(2025, 2, 1), 20));
    a = a.applyEvent(entry(K::balanceUpdate, at(2025, 3, 1), 500));
    a = a.applyEvent(entry(K::deposit, at(2025, 4, 1), 5));
    provider.addAccount(a);
    ASSERT_EQ(a.currentBalance(), 505);

    // Index 2 is the balance update, after the opening and the first deposit.
    provider.deleteEvent(a.id(), a.events()[2].id());

    EXPECT_EQ(provider.accounts().first().currentBalance(), 125);
    EXPECT_EQ(provider.accounts().first().events().size(), 3);
}

TEST_F(AppProviderTest, ImportAppendsOnlyNewIdsAndNotifiesOnlyWhenItAddedAny)
{
    const Account a = savings(QStringLiteral("A"));
    const Account b = savings(QStringLiteral("B"));
    provider.importAccounts({a, b});
    notified.clear();

    // Matching goes by id alone: the renamed A is skipped, and the name already held stays.
    EXPECT_EQ(provider.importAccounts({b, a.copyWith(AccountChanges{.name = QStringLiteral("A changed")})}), 0);
    EXPECT_EQ(provider.importAccounts({}), 0);
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(names(provider.accounts()), (QStringList{"A", "B"}));

    const Account c = savings(QStringLiteral("C"));
    const Account c2 = c.copyWith(AccountChanges{.name = QStringLiteral("C again")});
    // A and B are held already, which leaves C, its renamed copy and D, so 3. Ids are checked
    // against the accounts held before the import, not against others in the same batch.
    EXPECT_EQ(provider.importAccounts({a, c, b, c2, savings(QStringLiteral("D"))}), 3);
    EXPECT_EQ(notified.count(), 1);
    // Taken as they are, after the existing ones; two new ones with one id both come in.
    EXPECT_EQ(names(provider.accounts()), (QStringList{"A", "B", "C", "C again", "D"}));
}

// Each case puts one account against a quote of 10.0 at half past midnight on 3 July. An update is
// due when the holding has no price or one that differs by more than the tolerance, and no price
// was recorded on the current local day.
TEST_F(AppProviderTest, PriceUpdatesAreRecordedOnlyForMovedPricesOncePerDay)
{
    struct Case {
        const char* name;
        Account account;
        bool recorded;
    };
    const QString sym = QStringLiteral("CBA.AX");
    // Opens at 9.0 and then records 9.5, so the price has moved in either case and only the day of
    // that entry decides.
    const auto withPriceAt = [&](DateTime when) {
        return holding(QStringLiteral("H"), sym, 9.0).applyEvent(entry(K::priceUpdate, when, {}, 9.5));
    };
    // The two tolerance cases sit on either side of 0.0001: 1/16384 is about 0.00006 and 1/8192
    // about 0.00012. Both are powers of two, so 10.0 minus either is exact in a double and
    // rounding cannot tip the result. An opening price counts as a price recorded that day; an
    // opening without one does not.
    const Case cases[] = {
        {"no price yet", holding(QStringLiteral("H"), sym), true},
        {"moved", holding(QStringLiteral("H"), sym, 9.0), true},
        {"equal price", holding(QStringLiteral("H"), sym, 10.0), false},
        {"moved by less than a ten-thousandth", holding(QStringLiteral("H"), sym, 10.0 - 1.0 / 16384), false},
        {"moved by more than a ten-thousandth", holding(QStringLiteral("H"), sym, 10.0 - 1.0 / 8192), true},
        {"price recorded earlier today", withPriceAt(at(2025, 7, 3, 0, 10)), false},
        {"price recorded late yesterday", withPriceAt(at(2025, 7, 2, 23, 50)), true},
        {"opened today with a price", holding(QStringLiteral("H"), sym, 9.0, at(2025, 7, 3, 0, 5)), false},
        {"opened today without a price", holding(QStringLiteral("H"), sym, {}, at(2025, 7, 3, 0, 5)), true},
        {"closed holding", holding(QStringLiteral("H"), sym, 9.0).copyWith(AccountChanges{.isClosed = true}), true},
        {"lower-case symbol", holding(QStringLiteral("H"), QStringLiteral("cba.ax"), 9.0), true},
        {"symbol without a quote", holding(QStringLiteral("H"), QStringLiteral("VAS.AX"), 9.0), false},
        {"no symbol", holding(QStringLiteral("H"), std::nullopt, 9.0), false},
        {"not a holding", savings(QStringLiteral("S")).copyWith(AccountChanges{.symbol = sym}), false},
    };
    PriceService::setTable({{sym, Quote{10.0, QStringLiteral("AUD"), now}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppProvider p;
        p.setClock([this] { return now; });
        p.importAccounts({c.account});
        QSignalSpy spy(&p, &AppProvider::changed);

        EXPECT_EQ(p.recordPriceUpdates(), c.recorded ? 1 : 0);

        EXPECT_EQ(spy.count(), c.recorded ? 1 : 0);
        const Account after = p.accounts().first();
        if (!c.recorded) {
            // Compares the whole account, so an entry added without being counted would show.
            EXPECT_EQ(after, c.account);
            continue;
        }
        ASSERT_EQ(after.events().size(), c.account.events().size() + 1);
        const AccountEvent& e = after.events().last();
        EXPECT_EQ(e.type(), K::priceUpdate);
        EXPECT_EQ(e.date(), now);
        EXPECT_EQ(e.price(), 10.0);
        // The entry keeps the price it replaced, which may be absent, as in the first case.
        EXPECT_EQ(e.previous(), c.account.currentPrice());
        EXPECT_FALSE(e.amount());
        EXPECT_EQ(after.currentPrice(), 10.0);
        // The balance is the number of units, and a price update does not touch it.
        EXPECT_EQ(after.currentBalance(), 10);
    }
}

TEST_F(AppProviderTest, PriceUpdatesRunTwiceOnOneDayRecordOnce)
{
    PriceService::setTable({{QStringLiteral("CBA.AX"), Quote{10.0, std::nullopt, now}},
        {QStringLiteral("VAS.AX"), Quote{95.5, std::nullopt, now}}});
    provider.importAccounts({holding(QStringLiteral("C"), QStringLiteral("CBA.AX"), 9.0), savings(QStringLiteral("S")),
        holding(QStringLiteral("V"), QStringLiteral("VAS.AX"))});
    notified.clear();

    // One holding moves from 9.0 to 10.0 and the other gets its first price. The savings account
    // between them is passed over and keeps its place.
    EXPECT_EQ(provider.recordPriceUpdates(), 2);
    const QList<Account> afterFirst = provider.accounts();
    EXPECT_EQ(names(afterFirst), (QStringList{"C", "S", "V"}));

    // A later quote the same day is not recorded either.
    PriceService::setQuote(QStringLiteral("CBA.AX"), Quote{11.0, std::nullopt, now});
    // From 00:30 to 08:30, still 3 July.
    now = now.addSecs(8 * 3600);
    EXPECT_EQ(provider.recordPriceUpdates(), 0);

    // Two accounts updated in one run give one notification, and the run that recorded nothing
    // gives none.
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(provider.accounts(), afterFirst);

    now = now.addSecs(24 * 3600);
    // It is now 4 July. CBA.AX has gone from 10.0 to 11.0, while VAS.AX still stands at 95.5 and
    // so gets no entry.
    EXPECT_EQ(provider.recordPriceUpdates(), 1);
    EXPECT_EQ(provider.accounts().first().currentPrice(), 11.0);
}

// Phases are set twice in a row on purpose: setting the current one again still notifies.
TEST_F(AppProviderTest, BusyFollowsTheStartupPhaseAndEveryPhaseCallNotifies)
{
    EXPECT_EQ(provider.startupPhase(), StartupPhase::idle);
    EXPECT_FALSE(provider.busy());
    const std::pair<StartupPhase, bool> steps[] = {
        {StartupPhase::unlocking, true},
        {StartupPhase::unlocking, true},
        {StartupPhase::loading, true},
        {StartupPhase::ready, false},
        {StartupPhase::ready, false},
        {StartupPhase::idle, false},
    };
    int calls = 0;
    for (const auto& [phase, busy] : steps) {
        provider.setStartupPhase(phase);
        ++calls;
        EXPECT_EQ(provider.startupPhase(), phase);
        EXPECT_EQ(provider.busy(), busy);
        // The phase called loading makes the provider busy but does not set isLoading, which is a
        // separate flag.
        EXPECT_FALSE(provider.isLoading());
        EXPECT_EQ(notified.count(), calls);
    }
}

// Covers changes in number, in a field and in the entries, since each must alter the signature.
TEST_F(AppProviderTest, SignatureIgnoresOrderButNotContent)
{
    const Account a = savings(QStringLiteral("A"));
    const Account b = holding(QStringLiteral("B"), QStringLiteral("CBA.AX"), 1.5);

    EXPECT_EQ(AppProvider::signature({a, b}), AppProvider::signature({b, a}));
    EXPECT_EQ(AppProvider::signature({}), QString());
    EXPECT_NE(AppProvider::signature({a, b}), AppProvider::signature({a}));
    EXPECT_NE(AppProvider::signature({a, b}),
        AppProvider::signature({a, b.copyWith(AccountChanges{.note = QStringLiteral("x")})}));
    EXPECT_NE(
        AppProvider::signature({a, b}), AppProvider::signature({a, b.applyEvent(entry(K::buy, at(2025, 6, 2), 1))}));

    // The comparison without the text agrees with the signatures, in order or not.
    const Account noted = b.copyWith(AccountChanges{.note = QStringLiteral("x")});
    // The last pair has equal sizes, and everything in its first list also occurs in the second.
    // Only counting repeats tells them apart, so a plain "is each one contained" check would get
    // it wrong.
    const struct {
        QList<Account> x, y;
    } pairs[] = {{{a, b}, {a, b}}, {{a, b}, {b, a}}, {{}, {}}, {{a, b}, {a}}, {{a, b}, {a, noted}},
        {{a, b}, {noted, a}}, {{a, a}, {a, b}}};
    for (const auto& p : pairs)
        EXPECT_EQ(AppProvider::sameAccounts(p.x, p.y), AppProvider::signature(p.x) == AppProvider::signature(p.y))
            << p.x.size() << " against " << p.y.size();
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

// A pod double whose load waits until released, so a change can be made while it runs.
class GatedStore : public AccountsStore {
public:
    QList<Account> stored;
    bool open = false;
    int saves = 0;

    // Sleeping in short steps hands control back to the event loop, which is what lets a test act
    // in the middle of a load. `stored` is read after the gate opens; with the gate already open
    // the load ends without suspending.
    QCoro::Task<AccountsLoad> loadAccounts() override
    {
        while (!open)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return AccountsLoad::of(stored);
    }
    // Takes the whole list as the new document. changeAccounts is left to the base class.
    QCoro::Task<SaveResult> saveAccounts(QList<Account> accounts) override
    {
        ++saves;
        stored = accounts;
        co_return std::nullopt;
    }
};

// The pod's list must not replace memory that changed after the load began, or the typed account
// would be lost. The load then reports a failure, though loadError stays empty and saving remains
// allowed.
TEST(AppProviderLoad, AChangeMadeWhileTheLoadRunsIsKeptAndTheRefreshSaysSo)
{
    // Timers and event processing need a Qt application object.
    testing::ensureApplication();
    auto store = std::make_shared<GatedStore>();
    store->stored = {savings(QStringLiteral("In the pod"))};
    AppProvider state(store);
    std::optional<QString> failure;
    bool done = false;
    // The lambda outlives its coroutine: the frame refers to it.
    const auto body = [&]() -> QCoro::Task<void> {
        failure = co_await state.loadFromPod();
        done = true;
    };
    // A QCoro task starts running when called, so by the next line the load is already waiting at
    // the gate.
    auto loading = body();
    state.addAccount(savings(QStringLiteral("Typed meanwhile")));
    store->open = true;
    QElapsedTimer clock;
    clock.start();
    // Turning the loop fires the timers that resume the load. The limit of five seconds turns a
    // hang into a failed assertion.
    while (!done && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(done);
    EXPECT_TRUE(failure);
    EXPECT_EQ(names(state.accounts()), QStringList{"Typed meanwhile"});
    EXPECT_TRUE(state.hasUnsavedChanges());
    EXPECT_TRUE(state.loadError().isEmpty()) << "the load itself worked";

    // The next refresh saves the kept change first; the pod then answers it back: nothing new.
    EXPECT_FALSE(platform::runSync(state.refreshFromPod()));
    EXPECT_EQ(store->saves, 1);
    // The account was added directly, not by a command, so the save replaces the stored list and
    // "In the pod" is gone.
    EXPECT_EQ(names(store->stored), QStringList{"Typed meanwhile"});
    EXPECT_EQ(names(state.accounts()), QStringList{"Typed meanwhile"});
    EXPECT_FALSE(state.hasUnsavedChanges());
}

// Follows both ways of saving through one provider: commands made again on the stored list, then
// the whole list from memory.
TEST(AppProviderSave, CommandsAreMadeAgainOnWhatAnotherWriterStoredOtherChangesReplaceIt)
{
    testing::ensureApplication();
    auto store = std::make_shared<GatedStore>();
    store->open = true;
    store->stored = {savings(QStringLiteral("Loaded"))};
    AppProvider state(store);
    ASSERT_FALSE(platform::runSync(state.loadFromPod()));

    // Another machine adds an account after this one loaded; two commands here, the first
    // unsaved when the second comes: the save makes both again on the other machine's copy.
    store->stored.append(savings(QStringLiteral("From elsewhere")));
    const QString loadedId = state.accounts().first().id();
    state.apply([](AppProvider& s) { s.addAccount(savings(QStringLiteral("Added here"))); });
    state.apply([loadedId](AppProvider& s) { s.deleteAccount(loadedId); });
    // The commands run in order on [Loaded, From elsewhere]: the addition goes to the front, then
    // Loaded is deleted, leaving [Added here, From elsewhere].
    const SaveResult error = platform::runSync(state.saveToPod());
    ASSERT_FALSE(error) << error->detail.toStdString();
    const QStringList both{"Added here", "From elsewhere"};
    EXPECT_EQ(names(store->stored), both);
    EXPECT_EQ(names(state.accounts()), both) << "memory shows what was written";
    EXPECT_FALSE(state.hasUnsavedChanges());

    // A change made without a command cannot be made again: memory replaces what is stored.
    store->stored.append(savings(QStringLiteral("Later elsewhere")));
    state.apply([](AppProvider& s) { s.addAccount(savings(QStringLiteral("By command"))); });
    // One change outside the commands is enough to switch the next save to replacing, even with a
    // command waiting. "Later elsewhere", which memory never saw, is therefore missing from the
    // result.
    state.addAccount(savings(QStringLiteral("Directly")));
    ASSERT_FALSE(platform::runSync(state.saveToPod()));
    EXPECT_EQ(names(store->stored), (QStringList{"Directly", "By command", "Added here", "From elsewhere"}));
}

// A pod that does not answer: the change is kept and saved again by itself once it answers;
// a pod that refuses is not asked again until the next change.
TEST(AppProviderSave, AChangeThePodDidNotAnswerIsSavedAgainOnceItAnswers)
{
    testing::ensureApplication();
    // Loads succeed from the start; only changeAccounts fails, for as many calls as `unanswered`
    // says. `saves` counts failed attempts too.
    struct Unanswering : AccountsStore {
        QList<Account> stored;
        int unanswered = 2;
        int saves = 0;
        SaveFailure::Kind failure = SaveFailure::Kind::unreachable;
        QCoro::Task<AccountsLoad> loadAccounts() override { co_return AccountsLoad::of(stored); }
        QCoro::Task<SaveResult> saveAccounts(QList<Account>) override { co_return std::nullopt; }
        QCoro::Task<AccountsSave> changeAccounts(AccountsChange change) override
        {
            ++saves;
            if (unanswered > 0) {
                --unanswered;
                co_return AccountsSave{{}, SaveFailure{failure, QStringLiteral("connection refused"), {}}};
            }
            // Applies the change to whatever is stored at that moment and hands the result back
            // for memory to take over.
            stored = change(stored);
            co_return AccountsSave{stored, std::nullopt};
        }
    };
    for (const auto kind : {SaveFailure::Kind::unreachable, SaveFailure::Kind::refused}) {
        SCOPED_TRACE(int(kind));
        auto store = std::make_shared<Unanswering>();
        store->failure = kind;
        const Account held = savings(QStringLiteral("Held"));
        store->stored = {held};
        AppProvider state(store);
        // Short enough for the retries to fit well within the 500 ms wait below.
        state.setRetryInterval(std::chrono::milliseconds(5));
        ASSERT_FALSE(platform::runSync(state.loadFromPod()));
        // Built once, outside the command, so that each time the command runs it records an entry
        // with the same id. Built inside, a repeat could not be recognised as one.
        const AccountEvent deposit = entry(K::deposit, at(2025, 6, 1), 5);
        state.apply([&](AppProvider& s) { s.recordEvent(held.id(), deposit); });
        ASSERT_TRUE(platform::runSync(state.saveToPod()));

        QElapsedTimer clock;
        clock.start();
        // Ends early once the change is stored. For the refusing pod it runs the full 500 ms,
        // about a hundred retry intervals, which gives an unwanted retry time to show itself.
        while (state.hasUnsavedChanges() && clock.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (kind == SaveFailure::Kind::unreachable) {
            EXPECT_FALSE(state.hasUnsavedChanges());
            // The save by hand and the first retry use up the two unanswered calls; the second
            // retry is stored.
            EXPECT_EQ(store->saves, 3);
            // One entry more than before: the repeated attempts did not double the deposit.
            EXPECT_EQ(store->stored.first().events().size(), held.events().size() + 1);
            EXPECT_FALSE(state.retryScheduled());
        } else {
            EXPECT_TRUE(state.hasUnsavedChanges());
            EXPECT_EQ(store->saves, 1);
        }
    }
}

// A full stop is added only when the reason lacks one, so the sentence never ends in two.
TEST(AppProviderLoad, LoadErrorTextEndsTheReasonWithAFullStop)
{
    EXPECT_EQ(AppProvider::loadErrorText("HTTP 503 from the pod server"),
        "Your accounts could not be loaded from your Pod: HTTP 503 from the pod server. Changes are not saved "
        "until they load.");
    EXPECT_EQ(AppProvider::loadErrorText("The key is wrong."),
        "Your accounts could not be loaded from your Pod: The key is wrong. Changes are not saved until they load.");
}

} // namespace
} // namespace tessary
