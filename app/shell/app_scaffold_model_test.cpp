/*
 * Tests the frame's start-up, refresh, recovery offer and save notices against a real AppProvider
 * whose store is a double. Script stands in for the outside operations and logs the calls in
 * order, while StoreDouble answers loads and saves after a short sleep, so the intermediate states
 * really occur. The coroutines need the event loop, so a test starts one, often through finish,
 * and then pumps events with waitUntil until a flag or condition holds. Prices, write failures and
 * pending writes are process-wide, so SetUp clears the first two and TearDown waits for the store
 * to fall idle.
 */
#include "app/shell/app_scaffold_model.h"

#include "app/screens/account_actions.h"
#include "app/screens/account_tile_model.h"
#include "app/screens/accounts_screen_model.h"
#include "app/services/pod_save_error.h"
#include "app/services/price_service.h"
#include "platform/run_sync.h"
#include "ui_kit/services/solid_pending_writes.h"
#include "ui_kit/services/solid_write_failures.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace tessary;
using namespace std::chrono_literals;

namespace {

// The accounts document as the state sees it: a load that answers the stored list or fails (when
// nothing is stored), a save that records what it was given or answers an error text.
class StoreDouble : public AccountsStore {
public:
    // An empty list is a pod without accounts and loads successfully; nullopt makes the load fail.
    std::optional<QList<Account>> stored = QList<Account>();
    std::optional<QString> saveError;
    SaveFailure::Kind saveErrorKind = SaveFailure::Kind::refused;
    QString pod; // the pod a failure names
    int loads = 0;
    // One entry for each save attempt, failed ones included, because the list is appended before
    // the answer is chosen.
    QList<QList<Account>> saved;

    int running = 0; // loads and saves between their start and their answer
    QCoro::Task<AccountsLoad> loadAccounts() override
    {
        ++loads;
        ++running;
        // Suspends, so the answer arrives through the event loop and the caller is seen in its
        // loading state first.
        co_await QCoro::sleepFor(1ms);
        --running;
        // Read after the sleep, so a test that changes stored while a load runs decides that
        // load's answer.
        if (!stored)
            co_return AccountsLoad::failed(QStringLiteral("AccessFailedException: HTTP 503"));
        co_return AccountsLoad::of(*stored);
    }
    QCoro::Task<SaveResult> saveAccounts(QList<Account> accounts) override
    {
        saved.append(accounts);
        ++running;
        co_await QCoro::sleepFor(1ms);
        --running;
        if (saveError)
            co_return SaveFailure{saveErrorKind, *saveError, pod};
        co_return std::nullopt;
    }
};

Account holding(const QString& name, const QString& symbol, double price)
{
    // Ten units opened on 1 June 2025. Until a price entry follows, currentPrice is the opening
    // price, which is what the tests compare with.
    return Account::open(OpenAccountArgs{.name = name,
        .type = AccountType::shares,
        .symbol = symbol,
        .date = DateTime::localMidnight(QDate(2025, 6, 1)),
        .openingBalance = 10,
        .openingPrice = price});
}

// Pumps the event loop until done() holds. The condition is tested first, so one that already
// holds returns true without handling any event; after the limit the answer is false, for the
// caller to assert on.
template <class Done> bool waitUntil(Done done, std::chrono::milliseconds limit = 3000ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Turns the end of a task into a flag that waitUntil can poll. The flag is a reference, so it must
// outlive the task. If the task throws, the flag stays false and the wait runs into its limit.
template <class T> QCoro::Task<void> finish(QCoro::Task<T> task, bool& done)
{
    co_await std::move(task);
    done = true;
}

// Every call the sequence makes, in order, with the answers each gives.
struct Script {
    std::optional<QString> webId = QStringLiteral("http://localhost:3000/alice/profile/card#me");
    bool keyAnswer = true;
    bool throwOnKey = false;
    bool declinedAtLogin = false;
    int quotesFetched = 0;
    QStringList calls;

    // The lambdas capture this, so the script must outlive the model and its coroutines; the
    // fixture holds it as a member, while models are locals of the tests.
    AppScaffoldModel::Operations operations()
    {
        // afterStart, findLastGood and putLastGoodBack stay empty unless a test fills them in; the
        // model checks each of these before calling it.
        AppScaffoldModel::Operations ops;
        ops.webId = [this]() -> QCoro::Task<std::optional<QString>> {
            calls << "webId";
            co_return std::optional<QString>(webId);
        };
        ops.keyDeclinedAtLogin = [this] { return declinedAtLogin; };
        ops.askForKey = [this]() -> QCoro::Task<bool> {
            calls << "askForKey";
            // The members are read after this wait through the lambda's capture, which works
            // because initKeys holds its own copy of the operations while it runs.
            co_await QCoro::sleepFor(1ms);
            if (throwOnKey)
                throw std::runtime_error("SecurityKeyVerificationException: wrong key");
            co_return keyAnswer;
        };
        ops.keyHeld = [this]() -> QCoro::Task<bool> {
            calls << "keyHeld";
            co_return keyAnswer;
        };
        ops.loadRates = [this]() -> QCoro::Task<void> {
            calls << "loadRates";
            co_return;
        };
        ops.loadPrices = [this]() -> QCoro::Task<void> {
            calls << "loadPrices";
            co_return;
        };
        ops.refreshRates = [this]() -> QCoro::Task<bool> {
            calls << "refreshRates";
            co_return false;
        };
        ops.refreshPrices = [this](QStringList symbols, bool force) -> QCoro::Task<int> {
            // Logs the arguments as well, for example "refreshPrices CBA.AX cached", so one list
            // comparison checks order, symbols and force together.
            calls << QStringLiteral("refreshPrices %1 %2").arg(symbols.join(','), force ? "force" : "cached");
            co_return quotesFetched;
        };
        return ops;
    }
};

class AppScaffoldModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Quotes and unreported failures outlive a test, and a leftover quote would be recorded as
        // a price move in the next one.
        PriceService::setTable({});
        while (ui::SolidWriteFailures::instance().hasWaiting())
            ui::SolidWriteFailures::instance().take();
        // changed also fires for things other than the phase, so a phase is added only when it
        // differs from the last one noted.
        QObject::connect(&state, &AppProvider::changed, [this] {
            if (phases.isEmpty() || phases.last() != state.startupPhase())
                phases.append(state.startupPhase());
        });
    }

    // A load or save a test left running must not answer into the next test's store.
    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return store->running == 0; }));
    }

    // Runs initKeys to its end.
    void runInitKeys(AppScaffoldModel& model)
    {
        // Does not cover the price refresh, which initKeys starts without awaiting; tests that
        // need it also wait for priceRefreshRunning to turn false. A time-out ends only this
        // helper, not the calling test.
        bool done = false;
        finish(model.initKeys(), done);
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // Declared before the state, which is constructed from it.
    std::shared_ptr<StoreDouble> store = std::make_shared<StoreDouble>();
    AppProvider state{store};
    QList<StartupPhase> phases;
    Script script;
};

using P = StartupPhase;

} // namespace

TEST_F(AppScaffoldModelTest, StartUpUnlocksLoadsThenIsReady)
{
    store->stored = QList<Account>{holding("Shares", "CBA.AX", 9.0)};
    AppScaffoldModel::Operations ops = script.operations();
    // What the start left for later runs once the accounts are there.
    std::optional<P> phaseAfterStart;
    ops.afterStart = [&]() -> QCoro::Task<void> {
        // Notes the phase at the moment of the call; checking after the run could not show that
        // ready was set first.
        phaseAfterStart = state.startupPhase();
        co_return;
    };
    AppScaffoldModel model(&state, ops);

    runInitKeys(model);

    EXPECT_EQ(phases, (QList<P>{P::unlocking, P::loading, P::ready}));
    // afterStart has already run here, because initKeys awaits it before it ends.
    EXPECT_EQ(phaseAfterStart, std::optional<P>(P::ready));
    EXPECT_EQ(store->loads, 1);
    EXPECT_EQ(state.accounts().size(), 1);
    EXPECT_TRUE(model.keyKnown());
    EXPECT_TRUE(model.keySaved());
    // The caches first, then the key, then fresh prices of what is held, without force.
    ASSERT_TRUE(waitUntil([&] { return !model.priceRefreshRunning(); }));
    EXPECT_EQ(
        script.calls, (QStringList{"loadRates", "loadPrices", "webId", "askForKey", "refreshPrices CBA.AX cached"}));
}

TEST_F(AppScaffoldModelTest, StartUpWithoutWhatItNeedsReachesReadyWithoutLoading)
{
    struct Case {
        const char* name;
        std::optional<QString> webId;
        bool keyAnswer;
        bool throwOnKey;
        QList<P> phases;
        bool keyKnown;
    };
    // The last two cases differ in keyKnown: a cancelled prompt still answers, so
    // setKeySaved(false) runs and the status is known, whereas a throwing prompt jumps over that
    // call.
    const Case cases[] = {
        {"no WebID", std::nullopt, true, false, {P::unlocking, P::ready}, false},
        {"empty WebID", QString(), true, false, {P::unlocking, P::ready}, false},
        {"prompt cancelled", QStringLiteral("http://localhost:3000/a/profile/card#me"), false, false,
            {P::unlocking, P::ready}, true},
        {"prompt failing", QStringLiteral("http://localhost:3000/a/profile/card#me"), true, true,
            {P::unlocking, P::ready}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is shared by the cases and ends each in ready, so the list must be emptied
        // before the next run's unlocking is noted.
        phases.clear();
        store->loads = 0;
        script.webId = c.webId;
        script.keyAnswer = c.keyAnswer;
        script.throwOnKey = c.throwOnKey;
        // A new model for each case, since keyKnown is never reset within one.
        AppScaffoldModel model(&state, script.operations());

        runInitKeys(model);

        EXPECT_EQ(phases, c.phases);
        EXPECT_EQ(store->loads, 0);
        EXPECT_EQ(model.keyKnown(), c.keyKnown);
        EXPECT_FALSE(model.keySaved());
        EXPECT_FALSE(model.priceRefreshRunning());
    }
}

TEST_F(AppScaffoldModelTest, KeyPromptClosedAtLoginIsNotShownAgain)
{
    // Both key operations would give the same answer, so only the call log can tell which one was
    // used.
    script.keyAnswer = false;
    script.declinedAtLogin = true;
    AppScaffoldModel model(&state, script.operations());

    runInitKeys(model);

    EXPECT_FALSE(script.calls.contains("askForKey"));
    EXPECT_TRUE(script.calls.contains("keyHeld"));
    EXPECT_EQ(store->loads, 0);
    EXPECT_EQ(phases.last(), P::ready);
    EXPECT_TRUE(model.keyKnown());
    EXPECT_FALSE(model.keySaved());
}

TEST_F(AppScaffoldModelTest, FailedLoadReachesReadyAndRecordsNoPrices)
{
    // Makes the load fail, while the two lines below supply everything a recording would need: a
    // quote of 10 against a price of 9, and a fetch count above zero. Only the load error is left
    // to prevent it.
    store->stored = std::nullopt;
    PriceService::setQuote("CBA.AX", Quote{10.0, QStringLiteral("AUD"), DateTime::now()});
    script.quotesFetched = 1;
    AppScaffoldModel model(&state, script.operations());

    runInitKeys(model);

    EXPECT_EQ(store->loads, 1);
    EXPECT_EQ(phases, (QList<P>{P::unlocking, P::loading, P::ready}));
    EXPECT_FALSE(state.loadError().isEmpty());

    // Nothing is recorded, so nothing can overwrite the unread document; the banner says why.
    state.importAccounts({holding("Shares", "CBA.AX", 9.0)});
    bool done = false;
    finish(model.recordPrices(), done);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(store->saved.isEmpty());
    EXPECT_FALSE(ui::SolidWriteFailures::instance().hasWaiting());
    // Still the opening price and not the quote of 10, so memory was not changed either.
    EXPECT_EQ(state.accounts().first().currentPrice(), 9.0);
}

// A failed load offers the copy kept on this computer; putting it back loads it.
TEST_F(AppScaffoldModelTest, AFailedLoadOffersTheLastGoodCopyAndPutsItBack)
{
    store->stored = std::nullopt;
    const QList<Account> kept{holding("Shares", "CBA.AX", 9.0), holding("Fund", "VAS.AX", 90.0)};
    const QDateTime keptAt(QDate(2026, 12, 20), QTime(8, 30), Qt::UTC);
    std::optional<RecoverableCopy> offered = RecoverableCopy{{QStringLiteral("/kept.ttl"), keptAt, "stored"}, kept};
    std::optional<std::string> putBackFails;
    QList<QByteArray> putBack;
    AppScaffoldModel::Operations ops = script.operations();
    ops.findLastGood = [&offered]() -> QCoro::Task<std::optional<RecoverableCopy>> { co_return offered; };
    ops.putLastGoodBack = [this, &putBack, &putBackFails](RecoverableCopy copy) -> QCoro::Task<void> {
        co_await QCoro::sleepFor(1ms);
        // Read after the wait, so one operation can fail on the first attempt and succeed on the
        // second.
        if (putBackFails)
            throw std::runtime_error(*putBackFails);
        putBack.append(copy.copy.stored);
        // Puts the copy where the double's next load finds it, so the reload after putting it back
        // succeeds.
        store->stored = copy.accounts;
    };
    AppScaffoldModel model(&state, ops);
    model.putLastGoodBack(); // nothing offered yet: nothing happens
    EXPECT_TRUE(putBack.isEmpty());

    runInitKeys(model);
    ASSERT_FALSE(state.loadError().isEmpty());
    // The offer arrives after initKeys may have ended, because the lookup is started by the
    // state's changed signal and not awaited by the sequence.
    ASSERT_TRUE(waitUntil([&] { return !model.recoveryOffer().isEmpty(); }));
    // Two accounts give the plural; a single one would read "1 account".
    EXPECT_EQ(model.recoveryOffer(),
        QStringLiteral("A good copy from %1 with 2 accounts is kept on this computer.").arg(keptAtText(keptAt)));

    putBackFails = "the accounts document in your Pod changed meanwhile; nothing was put back";
    model.putLastGoodBack();
    // The operation threw a plain runtime_error, yet its text appears in the offer, so the actions
    // layer passes it on as a PodSaveError, the only type the model catches there.
    ASSERT_TRUE(waitUntil([&] { return model.recoveryOffer().startsWith("The kept copy could not be put back: "); }));
    EXPECT_FALSE(state.loadError().isEmpty());

    putBackFails.reset();
    // Works without a new lookup, because the failed attempt left the copy in the model.
    model.putLastGoodBack();
    // Both conditions are needed: the accounts compared below must come from a load that has
    // finished.
    ASSERT_TRUE(waitUntil([&] { return state.loadError().isEmpty() && !state.isLoading(); }));
    // Two attempts but one entry, since the failing one threw before it could append.
    EXPECT_EQ(putBack, QList<QByteArray>{"stored"});
    EXPECT_EQ(state.accounts(), kept);
    // Withdrawn by updateRecoveryOffer when the load error became empty.
    EXPECT_TRUE(model.recoveryOffer().isEmpty());
}

TEST_F(AppScaffoldModelTest, MovedPricesAreRecordedAndSavedAfterStartUp)
{
    store->stored = QList<Account>{holding("Shares", "CBA.AX", 9.0)};
    // Differs from the holding's 9.0, so there is a price move to record; the fetch count of 1
    // below lets the sequence go on to the recording.
    PriceService::setQuote("CBA.AX", Quote{10.0, QStringLiteral("AUD"), DateTime::now()});
    script.quotesFetched = 1;
    AppScaffoldModel model(&state, script.operations());

    runInitKeys(model);
    // The running count falls only after the recording's save has ended, so the saved list is
    // complete from here on.
    ASSERT_TRUE(waitUntil([&] { return !model.priceRefreshRunning(); }));

    ASSERT_EQ(store->saved.size(), 1);
    EXPECT_EQ(store->saved.first().first().currentPrice(), 10.0);
    EXPECT_FALSE(ui::SolidWriteFailures::instance().hasWaiting());
    EXPECT_EQ(ui::SolidPendingWrites::instance().pending(), 0);
}

TEST_F(AppScaffoldModelTest, RecordPricesSavesOnlyWhenSomethingWasRecordedAndReportsAFailedSave)
{
    AppScaffoldModel model(&state, script.operations());
    // Places the holding in memory without a load, so no save and no load error exist beforehand.
    state.importAccounts({holding("Shares", "CBA.AX", 10.0)});

    bool done = false;
    finish(model.recordPrices(), done);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(store->saved.isEmpty()); // no quote: nothing recorded, nothing saved

    PriceService::setQuote("CBA.AX", Quote{11.0, QStringLiteral("AUD"), DateTime::now()});
    store->saveError = QStringLiteral("AccessFailedException: HTTP 503");
    done = false;
    finish(model.recordPrices(), done);
    // recordPrices ends normally although the save fails: the failure goes to the write-failure
    // channel instead of the caller. Were it thrown, done would stay false and this wait would
    // time out.
    ASSERT_TRUE(waitUntil([&] { return done; }));

    // The failed attempt counts, because the double notes the list before it answers with the
    // error.
    EXPECT_EQ(store->saved.size(), 1);
    const QString report = ui::SolidWriteFailures::instance().take();
    EXPECT_TRUE(report.startsWith("Failed saving updated prices.\n\n")) << report.toStdString();
    EXPECT_TRUE(report.endsWith("AccessFailedException: HTTP 503")) << report.toStdString();
    // The recorded entry stays in memory for the next save.
    EXPECT_EQ(state.accounts().first().currentPrice(), 11.0);
}

TEST_F(AppScaffoldModelTest, RefreshAllReloadsThenRefreshesRatesAndForcedPrices)
{
    store->stored = QList<Account>{holding("Shares", "CBA.AX", 9.0)};
    bool loaded = false;
    // Memory has to match the pod first, so that the change made to the store below is the only
    // difference the refresh can find.
    finish(state.loadFromPod(), loaded);
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    AppScaffoldModel model(&state, script.operations());

    const auto refresh = [&] {
        // Empty until the refresh has answered, which keeps "not finished" apart from "nothing
        // changed".
        std::optional<bool> changed;
        // Model and result are passed as parameters because the lambda is a temporary: captures
        // would be gone when the coroutine resumes.
        [](AppScaffoldModel& m, std::optional<bool>& out) -> QCoro::Task<void> { out = co_await m.refreshAll(); }(
                                                              model, changed);
        // EXPECT, since ASSERT returns without a value and cannot be used in a lambda that returns
        // bool.
        EXPECT_TRUE(waitUntil([&] { return changed.has_value(); }));
        return changed.value_or(false);
    };

    // The pod holds something else than memory.
    store->stored = QList<Account>{holding("Other", "VAS.AX", 50.0)};
    EXPECT_TRUE(refresh());
    // The symbol is VAS.AX and not the earlier CBA.AX, which shows that the holdings were read
    // after the reload.
    EXPECT_EQ(script.calls, (QStringList{"refreshRates", "refreshPrices VAS.AX force"}));

    // Twice in a row with no change: nothing changed.
    EXPECT_FALSE(refresh());
    // refreshAll calls recordPrices whatever the fetch count is; without a quote in the table
    // there is nothing to record and so nothing to save.
    EXPECT_TRUE(store->saved.isEmpty());
}

TEST_F(AppScaffoldModelTest, KeyThatBecomesHeldLaterLoadsTheAccounts)
{
    AppScaffoldModel model(&state, script.operations());
    // While the start-up sequence runs, it does the loading itself.
    state.setStartupPhase(StartupPhase::unlocking);
    // A step from not held to held, but in the unlocking phase: the status is taken over and no
    // load starts. The next call sets it back, so the same step can be repeated in ready.
    model.keyStatusChanged(true);
    model.keyStatusChanged(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->loads, 0);

    state.setStartupPhase(StartupPhase::ready);
    // Not held before and after, so being ready alone does not load.
    model.keyStatusChanged(false);
    EXPECT_TRUE(model.keyKnown());
    EXPECT_EQ(store->loads, 0);

    // Now both conditions hold, the step to held and the ready phase, and exactly one load
    // follows.
    model.keyStatusChanged(true);
    ASSERT_TRUE(waitUntil([&] { return store->loads == 1; }));
    EXPECT_TRUE(model.keySaved());

    // Staying held loads nothing more.
    model.keyStatusChanged(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->loads, 1);
}

namespace {

// The "Not saved" mark of each account tile, by account name.
QMap<QString, QString> notSavedMarks(const AppScaffoldModel& model)
{
    // Keyed by name, so a test needs distinct account names; of two equal ones, only the last
    // tile's mark would remain.
    QMap<QString, QString> marks;
    for (QObject* o : model.accountsModel()->openTiles()) {
        // An unchecked cast: it relies on openTiles() holding nothing but AccountTileModel
        // objects.
        const auto* tile = static_cast<const AccountTileModel*>(o);
        marks.insert(tile->name(), tile->notSavedText());
    }
    return marks;
}

// Runs a command to its end; true when it raised the save's failure.
bool failsToSave(QCoro::Task<void> command)
{
    bool done = false;
    bool failed = false;
    // The references point to this function's locals, which stay valid because it waits for done.
    // An exception other than PodSaveError leaves done false, so the wait fails instead of the
    // failure being taken for a failed save.
    [](QCoro::Task<void> c, bool& done, bool& failed) -> QCoro::Task<void> {
        try {
            co_await std::move(c);
        } catch (const PodSaveError&) {
            failed = true;
        }
        done = true;
    }(std::move(command), done, failed);
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return failed;
}

} // namespace

// The retry that follows by itself once the pod could not be reached is a write the close guard
// waits for, like the one Retry starts.
TEST_F(AppScaffoldModelTest, TheAutomaticRetryIsCountedAsAWriteInFlight)
{
    const Account savings = holding("Savings", "CBA.AX", 9.0);
    store->stored = QList<Account>{savings};
    ASSERT_FALSE(platform::runSync(state.loadFromPod()));
    // Looks unused but is needed: its constructor gives the state the write tracker, without which
    // the automatic retry would not show up in the pending writes.
    AppScaffoldModel model(&state, script.operations());
    AccountActions actions(&state);
    // Keeps the wait short; the retry has to come well within waitUntil's three seconds.
    state.setRetryInterval(5ms);
    store->saveError = QStringLiteral("Connection refused");
    store->saveErrorKind = SaveFailure::Kind::unreachable;
    EXPECT_TRUE(failsToSave(actions.addAccount(holding("New", "NAB.AX", 30.0))));
    ASSERT_TRUE(state.retryScheduled());

    auto& writes = ui::SolidPendingWrites::instance();
    int peak = writes.pending(); // a retry may already run
    // Listens to the signal because a retry lasts only about a millisecond, so polling between
    // event rounds could miss the rise and fall.
    const QMetaObject::Connection watching = QObject::connect(
        &writes, &ui::SolidPendingWrites::pendingChanged, [&] { peak = std::max(peak, writes.pending()); });
    store->saveError.reset();
    ASSERT_TRUE(waitUntil([&] { return !state.hasUnsavedChanges() && writes.pending() == 0; }));
    // The lambda refers to the local peak, while the writes object outlives this test.
    QObject::disconnect(watching);
    EXPECT_EQ(peak, 1) << "the close guard did not count the automatic retry";
    // The loaded account plus the added one: the retry wrote the whole list, not just the change.
    EXPECT_EQ(store->saved.last().size(), 2);
}

// After saves that failed, the status bar says how many changes are kept and whether the pod can
// be reached, their tiles are marked, and Retry stores each change once.
TEST_F(AppScaffoldModelTest, FailedSavesShowInTheStatusBarAndOnTheirTilesUntilRetried)
{
    // Kept in a variable because its id selects the account to change and its event count is the
    // baseline for the last check.
    const Account savings = holding("Savings", "CBA.AX", 9.0);
    store->stored = QList<Account>{savings, holding("Fund", "VAS.AX", 90.0)};
    ASSERT_FALSE(platform::runSync(state.loadFromPod()));
    AppScaffoldModel model(&state, script.operations());
    AccountActions actions(&state);
    EXPECT_EQ(model.notSavedNotice(), "");
    EXPECT_EQ(model.podProblem(), "");

    store->saveError = QStringLiteral("Connection refused");
    store->saveErrorKind = SaveFailure::Kind::unreachable;
    store->pod = QStringLiteral("localhost:3000");
    // Dated a month after the opening on 1 June 2025, so it follows the opening entry in the
    // history.
    const AccountEvent priceMove(AccountEventFields{
        .date = DateTime::localMidnight(QDate(2025, 7, 1)), .type = AccountEventType::priceUpdate, .price = 9.5});
    // The first failure: one kept change, on Savings. Fund has none and stays unmarked.
    EXPECT_TRUE(failsToSave(actions.recordEntries(savings.id(), {priceMove})));
    EXPECT_EQ(model.podProblem(), "Can't reach localhost:3000");
    EXPECT_EQ(model.notSavedNotice(), "1 change not saved — Retry");
    EXPECT_EQ(model.notSavedName(), "1 change not saved. Retry saving it");
    EXPECT_EQ(notSavedMarks(model), (QMap<QString, QString>{{"Savings", "Not saved"}, {"Fund", ""}}));

    // The pod answers but refuses: it is reachable again, the changes are still kept.
    store->saveErrorKind = SaveFailure::Kind::refused;
    // Adding an account is the second kept change, so the count goes to 2 and the wording to the
    // plural. Reachability is judged by the latest answer, so the pod's problem disappears.
    EXPECT_TRUE(failsToSave(actions.addAccount(holding("New", "NAB.AX", 30.0))));
    EXPECT_EQ(model.podProblem(), "");
    EXPECT_EQ(model.notSavedNotice(), "2 changes not saved — Retry");
    EXPECT_EQ(
        notSavedMarks(model), (QMap<QString, QString>{{"Savings", "Not saved"}, {"Fund", ""}, {"New", "Not saved"}}));

    store->saveError.reset();
    model.retrySave();
    // Checked before any event is handled: the retry runs straight into the store's sleep, so it
    // is already counted when retrySave returns.
    EXPECT_EQ(ui::SolidPendingWrites::instance().pending(), 1) << "the close guard waits for the retry";
    ASSERT_TRUE(waitUntil([&] { return ui::SolidPendingWrites::instance().pending() == 0; }));
    EXPECT_EQ(model.notSavedNotice(), "");
    EXPECT_EQ(notSavedMarks(model), (QMap<QString, QString>{{"Savings", ""}, {"Fund", ""}, {"New", ""}}));
    const QList<Account> written = store->saved.last();
    // The two loaded accounts and the new one.
    ASSERT_EQ(written.size(), 3);
    const auto stored
        = std::find_if(written.cbegin(), written.cend(), [&](const Account& a) { return a.id() == savings.id(); });
    ASSERT_NE(stored, written.cend());
    // Exactly one more event than at the start, although the price entry was handed to the store
    // in the failed saves as well: retrying does not add it again.
    EXPECT_EQ(stored->events().size(), savings.events().size() + 1);
    EXPECT_FALSE(state.hasUnsavedChanges());
}
