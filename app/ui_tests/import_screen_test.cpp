/*
 * Tests JSON export and import from the button click to the message shown, including cancelled
 * dialogs, unreadable files, failed saves and a screen that is deleted midway. SetUp registers
 * fake file dialogs with PlatformServices and builds the model over an AppProvider with an
 * in-memory store. Tests set the answers of both fakes first, then click and wait until the model
 * is no longer busy. The hold flags freeze a dialog or a save so that the state in between can be
 * checked.
 */
#include "fake_file_dialogs.h"
#include "quick_fixture.h"

#include "app/models/portfolio_json.h"
#include "app/screens/import_screen_model.h"
#include "app/services/accounts_store.h"
#include "app/services/app_provider.h"
#include "platform/platform_services.h"

#include <QCoro/QCoroTimer>

using namespace tessary;

namespace {

// The pod document store: every save succeeds, or fails with `failure`.
class MemoryStore : public AccountsStore {
public:
    // Read after any hold has ended, so it may still be changed while a save is waiting.
    std::optional<QString> failure;
    bool hold = false; // the save finishes only once this is cleared
    int saves = 0;
    QList<Account> saved;

    QCoro::Task<AccountsLoad> loadAccounts() override { co_return AccountsLoad::of(saved); }
    // The count goes up before the hold, which lets a test wait for saves == 1 and know that the
    // save is under way. A failing save leaves the earlier saved list as it was.
    QCoro::Task<SaveResult> saveAccounts(QList<Account> accounts) override
    {
        ++saves;
        while (hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (!failure)
            saved = accounts;
        if (failure)
            co_return SaveFailure{SaveFailure::Kind::refused, *failure, {}};
        co_return std::nullopt;
    }
};

// Sets no id, so the account keeps the one that Account::open gives it. Tests that need the same
// account twice must reuse the returned value and not call this again.
Account opened(const QString& name, AccountType type = AccountType::savings)
{
    OpenAccountArgs args;
    args.name = name;
    args.type = type;
    args.date = DateTime::fromLocal(QDate(2025, 3, 1));
    args.openingBalance = 1500;
    args.openingRate = 4.25;
    return Account::open(args);
}

// Uses the app's own encoder, so the imported bytes have the layout that an export writes.
QByteArray backupOf(const QList<Account>& accounts)
{
    return QByteArray::fromStdString(encodePortfolio(accounts, PortfolioLayout::backup));
}

const QByteArray kScreen = R"(
import QtQuick
import Tessary.App
ImportScreen { }
)";

} // namespace

// Loading the screen is left to show(), so that a test can prepare accounts, clock and dialog
// answers first, or change them with the screen already open.
class ImportScreenTest : public QuickFixture {
protected:
    void SetUp() override
    {
        QuickFixture::SetUp();
        store = std::make_shared<MemoryStore>();
        state = std::make_unique<AppProvider>(store);
        dialogs = std::make_shared<FakeFileDialogs>();
        // Registered before the model is built, so the model finds the fake whenever it looks the
        // service up.
        platform::PlatformServices::provide<platform::FileDialogs>(dialogs);
        model = std::make_unique<ImportScreenModel>(*state);
    }

    void TearDown() override
    {
        // The pointer is only cleared here, not deleted. The model stays until the base has torn
        // down, because the loaded screen was given a raw pointer to it.
        screen = nullptr;
        QuickFixture::TearDown();
        model.reset();
        // The registration does not belong to the fixture object, so without this the fake would
        // still be in place for the next test.
        platform::PlatformServices::remove<platform::FileDialogs>();
    }

    void show() { screen = load(kScreen, {{"model", QVariant::fromValue<QObject*>(model.get())}}); }

    // The name must belong to an item of the loaded screen, as the result is used at once.
    // isEnabled() also counts disabled parents.
    bool enabled(const char* name) { return screen->findChild<QQuickItem*>(name)->isEnabled(); }

    // Answers the open dialog with this file and sees the import through to its end. It does not
    // suit a failing save, where the import goes on only after the message dialog is closed.
    void importFile(const QString& name, const QByteArray& bytes)
    {
        dialogs->openName = name;
        dialogs->openBytes = bytes;
        click(screen, "importButton");
        ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    }

    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<AppProvider> state;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::unique_ptr<ImportScreenModel> model;
    QQuickItem* screen = nullptr;
};

// Month, day, hour and minute are padded to two digits and seconds are dropped: 9:05 on 1 July
// 2025 gives 20250701_0905, and 23:59:59 gives 2359, not the next minute.
TEST(ImportScreenModel, NamesTheBackupAfterTheLocalMinuteWithZeroPadding)
{
    struct Case {
        QDateTime at;
        QString name;
    };
    const Case cases[] = {
        {QDateTime(QDate(2025, 7, 1), QTime(9, 5)), "tessary_backup_20250701_0905.json"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "tessary_backup_20261231_2359.json"},
        {QDateTime(QDate(2025, 1, 9), QTime(0, 0)), "tessary_backup_20250109_0000.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportScreenModel::backupFileName(c.at), c.name);
}

TEST_F(ImportScreenTest, ExportIsOnlyOfferedWithAccountsAndTheTipCountsThem)
{
    show();
    EXPECT_FALSE(enabled("exportButton"));
    EXPECT_TRUE(enabled("importButton"));

    // Added with the screen already open, so the button has to follow the state without a reload.
    state->addAccount(opened("Everyday"));
    EXPECT_TRUE(enabled("exportButton"));
    EXPECT_TRUE(model->exportTip().startsWith("**Export JSON**\n\nSave all 1 account with their full histories"));
    state->addAccount(opened("Bonus saver"));
    EXPECT_TRUE(model->exportTip().startsWith("**Export JSON**\n\nSave all 2 accounts with"));
}

TEST_F(ImportScreenTest, ExportsTheIndentedArrayUnderTheTimedNameAndShowsThePath)
{
    const QList<Account> accounts{
        opened("Everyday"), opened("CBA", AccountType::shares), opened("Super", AccountType::superannuation)};
    state->importAccounts(accounts);
    // Fixes the time for the file name; the 42 seconds must not appear in it.
    model->setClock([] { return QDateTime(QDate(2025, 7, 1), QTime(9, 5, 42)); });
    // A file URL with an escaped space: the message must show it as a plain local path.
    dialogs->saveAnswer = QStringLiteral("file:///home/me/Backups/tessary%20backup.json");
    dialogs->hold = true;
    show();

    click(screen, "exportButton");
    // The dialog has been asked and is held from here on, so the export cannot finish while the
    // busy state is checked.
    ASSERT_TRUE(waitUntil([&] { return dialogs->saves == 1; }));
    // One operation at a time.
    EXPECT_TRUE(screen->findChild<QQuickItem*>("busyIndicator")->isVisible());
    EXPECT_FALSE(enabled("exportButton"));
    EXPECT_FALSE(enabled("importButton"));
    dialogs->release();
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));

    EXPECT_EQ(dialogs->proposedName, "tessary_backup_20250701_0905.json");
    EXPECT_EQ(dialogs->mediaType, "application/json");
    const QByteArray& bytes = dialogs->savedBytes;
    EXPECT_TRUE(bytes.startsWith("[\n  {\n    \"id\": \"")) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.contains("\n      {\n        \"id\": \"")); // entries two levels further in
    // Reading the bytes back must give equal accounts, so the export loses nothing, whatever the
    // account type.
    EXPECT_EQ(decodePortfolio(bytes.toStdString()), accounts);
    EXPECT_EQ(model->message(), "Saved to /home/me/Backups/tessary backup.json");
    EXPECT_FALSE(model->messageIsError());
    EXPECT_TRUE(enabled("exportButton"));
}

TEST_F(ImportScreenTest, ExportCancelledOrFailed)
{
    state->addAccount(opened("Everyday"));
    show();
    model->setMessage("Imported 1 new account (0 skipped as duplicates).");

    // saveAnswer has not been set yet, which the fake reports as a cancel.
    click(screen, "exportButton"); // cancelled: the earlier message goes, no new one
    ASSERT_TRUE(waitUntil([&] { return dialogs->saves == 1 && !model->busy(); }));
    EXPECT_FALSE(model->hasMessage());

    dialogs->saveAnswer = QStringLiteral("/plain/path.json");
    click(screen, "exportButton");
    ASSERT_TRUE(waitUntil([&] { return model->hasMessage(); }));
    EXPECT_EQ(model->message(), "Saved to /plain/path.json");

    // The saved path is still set, but the fake throws before it gets to that answer.
    dialogs->saveError = "No space left on device";
    click(screen, "exportButton");
    // Waits for the error flag, because a message alone could still be the one from the export
    // before.
    ASSERT_TRUE(waitUntil([&] { return model->messageIsError(); }));
    EXPECT_EQ(model->message(), "Export failed: No space left on device");
    EXPECT_FALSE(model->busy());
}

TEST_F(ImportScreenTest, ReimportingAddsNothingAndOneNewAccountIsSingular)
{
    const QList<Account> accounts{opened("Everyday"), opened("Bonus saver"), opened("Term")};
    // Goes straight to the state without a save, so the count of 1 further down comes from the
    // import alone.
    state->importAccounts(accounts);
    show();

    importFile("backup.json", backupOf(accounts));
    EXPECT_EQ(dialogs->openTitle, "Select Tessary JSON backup");
    EXPECT_TRUE(dialogs->openFilters.isEmpty());
    EXPECT_EQ(model->message(), "Imported 0 new accounts (3 skipped as duplicates).");
    EXPECT_FALSE(model->messageIsError());
    EXPECT_EQ(store->saves, 1); // saved even when nothing was added
    EXPECT_EQ(state->accounts(), accounts);

    const Account fresh = opened("Offset");
    // One known and one new account: one is skipped, the other goes to the end of the list, 3 + 1
    // = 4.
    importFile("two.json", backupOf({accounts[1], fresh}));
    EXPECT_EQ(model->message(), "Imported 1 new account (1 skipped as duplicates).");
    ASSERT_EQ(state->accounts().size(), 4);
    EXPECT_EQ(state->accounts().last(), fresh);
    EXPECT_EQ(store->saved, state->accounts());
}

// Duplicates are judged against the accounts held before the import, not within the file. Starting
// from none, the same account twice therefore counts as two new ones.
TEST_F(ImportScreenTest, TwoAccountsWithTheSameNewIdAreBothAdded)
{
    show();
    const Account fresh = opened("Offset");
    importFile("twins.json", backupOf({fresh, fresh}));
    EXPECT_EQ(model->message(), "Imported 2 new accounts (0 skipped as duplicates).");
    EXPECT_EQ(state->accounts().size(), 2);
}

TEST_F(ImportScreenTest, FilesThatHoldNoAccountsAddNothing)
{
    state->addAccount(opened("Everyday"));
    show();
    struct Case {
        QString name;
        QByteArray bytes;
        QString message;
    };
    // An empty array is valid but has its own message. The others fail to read: an object in place
    // of the array, a byte that is not valid UTF-8, JSON that breaks off, and entries that are not
    // objects.
    const Case cases[] = {
        {"empty.json", "[]", "No accounts found in \"empty.json\"."},
        {"object.json", R"({"id": "a", "name": "Everyday"})", "Import failed: "},
        {"latin1.json", "[\"caf\xe9\"]", "Import failed: "},
        {"broken.json", "[{\"id\": ", "Import failed: "},
        {"numbers.json", "[1, 2]", "Import failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        importFile(c.name, c.bytes);
        // A message that ends in a colon and a space is only a prefix, and some detail has to
        // follow it.
        if (c.message.endsWith(": ")) // followed by what did not read
            EXPECT_TRUE(model->message().startsWith(c.message) && model->message().size() > c.message.size())
                << model->message().toStdString();
        else
            EXPECT_EQ(model->message(), c.message);
        EXPECT_TRUE(model->messageIsError());
        EXPECT_EQ(state->accounts().size(), 1);
    }
    // Unlike a readable backup of known accounts, which is saved even when it adds nothing, these
    // files never reach the store.
    EXPECT_EQ(store->saves, 0);
}

TEST_F(ImportScreenTest, CancellingTheOpenDialogChangesNothing)
{
    show();
    model->setMessage("Saved to /tmp/x.json");
    // openName is unset, so the dialog answers with a cancel. The old message still goes, as it
    // does for a cancelled export.
    click(screen, "importButton");
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    EXPECT_FALSE(model->hasMessage());
    EXPECT_EQ(store->saves, 0);
}

TEST_F(ImportScreenTest, AFailedSaveShowsTheDialogThenSaysTheImportWasNotSaved)
{
    store->failure = QStringLiteral("AccessFailedException: HTTP 503 from the pod server");
    show();
    const Account fresh = opened("Offset");
    dialogs->openName = "one.json";
    dialogs->openBytes = backupOf({fresh});
    click(screen, "importButton");

    // The dialog has a general text, with the store's own error kept apart in the details.
    QObject* dialog = openPopup("messageDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Save failed");
    EXPECT_EQ(dialog->property("text").toString(),
        "Could not save to your Pod.\n\nYour pod did not take the change. It is kept here and will be saved with your next one.");
    EXPECT_EQ(dialog->property("details").toString(), "AccessFailedException: HTTP 503 from the pod server");
    EXPECT_FALSE(model->hasMessage()); // only once the dialog is closed
    click(dialog, "okButton");
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    EXPECT_EQ(model->message(), "Imported accounts were not saved.");
    EXPECT_TRUE(model->messageIsError());
    EXPECT_EQ(state->accounts(), QList<Account>{fresh}); // kept in memory for the next save
}

TEST_F(ImportScreenTest, NothingIsShownForAScreenThatWentAwayDuringTheSave)
{
    store->failure = QStringLiteral("AccessFailedException: HTTP 503");
    store->hold = true;
    show();
    dialogs->openName = "one.json";
    dialogs->openBytes = backupOf({opened("Offset")});
    click(screen, "importButton");
    // The save has begun and is held, so the screen is deleted in the middle of the import.
    ASSERT_TRUE(waitUntil([&] { return store->saves == 1; }));

    delete screen;
    screen = nullptr;
    store->hold = false;
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    // Leaves time for a late dialog to appear before none are counted.
    QTest::qWait(50);
    EXPECT_EQ(openPopups(), 0);
    EXPECT_FALSE(model->hasMessage());
    EXPECT_EQ(state->accounts().size(), 1);
}
