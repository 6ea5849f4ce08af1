// Every user change from its page model through one command to the real pod server, and the
// state's rules after a load that failed, signed in as mallory, each test in app folders of its own.
#include "app/screens/page_models.h"
#include "app/services/last_good_copy.h"
#include "app/services/pod_save_error.h"
#include "app/services/pod_service.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/session/login_session.h"
#include "pod/tests/cutting_relay.h"
#include "pod/tests/pod_test_support.h"
#include "ui_kit/services/solid_pending_writes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tessary {
namespace {

using platform::runSync;

// Used to set up the pod before each test and again after the last test signs back in. It must be
// the same key both times, or the accounts stored before could not be read.
const QString kKey = QStringLiteral("mallory's save path key");

// Gives a pointer into the list passed in, or null when no account has the id. The list must
// outlive the pointer, so callers that keep the result first hold stored() in a local.
const Account* byId(const QList<Account>& accounts, const QString& id)
{
    for (const Account& a : accounts)
        if (a.id() == id)
            return &a;
    return nullptr;
}

// Keeps the event loop turning while it polls, so network answers and suspended coroutines can go
// on. It gives up after 30 seconds, and the last call to done() still counts a condition that
// became true in the final pass.
bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// The opening is itself an event: an account opened with 100 and given a deposit of 5 holds two
// events and a balance of 105. The fixed date keeps it a day before the deposit used below.
Account savings(const QString& name, double openingBalance = 40)
{
    return Account::open(OpenAccountArgs{.name = name,
        .type = AccountType::savings,
        .date = DateTime::fromLocal(QDate(2025, 7, 1), QTime(9, 0)),
        .openingBalance = openingBalance});
}

// Writes to the pod, then reports the first write as failed: an answer lost after the pod took it.
class AnswerLostStore : public PodService {
public:
    // How many successful writes are still to be reported as failed. A write that fails by itself
    // does not use one up, and at 0 the class behaves as the plain service.
    int toLose = 0;

    QCoro::Task<AccountsSave> changeAccounts(AccountsChange change) override
    {
        // The real write is awaited first, so the pod already holds the change when the failure is
        // made up.
        AccountsSave saved = co_await PodService::changeAccounts(std::move(change));
        if (!saved.error && toLose > 0) {
            --toLose;
            co_return AccountsSave{
                {}, SaveFailure{SaveFailure::Kind::unreachable, QStringLiteral("the answer was lost"), {}}};
        }
        co_return saved;
    }
};

class SavePath : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pod::testing::loginOnce(QStringLiteral("mallory"));
        pod::testing::registerSecret(kKey);
    }

    // The order matters: the app folder is chosen first, the key left by an earlier test is
    // cleared, and only then are the missing folders and files looked up and created. The folder
    // name is kept because the last test has to set it again after a new login.
    void SetUp() override
    {
        _app = pod::testing::useFreshAppDir(QStringLiteral("savepath"));
        runSync(pod::KeyManager::clear());
        const auto missing
            = runSync(pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles()));
        runSync(pod::initPod(kKey, missing.folders, missing.files));
        // First use: no document yet, which is no failure.
        ASSERT_EQ(runSync(state.loadFromPod()), std::nullopt);
        ASSERT_TRUE(state.loadError().isEmpty());
        // The counter belongs to the whole process and outlives the fixture. With the owner as
        // context the connection ends with this test, so a later change cannot reach a destroyed
        // fixture.
        QObject::connect(&ui::SolidPendingWrites::instance(), &ui::SolidPendingWrites::pendingChanged, &owner,
            [this] { pendingSeen.append(ui::SolidPendingWrites::instance().pending()); });
    }

    // Built anew at each call from the current data folder, so it follows the app folder that
    // SetUp chose.
    static QString documentUrl() { return pod::getFileUrl(pod::getDataDirPath() + QStringLiteral("/accounts.ttl")); }
    // The bytes as the pod holds them, still encrypted; comparing them shows whether a document
    // was touched at all.
    static QByteArray storedBytes() { return runSync(pod::getResource(documentUrl())); }
    // Reads the pod without going through any AppProvider, so it shows what was stored and not
    // what is in memory.
    static QList<Account> stored() { return runSync(PodService::readAccounts()); }

    QString _app;
    AppProvider state{std::make_shared<PodService>()};
    QObject owner;
    // Declared after the state and the owner because it is built from their addresses.
    PageModels pages{&state, &owner};
    // The number of pending writes after each change of it: one write that starts and ends leaves
    // 1, 0.
    QList<int> pendingSeen;
};

// The steps run in order on one state and build on each other: the first fills in the account's id
// and the third the entry's id, which later steps use. Moving or dropping a step changes what
// those after it find.
TEST_F(SavePath, EveryCommandReachesThePodAsOneCountedWrite)
{
    QString accountId;
    QString interestId;
    const Account other = savings(QStringLiteral("Imported"));
    const struct {
        const char* command;
        std::function<void()> run;
        std::function<bool(const QList<Account>&)> storedShows;
    } steps[] = {
        {"add an account",
            [&] {
                AccountEditModel* page = pages.addAccount();
                page->setName(QStringLiteral("Everyday"));
                page->setBalance(QStringLiteral("100"));
                ASSERT_TRUE(runSync(page->save()));
                accountId = state.accounts().first().id();
            },
            [&](const QList<Account>& s) {
                return s.size() == 1 && s[0].name() == "Everyday" && s[0].currentBalance() == 100;
            }},
        {"update an account",
            [&] {
                AccountEditModel* page = pages.editAccount(accountId);
                page->setName(QStringLiteral("Everyday Saver"));
                ASSERT_TRUE(runSync(page->save()));
            },
            [&](const QList<Account>& s) {
                return byId(s, accountId) && byId(s, accountId)->name() == "Everyday Saver";
            }},
        {"record entries",
            [&] {
                RecordEventModel* page = pages.recordEntry(accountId);
                page->setValueText(QStringLiteral("12.50"));
                page->setBalanceText(QStringLiteral("120.00")); // 7.50 more than computed: a balance update too
                ASSERT_TRUE(runSync(page->save()));
                // The opening is event 0, so the 12.50 entry is event 1, ahead of the balance
                // update saved with it.
                interestId = byId(state.accounts(), accountId)->events()[1].id();
            },
            [&](const QList<Account>& s) {
                const Account* a = byId(s, accountId);
                // Three events: the opening, the entry and the balance update. The opening 100 and
                // the entry's 12.50 make 112.50, and the update brings the balance to 120.
                return a && a->events().size() == 3 && a->currentBalance() == 120;
            }},
        {"update an entry",
            [&] {
                EventEditModel* page = pages.editEntry(accountId, interestId, nullptr);
                page->setValueText(QStringLiteral("10"));
                ASSERT_TRUE(runSync(page->save()));
            },
            [&](const QList<Account>& s) {
                const Account* a = byId(s, accountId);
                // The amount changes from 12.50 to 10 while the id stays, so the entry was edited
                // in place and not replaced by a new one.
                return a && a->events()[1].id() == interestId && a->events()[1].amount() == 10.0;
            }},
        {"delete an entry", [&] { runSync(pages.editEntry(accountId, interestId, nullptr)->remove()); },
            [&](const QList<Account>& s) { return byId(s, accountId) && byId(s, accountId)->events().size() == 2; }},
        {"import accounts", [&] { EXPECT_EQ(runSync(pages.actions().importAccounts({other})), 1); },
            [&](const QList<Account>& s) { return byId(s, other.id()) != nullptr; }},
        {"delete an account", [&] { runSync(pages.actions().deleteAccount(accountId)); },
            [&](const QList<Account>& s) { return s.size() == 1 && !byId(s, accountId); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        // Cleared before each step, so the counts checked below belong to that step alone.
        pendingSeen.clear();
        // A failed ASSERT inside a step returns from its lambda only, so the checks below still
        // run for it.
        step.run();
        const QList<Account> inPod = stored();
        EXPECT_TRUE(step.storedShows(inPod));
        EXPECT_EQ(inPod, state.accounts());
        // A command that saved twice in a row would leave 1, 0, 1, 0 here, and one that bypassed
        // the counter would leave nothing.
        EXPECT_EQ(pendingSeen, (QList<int>{1, 0}));
        EXPECT_FALSE(state.hasUnsavedChanges());
    }
}

// After a load or save the store knows the document exists and replaces it without a probe; a
// document removed meanwhile is created again, with its access rules, as on first use.
// The pod took the write but its answer never came: the save after it must not record the entry again.
TEST_F(SavePath, AnEntryWhoseSaveAnswerWasLostIsStoredOnce)
{
    const QString podServer = tessary::testing::podServer().baseUrl;
    // The same loss is made in two ways: inside the process, by a store that misreports its write,
    // and on the network, by a connection cut before the answer.
    const struct {
        const char* fault;
        bool throughRelay;
    } cases[] = {{"the store reports a failure after the write", false},
        {"the connection of the applied write is cut before its answer", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        CuttingRelay relay{quint16(QUrl(podServer).port())};
        // Filled only in the relay case. Being declared after the relay, it is destroyed before it
        // at the end of each round.
        std::optional<ThroughRelay> through;
        if (c.throughRelay)
            through.emplace(relay, *pod::loggedInWebId());
        const auto store = std::make_shared<AnswerLostStore>();
        AppProvider app(store);
        ASSERT_EQ(runSync(app.loadFromPod()), std::nullopt);
        AccountActions actions(&app);
        const Account opened = savings(QStringLiteral("Everyday"), 100);
        // Stored before any fault is set, so only the save of the deposit loses its answer.
        runSync(actions.addAccount(opened));

        const AccountEvent deposit(AccountEventFields{.date = DateTime::fromLocal(QDate(2025, 7, 2), QTime(9, 0)),
            .type = AccountEventType::deposit,
            .amount = 5});
        if (c.throughRelay)
            relay.delayRequests("PUT ", {}, std::chrono::milliseconds(20000));
        else
            store->toLose = 1;
        bool finished = false;
        const QList<AccountEvent> entries{deposit};
        // The coroutine reads its captures from this closure after it has been suspended, so the
        // lambda needs a name that outlives the task; calling a temporary one would leave it with
        // dangling captures. Either outcome of the save is accepted, and the flag is set in both
        // cases.
        const auto record = [&actions, &opened, &entries, &finished]() -> QCoro::Task<void> {
            try {
                co_await actions.recordEntries(opened.id(), entries);
            } catch (const PodSaveError&) {
            }
            finished = true;
        };
        // The task starts at once and is not awaited, because the test must act on the relay while
        // the write is still open.
        QCoro::Task<void> recording = record();
        if (c.throughRelay) {
            // Cut once the pod holds the entry, while its answer is still held back.
            ASSERT_TRUE(waitUntil([&] { return relay.delayedRequests() == 1; }));
            // Two events, the opening and the deposit, prove that the pod applied the write whose
            // answer is about to be lost.
            ASSERT_TRUE(waitUntil([&] {
                const QList<Account> now = stored();
                return byId(now, opened.id()) && byId(now, opened.id())->events().size() == 2;
            }));
            // Delaying stops before the cut, so a write tried again afterwards is not held back as
            // well.
            relay.stopDelaying();
            relay.cutOpenConnections();
        }
        ASSERT_TRUE(waitUntil([&] { return finished; }));

        const SaveResult next = runSync(app.saveToPod());
        ASSERT_EQ(next, std::nullopt) << next->detail.toStdString();
        const QList<Account> inPod = stored();
        const Account* account = byId(inPod, opened.id());
        ASSERT_TRUE(account);
        // A deposit recorded again by the second save would make three events and a balance of
        // 110.
        EXPECT_EQ(account->events().size(), 2);
        EXPECT_EQ(account->currentBalance(), 105);
        EXPECT_EQ(app.accounts(), inPod);
        EXPECT_FALSE(app.hasUnsavedChanges());
    }
}

TEST_F(SavePath, ASaveAfterALoadStillCreatesADocumentRemovedMeanwhile)
{
    PodService store;
    const Account first = savings(QStringLiteral("First"));
    const Account second = savings(QStringLiteral("Second"));
    ASSERT_FALSE(runSync(store.saveAccounts({first})));
    ASSERT_FALSE(runSync(store.loadAccounts()).failure);
    // A save replaces the whole list, so the first account is gone afterwards. It also leaves the
    // store knowing a document that is removed below behind its back.
    ASSERT_FALSE(runSync(store.saveAccounts({second})));
    EXPECT_EQ(stored(), QList<Account>{second});

    const QString aclUrl = pod::getResAclFile(documentUrl());
    runSync(pod::deleteResource(aclUrl, pod::ResourceContentType::any));
    runSync(pod::deleteResource(documentUrl(), pod::ResourceContentType::any));
    // The same store saves again, still with what it knew of the removed document, and has to
    // create it instead of failing.
    ASSERT_FALSE(runSync(store.saveAccounts({first})));
    EXPECT_EQ(stored(), QList<Account>{first});
    // The document made again needs the protection of a first one: its access rules exist and its
    // content is encrypted.
    EXPECT_EQ(runSync(pod::checkResourceStatus(aclUrl, true, true)), pod::ResourceStatus::exist);
    EXPECT_TRUE(pod::isContentEncrypted(QByteArrayView(storedBytes()), documentUrl()));
}

// The copy kept on this computer is the one the pod took, never one it refused.
TEST_F(SavePath, OnlyADocumentThePodStoredIsKeptAsTheLastGoodCopy)
{
    PodService store;
    ASSERT_FALSE(runSync(store.saveAccounts({savings(QStringLiteral("Stored"))})));
    // value(0) gives an empty copy when none is kept, so a missing copy fails the comparison
    // instead of reading past the end of the list.
    const auto newestKept = [] { return LastGoodCopy().copies(documentUrl()).value(0).stored; };
    EXPECT_EQ(newestKept(), storedBytes());

    const PodService::StoredAccounts refused{{savings(QStringLiteral("Refused"))}, true};
    // The tag cannot match the stored document, so the pod turns the write down as a conflict and
    // the refused accounts must not be kept.
    const auto outcome = runSync(PodService::writeAccountsIfUnchanged(refused, QStringLiteral("\"not-the-tag\"")));
    ASSERT_TRUE(outcome.conflict);
    EXPECT_EQ(newestKept(), storedBytes());
    EXPECT_EQ(LastGoodCopy().copies(documentUrl()).size(), 1);
    // Hidden files are counted too, so a staged file left beside the one kept copy would make two.
    EXPECT_EQ(QDir(LastGoodCopy().folderFor(documentUrl())).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "nothing staged is left behind";
}

// A store that knows the copy it loaded or wrote takes it only while the pod still holds those
// very bytes: a change after another writer's save applies to their copy.
TEST_F(SavePath, AChangeAppliesToWhatThePodHoldsNotToTheCopyKnown)
{
    // Two separate stores stand for two writers: neither learns of the other's saves except
    // through the pod.
    PodService mine;
    PodService theirs;
    const Account first = savings(QStringLiteral("First"));
    const Account second = savings(QStringLiteral("Second"));
    const Account third = savings(QStringLiteral("Third"));
    ASSERT_FALSE(runSync(mine.saveAccounts({first})));
    ASSERT_FALSE(runSync(mine.loadAccounts()).failure);
    // Makes the copy that the first store has just loaded out of date.
    ASSERT_FALSE(runSync(theirs.saveAccounts({first, second})));

    // Adds to whatever list it is given, so the result tells which copy it ran on: the outdated
    // one would give first and third, losing the second account.
    const AccountsChange addThird = [&](const QList<Account>& stored) { return stored + QList<Account>{third}; };
    const AccountsSave added = runSync(mine.changeAccounts(addThird));
    ASSERT_FALSE(added.error) << added.error->detail.toStdString();
    EXPECT_EQ(stored(), (QList<Account>{first, second, third}));

    // Then on the copy it wrote itself, and once more after the other writer saved again.
    const AccountsChange dropFirst = [](const QList<Account>& stored) { return stored.mid(1); };
    ASSERT_FALSE(runSync(mine.changeAccounts(dropFirst)).error);
    EXPECT_EQ(stored(), (QList<Account>{second, third}));
    ASSERT_FALSE(runSync(theirs.saveAccounts({first})));
    ASSERT_FALSE(runSync(mine.changeAccounts(addThird)).error);
    // The other writer's save left only the first account. Run on the copy known from before, the
    // change would have given second, third and third again.
    EXPECT_EQ(stored(), (QList<Account>{first, third}));
}

TEST_F(SavePath, AFailedLoadRefusesEverySaveUntilALoadSucceeds)
{
    const Account kept = savings(QStringLiteral("Kept"));
    const struct {
        const char* damage;
        std::function<void()> apply;
    } cases[] = {
        {"encrypted, without its literal",
            [] {
                // The document already exists, so the write has to be allowed to overwrite it.
                // What it stores is encrypted properly but declares only a prefix and holds no
                // accounts.
                pod::WriteOptions options;
                options.overwrite = true;
                runSync(pod::writePod(PodService::kResourceName,
                    QStringLiteral("@prefix tessary: <https://tessary.app/ont/> .\n"), options));
            }},
        {"ciphertext changed",
            [] {
                const QString text = QString::fromUtf8(storedBytes());
                const auto fields = pod::encryptedResourceFields(text, documentUrl());
                ASSERT_TRUE(fields);
                QString altered = fields->encData;
                // Puts an A in the fifth place, or a B where an A already stood, so the ciphertext
                // is sure to differ while its length stays the same.
                altered[4] = altered[4] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
                runSync(pod::createResource(documentUrl(), QString(text).replace(fields->encData, altered)));
            }},
        {"plain text in its place", [] { runSync(pod::createResource(documentUrl(), QStringLiteral("torn"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // Each case starts from a good document, so the damage applied next is the only reason the
        // load can fail.
        ASSERT_FALSE(runSync(PodService().saveAccounts({kept})));
        c.apply();
        // Kept to show, after several refused attempts, that the damaged document was not
        // overwritten.
        const QByteArray damaged = storedBytes();

        AppProvider fresh(std::make_shared<PodService>());
        const std::optional<QString> failure = runSync(fresh.loadFromPod());
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, fresh.loadError());
        EXPECT_TRUE(fresh.loadError().startsWith("Your accounts could not be loaded from your Pod: "))
            << fresh.loadError().toStdString();
        EXPECT_TRUE(fresh.loadError().endsWith(". Changes are not saved until they load."))
            << fresh.loadError().toStdString();

        // Refused before anything changes, with the banner's words; nothing reaches the pod.
        AccountActions actions(&fresh);
        try {
            runSync(actions.addAccount(savings(QStringLiteral("New"))));
            ADD_FAILURE() << "the save was not refused";
        } catch (const PodSaveError& e) {
            EXPECT_EQ(e.failure(), (SaveFailure{SaveFailure::Kind::unread, fresh.loadError(), {}}));
        }
        EXPECT_TRUE(fresh.accounts().isEmpty());
        // Changes the state directly, without a command, to show that saveToPod refuses by itself
        // as well and does not rely on the check made by the commands.
        fresh.importAccounts({savings(QStringLiteral("Memory only"))});
        EXPECT_EQ(
            runSync(fresh.saveToPod()), SaveResult(SaveFailure{SaveFailure::Kind::unread, fresh.loadError(), {}}));
        EXPECT_THROW(runSync(fresh.refreshFromPod()), std::runtime_error);
        EXPECT_EQ(storedBytes(), damaged);

        // Put right elsewhere, the banner's retry loads it and saving works again.
        ASSERT_FALSE(runSync(PodService().saveAccounts({kept})));
        // The retry gives no result to wait for, so the test watches the loading flag instead.
        fresh.retryLoad();
        ASSERT_TRUE(waitUntil([&] { return !fresh.isLoading(); }));
        EXPECT_TRUE(fresh.loadError().isEmpty());
        // The list holds only the kept account: the load replaced the one that was imported in
        // memory.
        EXPECT_EQ(fresh.accounts(), QList<Account>{kept});
        // The same actions object works again because each command reads the load error anew. With
        // the kept account that makes two.
        runSync(actions.addAccount(savings(QStringLiteral("After"))));
        EXPECT_EQ(stored().size(), 2);
    }
}

// The kept copy goes back through a command counted by the close guard, and only over the damaged
// document it was offered for: one mended elsewhere meanwhile is left as it is.
TEST_F(SavePath, TheKeptCopyIsPutBackThroughACommandButNeverOverAnotherWritersRepair)
{
    const Account kept = savings(QStringLiteral("Kept"));
    const Account mended = savings(QStringLiteral("Mended elsewhere"));
    const auto damage = [] { runSync(pod::createResource(documentUrl(), QStringLiteral("torn"))); };
    ASSERT_FALSE(runSync(PodService().saveAccounts({kept})));
    damage();
    AppProvider fresh(std::make_shared<PodService>());
    // A value here is the load's error text, so the load has to fail for the test to go on.
    ASSERT_TRUE(runSync(fresh.loadFromPod()));
    AccountActions actions(&fresh);

    std::optional<RecoverableCopy> copy = runSync(findRecoverableCopy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->accounts, QList<Account>{kept});
    // The copy above was found while the document was damaged; this save repairs it before the
    // copy is put back, which makes the offer outdated.
    ASSERT_FALSE(runSync(PodService().saveAccounts({mended})));
    pendingSeen.clear();
    try {
        runSync(actions.putBack(*copy, putCopyBack));
        ADD_FAILURE() << "the copy was put back over another writer's document";
    } catch (const PodSaveError& e) {
        EXPECT_EQ(e.failure().kind, SaveFailure::Kind::refused);
        EXPECT_EQ(e.failure().detail, "the accounts document in your Pod changed meanwhile; nothing was put back");
    }
    EXPECT_EQ(stored(), QList<Account>{mended});
    // A refused put is counted like any other write and is taken off the count again, so it does
    // not leave a write pending.
    EXPECT_EQ(pendingSeen, (QList<int>{1, 0}));
    EXPECT_FALSE(fresh.loadError().isEmpty()) << "nothing was loaded after the refusal";

    // Damaged again: the newest good copy is the mended one, and it goes back and loads.
    damage();
    // The other writer's successful save was kept as a copy too, so the search now finds that one
    // ahead of the older account.
    copy = runSync(findRecoverableCopy());
    ASSERT_TRUE(copy);
    pendingSeen.clear();
    runSync(actions.putBack(*copy, putCopyBack));
    EXPECT_EQ(pendingSeen, (QList<int>{1, 0}));
    EXPECT_EQ(stored(), QList<Account>{mended});
    EXPECT_TRUE(fresh.loadError().isEmpty());
    EXPECT_EQ(fresh.accounts(), QList<Account>{mended});
}

// Last: it ends the login of this process and signs in again.
TEST_F(SavePath, ZARefreshSavesAChangeWhoseSaveFailedBeforeLoadingAndNeverDropsIt)
{
    const Account first = savings(QStringLiteral("First"));
    runSync(pages.actions().addAccount(first));
    ASSERT_TRUE(runSync(pod::silentLogout(true)));

    const Account offline = savings(QStringLiteral("Made while signed out"));
    // The change is applied before the save is tried, so the exception leaves the account in
    // memory, marked as unsaved.
    EXPECT_THROW(runSync(pages.actions().addAccount(offline)), PodSaveError);
    EXPECT_TRUE(state.hasUnsavedChanges());
    // Both accounts, the stored one and the unsaved one; the state has to match this list through
    // both refreshes.
    const QList<Account> local = state.accounts();

    // The save fails again: the refresh says so, loads nothing and keeps the change.
    try {
        runSync(state.refreshFromPod());
        ADD_FAILURE() << "the refresh reported success";
    } catch (const std::runtime_error& e) {
        const QString said = QString::fromUtf8(e.what());
        EXPECT_TRUE(said.startsWith(
            "Your latest changes are not in your Pod yet and could not be saved now: NotLoggedInException"))
            << e.what();
    }
    EXPECT_EQ(state.accounts(), local);
    EXPECT_TRUE(state.loadError().isEmpty()) << "a failed save is no failed load";

    pod::testing::login(QStringLiteral("mallory"));
    // The new login starts without the app folder and the key, so both are set again before the
    // pod's documents can be found and read.
    pod::PodSession::active().setAppDirName(_app);
    runSync(pod::KeyManager::setSecurityKey(kKey));
    // Saved first, then loaded: the pod held nothing new, and now holds the change.
    EXPECT_FALSE(runSync(state.refreshFromPod()));
    // Loading before saving would have replaced the list with the first account alone and lost the
    // one made while signed out.
    EXPECT_EQ(state.accounts(), local);
    EXPECT_EQ(stored(), local);
    EXPECT_FALSE(state.hasUnsavedChanges());
}

} // namespace
} // namespace tessary
