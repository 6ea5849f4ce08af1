// The post-login key prompt, the key manager and the Register dialog against the real test pod server, the key kept
// in a real keyring; the prompt is driven through its layer in a window, by keyboard.
#include "platform/run_sync.h"
#include "pod/core/pod_exceptions.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/tests/pod_test_support.h"
#include "ui_kit/forms/create_account_popup.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/security_key/security_key_manager.h"
#include "ui_kit/security_key/security_key_notifier.h"
#include "ui_kit/security_key/security_key_prompt.h"
#include "ui_kit/tests/quick_fixture.h"
#include "ui_kit/tests/task_outcome.h"

#include <QSignalSpy>
#include <QUuid>

using namespace tessary;
using namespace tessary::ui;
using platform::runSync;

namespace {

// The key initialisePod() sets the pod up with, and so the right answer in each test until one
// changes it.
const QString kKey = QStringLiteral("kim's prompt key 42");

// Gives each test a login, a fresh app directory and a loaded prompt layer, with no key held. The
// tests then choose the pod's state themselves through initialisePod() or
// initialisedPodWithoutLocalKey().
class KeyPrompt : public QuickFixture {
protected:
    void SetUp() override
    {
        QuickFixture::SetUp();
        pod::testing::loginOnce(QStringLiteral("kim"));
        pod::testing::registerSecret(kKey);
        pod::testing::registerSecret(QStringLiteral("wrong kim key 7"));
        pod::testing::useFreshAppDir(QStringLiteral("prompt"));
        // The key manager and the notifier keep their state for the whole process, so what an
        // earlier test left there is dropped before the layer is loaded.
        runSync(pod::KeyManager::clear());
        SecurityKeyNotifier::instance().reset();
        layer = load("import QtQuick\nimport Tessary.UiKit\nSecurityKeyPromptLayer {}");
        ASSERT_NE(layer, nullptr);
    }

    // Asks the pod which of the default folders and files are missing and creates just those. The
    // key is held on this machine afterwards, which AHeldKeyNeedsNoPrompt relies on.
    void initialisePod()
    {
        const pod::StructureTestResult missing
            = runSync(pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles()));
        runSync(pod::initPod(kKey, missing.folders, missing.files));
    }

    // A pod set up earlier, seen from a machine that does not hold the key.
    void initialisedPodWithoutLocalKey()
    {
        initialisePod();
        // Without an argument, clear() drops the stored key along with the one in memory.
        // clear(true), used further down, leaves the stored one to be found again.
        runSync(pod::KeyManager::clear());
        // Checks the premise of the tests that call this. ASSERT macros return from the enclosing
        // function without a value, so the helper has to be void.
        ASSERT_FALSE(runSync(pod::KeyManager::hasSecurityKey()));
    }

    QQuickItem* keyField() { return findItem(layer, QStringLiteral("field_security_key")); }
    // Empty when there is no field as well as when the field has no error, so it can be polled at
    // any time.
    QString keyError()
    {
        QQuickItem* field = keyField();
        return field ? field->property("errorText").toString() : QString();
    }

    QQuickItem* layer = nullptr;
};

// Covers the earliest way out: with a key held, the function returns before it looks for the key
// file or makes a card.
TEST_F(KeyPrompt, AHeldKeyNeedsNoPrompt)
{
    initialisePod();
    // Counting signals also catches a card that opened and closed again, which a look at card()
    // afterwards would miss.
    QSignalSpy cards(&SecurityKeyPrompt::instance(), &SecurityKeyPrompt::cardChanged);
    EXPECT_TRUE(runSync(getKeyFromUserIfRequired()));
    EXPECT_EQ(cards.count(), 0);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(SecurityKeyNotifier::instance().isKeySaved());
    EXPECT_TRUE(SecurityKeyNotifier::instance().statusKnown());
}

TEST_F(KeyPrompt, APodWithoutKeysSaysSoInsteadOfAsking)
{
    std::optional<bool> result;
    QString error;
    // Started without blocking, because the flow cannot finish until this test clicks the dialog's
    // button. The result and error variables are declared first so that they outlive the running
    // task.
    auto running = keepOutcome(getKeyFromUserIfRequired(), result, error);
    // The dialog comes only after the key file has been looked up on the server, hence the long
    // wait.
    QObject* dialog = openPopup("messageDialog", std::chrono::seconds(20));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Pod Not Initialised");
    EXPECT_EQ(dialog->property("text").toString(),
        "Your Pod does not appear to be initialised for this app — its encryption keys were not found on the "
        "server.\n\nPlease log out and log in again to run the setup and re-initialise your Pod.");
    EXPECT_EQ(SecurityKeyPrompt::instance().card(), nullptr);
    click(dialog, "okButton");
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    // A missing key file is an ordinary false and not an exception, so the error stays empty too.
    EXPECT_FALSE(*result);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST_F(KeyPrompt, AWrongKeyKeepsThePromptAndTheRightOneOpensTheData)
{
    initialisedPodWithoutLocalKey();
    std::optional<bool> result;
    QString error;
    auto running = keepOutcome(getKeyFromUserIfRequired(), result, error);
    // Focus is part of the condition because the keys typed below go to the window, which passes
    // them to whichever item has the focus.
    ASSERT_TRUE(waitUntil(
        [&] { return layer->isVisible() && keyField() && keyField()->hasActiveFocus(); }, std::chrono::seconds(20)))
        << "the key field takes the keyboard when the prompt opens";
    SecurityKeyUI* card = SecurityKeyPrompt::instance().card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title(), "Security Key");
    EXPECT_EQ(card->fieldLabels(), QStringList{"Security Key"});
    EXPECT_EQ(card->webIdText(), pod::loggedInWebId().value_or(QString()));

    typeText("wrong kim key 7");
    QTest::keyClick(window.get(), Qt::Key_Return);
    // The whole path is exercised: Return submits, the key manager refuses the key, and
    // submitPromptKey() marks the field instead of closing the card.
    ASSERT_TRUE(waitUntil([&] { return keyError() == "Incorrect Security Key"; }, std::chrono::seconds(20)));
    // The flow still waits for the card's closeRequested signal, so it has no result yet.
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(layer->isVisible());
    EXPECT_FALSE(runSync(pod::KeyManager::hasSecurityKey()));

    // Selects the refused text so that typing replaces it. Otherwise the field would hold "wrong
    // kim key 7kim's prompt key 42".
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    typeText(kKey);
    EXPECT_EQ(keyError(), "") << "an edit clears the mark";
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !layer->isVisible(); }));
    EXPECT_TRUE(SecurityKeyNotifier::instance().isKeySaved());

    // Held in the secure store too: a fresh start of the key manager finds it.
    runSync(pod::KeyManager::clear(true));
    EXPECT_TRUE(runSync(pod::KeyManager::hasSecurityKey()));
}

// Cancelling ends the flow through the same closing signal as an accepted key; the false comes
// from asking the key manager afterwards.
TEST_F(KeyPrompt, CancelLeavesNoKey)
{
    initialisedPodWithoutLocalKey();
    SecurityKeyNotifier::instance().updateStatus(true); // a stale status the prompt must correct
    std::optional<bool> result;
    QString error;
    auto running = keepOutcome(getKeyFromUserIfRequired(), result, error);
    // The card appears only after the held key and the key file have been checked, so it is not
    // there right after the start.
    ASSERT_TRUE(waitUntil([&] { return SecurityKeyPrompt::instance().card() != nullptr; }, std::chrono::seconds(20)));
    SecurityKeyPrompt::instance().card()->cancel();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(*result);
    // Finding no held key at the start does not touch the notifier. It is the refreshStatus()
    // after the card has closed that turns the stale true into false.
    EXPECT_FALSE(SecurityKeyNotifier::instance().isKeySaved());
    EXPECT_FALSE(layer->isVisible());
}

// Register makes a real account and pod; the same e-mail a second time keeps the dialog open.
TEST(RegisterOnServer, CreatesTheAccountAndRefusesTheSameEmailAgain)
{
    const QString server = tessary::testing::podServer().baseUrl;
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString email = "reg-" + tag + "@tessary.test";
    const QString password = "register-pass-" + tag;
    pod::testing::registerSecret(password);
    QSignalSpy messages(&SolidMessages::instance(), &SolidMessages::shown);

    // Fills the card by field position: e-mail, password, password repeated, pod name. A change in
    // the dialog's field order has to be followed here.
    const auto fill = [&](SecurityKeyUI& card, const QString& podName) {
        card.setText(0, email);
        card.setText(1, password);
        card.setText(2, password);
        card.setText(3, podName);
    };
    // Shared with the card, which sets it when the account has been created; closing alone would
    // not tell success from a cancel.
    const auto created = std::make_shared<bool>(false);
    const std::unique_ptr<SecurityKeyUI> card = makeCreateAccountCard(server, created);
    QSignalSpy closes(card.get(), &SecurityKeyUI::closeRequested);
    fill(*card, "reg" + tag);
    ASSERT_TRUE(card->canSubmit());
    runSync(card->submitTask());
    EXPECT_TRUE(*created);
    EXPECT_EQ(closes.count(), 1);
    // ASSERT and not EXPECT, since the lines below index into the recorded signals and must not
    // run when there are none.
    ASSERT_EQ(messages.count(), 1);
    // The pod name is appended directly, so the base URL has to end with a slash.
    const QString podUrl = server + "reg" + tag + "/";
    EXPECT_EQ(messages.at(0).at(0).toString(), "Account and Pod created successfully!\nPod URL: " + podUrl);
    EXPECT_EQ(messages.at(0).at(1).toInt(), 6000);
    EXPECT_EQ(messages.at(0).at(2).value<SolidMessages::Tone>(), SolidMessages::Tone::success);

    const auto again = std::make_shared<bool>(false);
    const std::unique_ptr<SecurityKeyUI> second = makeCreateAccountCard(server, again);
    QSignalSpy secondCloses(second.get(), &SecurityKeyUI::closeRequested);
    // The pod name differs from the first by the final "b", so the e-mail is the only thing that
    // collides.
    fill(*second, "reg" + tag + "b");
    runSync(second->submitTask());
    EXPECT_FALSE(*again);
    EXPECT_EQ(secondCloses.count(), 0) << "the dialog stays open to correct the address";
    // The spy has counted since the start of the test: one message from the first card and one
    // from this one.
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.at(1).at(0).toString(), "An account with that email already exists on this server.");
    EXPECT_EQ(messages.at(1).at(1).toInt(), 7000);
    EXPECT_EQ(messages.at(1).at(2).value<SolidMessages::Tone>(), SolidMessages::Tone::error);
}

} // namespace

namespace {

// Reuses the login, layer and pod helpers of KeyPrompt under a suite name of its own for the
// manager's tests.
class KeyManagerDialog : public KeyPrompt { };

// Cache refuses a wrong key and keeps a right one; Clear forgets it; the status and the manager's
// callback follow what the key manager says.
TEST_F(KeyManagerDialog, CachesTheRightKeyAndClearsIt)
{
    initialisedPodWithoutLocalKey();
    SecurityKeyNotifier::instance().updateStatus(false);
    // Collects each status the callbacks report, in order and across both managers below. It is
    // declared before them because their callbacks hold a reference to it.
    QList<bool> told;
    // No context item is needed: cacheKey() is given the key, and clearKey() is called directly,
    // so the test has no dialog to answer.
    SolidSecurityKeyManager manager("Tessary Security Keys", nullptr, [&](bool saved) { told.append(saved); });
    QSignalSpy closes(&manager, &SolidSecurityKeyManager::closeRequested);
    runSync(manager.start());
    EXPECT_TRUE(manager.ready());
    EXPECT_FALSE(manager.isKeyCached());

    EXPECT_FALSE(runSync(manager.cacheKey("wrong kim key 7")));
    // The manager has to be usable again after a refusal, or the second attempt could not be made
    // from the dialog.
    EXPECT_FALSE(manager.busy());
    EXPECT_EQ(closes.count(), 0) << "a wrong key keeps the manager open";
    EXPECT_FALSE(runSync(pod::KeyManager::hasSecurityKey()));

    EXPECT_TRUE(runSync(manager.cacheKey(kKey)));
    EXPECT_EQ(closes.count(), 1);
    EXPECT_TRUE(SecurityKeyNotifier::instance().isKeySaved());
    // The false comes from start() and the true from the accepted key. The refused key in between
    // reported nothing.
    EXPECT_EQ(told, (QList<bool>{false, true}));

    // Opened again: the held key is checked and offered for clearing.
    SolidSecurityKeyManager again("Tessary Security Keys", nullptr, [&](bool saved) { told.append(saved); });
    runSync(again.start());
    EXPECT_TRUE(again.isKeyCached());
    EXPECT_TRUE(runSync(again.clearKey()));
    EXPECT_FALSE(SecurityKeyNotifier::instance().isKeySaved());
    // The second manager adds two entries: true from start(), which finds the key held, and false
    // from clearKey().
    EXPECT_EQ(told, (QList<bool>{false, true, true, false}));
    // Drops only what is held in memory, so the check below has to look in the secure store for
    // its answer.
    runSync(pod::KeyManager::clear(true));
    EXPECT_FALSE(runSync(pod::KeyManager::hasSecurityKey())) << "gone from the secure store too";
}

TEST_F(KeyManagerDialog, ChangesTheKeyOnlyWithTheRightCurrentOne)
{
    initialisePod();
    const QString newKey = "kim's replacement key 9";
    pod::testing::registerSecret(newKey);
    QSignalSpy messages(&SolidMessages::instance(), &SolidMessages::shown);
    // Makes a new card for each attempt and fills in the current key, the new key and its repeat.
    // The flag is read only after the submit task has finished.
    const auto attempt = [&](const QString& current) {
        const auto changed = std::make_shared<bool>(false);
        const std::unique_ptr<SecurityKeyUI> card = makeChangeKeyCard(changed);
        card->setText(0, current);
        card->setText(1, newKey);
        card->setText(2, newKey);
        runSync(card->submitTask());
        return *changed;
    };
    EXPECT_FALSE(attempt("wrong kim key 7"));
    // ASSERT guards the indexing below; the count also shows that the refusal was told exactly
    // once.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Incorrect current security key!");
    EXPECT_EQ(messages.at(0).at(1).toInt(), 7000);

    EXPECT_TRUE(attempt(kKey));
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.at(1).at(0).toString(), "Successfully changed the security key!");
    EXPECT_EQ(messages.at(1).at(2).value<SolidMessages::Tone>(), SolidMessages::Tone::success);
    // With the local key gone, setSecurityKey() has to verify against the pod. The old key failing
    // and the new one passing shows that the pod itself was changed, not just this machine.
    runSync(pod::KeyManager::clear());
    EXPECT_THROW(runSync(pod::KeyManager::setSecurityKey(kKey)), pod::SecurityKeyVerificationException);
    EXPECT_NO_THROW(runSync(pod::KeyManager::setSecurityKey(newKey)));
}

TEST_F(KeyManagerDialog, TheDialogOffersWhatFitsTheStatus)
{
    initialisedPodWithoutLocalKey();
    SecurityKeyNotifier::instance().updateStatus(false);
    bool done = false;
    QString error;
    // Run as a task beside the test, because it completes only when the dialog closes, which the
    // click further down brings about.
    auto running = keepOutcome(openSecurityKeyManager(layer, "Tessary Security Keys"), done, error);
    QObject* dialog = openPopup("securityKeyManagerDialog", std::chrono::seconds(20));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Tessary Security Keys");
    // Waits until the status check has settled and offers Cache. Only then does a hidden Clear
    // button say something about the status, as neither may be showing before.
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem* cache = findItem(window->contentItem(), "cacheKeyButton");
            return cache && cache->isVisible();
        },
        std::chrono::seconds(20)));
    EXPECT_FALSE(findItem(window->contentItem(), "clearKeyButton")->isVisible());
    click(dialog, "closeManagerButton");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

} // namespace

#include "platform/preferences_store.h"
#include "pod/core/pod_session.h"
#include "pod/http/pod_http_client.h"
#include "pod/keys/key_storage.h"
#include "ui_kit/scaffold/solid_scaffold_model.h"

namespace {

// Every pod request fails before it leaves, as a connection that cannot be made does (the shared
// pod server itself cannot be stopped for one test).
class NetworkDown {
public:
    // unreachable() runs before _session is constructed, so the active session it reads is still
    // the real login.
    NetworkDown() : _session(unreachable()) { }

private:
    static pod::PodSessionSetup unreachable()
    {
        const pod::PodSession& login = pod::PodSession::active();
        // Copies the web ID into the closure, so the source does not depend on the login session
        // it came from.
        const pod::WebIdSource webId = [id = login.webId()] { return id; };
        // Each request has to be signed before it is sent, so throwing here stops it on this side
        // and the server sees nothing.
        const pod::PodRequestSigner refused
            = [](QUrl, QByteArray) -> QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> {
            throw pod::PodConnectionError("Connection refused");
            // Never reached, but it makes the lambda a coroutine. The exception then comes out
            // where the task is awaited, and not from the call itself.
            co_return {};
        };
        // The web ID and app directory stay those of the login, so the network is the only thing
        // that differs.
        return pod::PodSessionSetup{refused, webId, login.appDirName()};
    }

    pod::PodSession _session;
};

// The status bar's key item opens the manager (not the prompt); Clear there removes the keyring
// entry and turns the frame's status through the manager's report.
TEST_F(KeyManagerDialog, TheFramesKeyItemOpensTheManagerAndClearTurnsTheStatus)
{
    initialisePod();
    // Makes sure there is an entry to remove; without it the final check on the keyring would pass
    // even if Clear did nothing.
    ASSERT_TRUE(runSync(pod::KeyStorage::readSecurityKey()).has_value());
    SecurityKeyNotifier::instance().updateStatus(true);
    SolidScaffoldModel frame(tessary::platform::makeMemoryPreferencesStore());
    // The frame is told by hand that the key is saved, so its later change to false has to come
    // from the manager's report.
    frame.setKeyKnown(true);
    frame.setKeySaved(true);
    QSignalSpy reports(&frame, &SolidScaffoldModel::keyStatusReported);
    frame.openKeyManager(layer, "Tessary Security Keys");
    QObject* dialog = openPopup("securityKeyManagerDialog", std::chrono::seconds(20));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Tessary Security Keys");
    EXPECT_EQ(SecurityKeyPrompt::instance().card(), nullptr) << "no key prompt";
    // Clear shows only after the opening check has found the held key, so the test waits for it
    // before clicking.
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem* clear = findItem(window->contentItem(), "clearKeyButton");
            return clear && clear->isVisible();
        },
        std::chrono::seconds(20)));
    click(dialog, "clearKeyButton");
    QObject* confirm = openPopup("confirmDialog", std::chrono::seconds(10));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->property("title").toString(), "Clear Cached Security Key");
    click(confirm, "confirmButton");
    // Clearing goes on after the confirmation closes, so the frame's status is polled and not read
    // at once.
    ASSERT_TRUE(waitUntil([&] { return !frame.keySaved(); }, std::chrono::seconds(20)));
    EXPECT_EQ(frame.keyText(), "Security Key Not Cached");
    // The opening check may report as well, so the number of reports is left open and the last one
    // decides. last() needs at least one entry.
    ASSERT_GE(reports.count(), 1);
    EXPECT_FALSE(reports.last().at(0).toBool());
    EXPECT_FALSE(SecurityKeyNotifier::instance().isKeySaved());
    // Reads the keyring directly, since asking the key manager would not show where its answer
    // came from.
    EXPECT_FALSE(runSync(pod::KeyStorage::readSecurityKey()).has_value()) << "the keyring entry is gone";
    EXPECT_TRUE(waitUntil([&] { return openPopups() == 0; }, std::chrono::seconds(10)));
}

// A pod that cannot be reached is said in words, and is not taken for a wrong key.
TEST_F(KeyManagerDialog, AnUnreachablePodIsToldApartFromAWrongKey)
{
    initialisePod();
    runSync(pod::KeyManager::clear(true)); // a fresh start: the key only in the keyring
    SecurityKeyNotifier::instance().updateStatus(true);
    {
        // Lives to the end of this block; the last part of the test needs the connection back.
        NetworkDown down;
        SolidSecurityKeyManager opening("Tessary Security Keys", nullptr);
        runSync(opening.start());
        // The key is in the keyring, yet it does not count as cached while the pod cannot confirm
        // it.
        EXPECT_FALSE(opening.isKeyCached());
        // Compares only the beginning, which is enough to tell this message from the one for a
        // wrong key.
        EXPECT_TRUE(opening.lastProblem().startsWith("Your security key could not be checked against your Pod"))
            << opening.lastProblem().toStdString();

        runSync(pod::KeyManager::forgetSecurityKey());
        SolidSecurityKeyManager caching("Tessary Security Keys", nullptr);
        QSignalSpy closes(&caching, &SolidSecurityKeyManager::closeRequested);
        // A wrong key gives false as well; the text in lastProblem() is what tells the two apart.
        EXPECT_FALSE(runSync(caching.cacheKey(kKey)));
        EXPECT_TRUE(caching.lastProblem().startsWith("Your security key could not be checked against your Pod"));
        EXPECT_EQ(closes.count(), 0);
    }
    // Back on line: the same key caches.
    SolidSecurityKeyManager manager("Tessary Security Keys", nullptr);
    // The same key succeeds now, so the failures above came from the connection, and the new
    // manager has no problem to show.
    EXPECT_TRUE(runSync(manager.cacheKey(kKey)));
    EXPECT_TRUE(manager.lastProblem().isEmpty());
}

} // namespace
