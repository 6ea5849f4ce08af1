/*
 * Takes a CSV bank statement through the import screen, from the chosen file to the closed page,
 * mostly by keys. The fixture puts in-memory preferences and fake file dialogs into the platform
 * services, then builds an AppProvider over MemoryStore with a share account and a savings
 * account, and an ImportScreenModel over that provider. The test follows the page's step property
 * from "columns" over "preview" to "done", and in the end checks both the store's save counter and
 * the events in the account.
 */
#include "fake_file_dialogs.h"
#include "quick_fixture.h"

#include "app/screens/import_screen_model.h"
#include "app/services/accounts_store.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"

#include <QAccessible>

using namespace tessary;

namespace {

// Keeps the accounts in memory and counts the saves; both coroutines finish without suspending.
class MemoryStore : public AccountsStore {
public:
    int saves = 0;
    QList<Account> saved;

    QCoro::Task<AccountsLoad> loadAccounts() override { co_return AccountsLoad::of(saved); }
    QCoro::Task<SaveResult> saveAccounts(QList<Account> accounts) override
    {
        ++saves;
        saved = accounts;
        co_return std::nullopt;
    }
};

Account opened(const QString& name, AccountType type)
{
    OpenAccountArgs args;
    args.name = name;
    args.type = type;
    // A share account gets a symbol, the others go without.
    args.symbol = type == AccountType::shares ? std::optional<QString>("VAS.AX") : std::nullopt;
    args.date = DateTime::fromLocal(QDate(2025, 1, 1));
    args.openingBalance = 1000;
    return Account::open(args);
}

const QByteArray kScreen = R"(
import QtQuick
import Tessary.App
ImportScreen { }
)";

// No header: date, amount, description.
const QByteArray kCsv = "30/06/2025,+0.85,Credit Interest\n"
                        "13/06/2025,-20.00,Card purchase\n";

// The name Qt offers to assistive tools, or an empty string when the object has no accessible
// interface.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class StatementImportPageTest : public QuickFixture {
protected:
    void SetUp() override
    {
        QuickFixture::SetUp();
        platform::PlatformServices::provide<platform::PreferencesStore>(platform::makeMemoryPreferencesStore());
        // The fixture keeps its own pointer, so that a test can set the file to be "chosen" and
        // read back the dialog's title.
        dialogs = std::make_shared<FakeFileDialogs>();
        platform::PlatformServices::provide<platform::FileDialogs>(dialogs);
        store = std::make_shared<MemoryStore>();
        state = std::make_unique<AppProvider>(store);
        // The order matters: the savings account comes second, and the test reads it back as
        // accounts().at(1).
        state->importAccounts({opened("Index fund", AccountType::shares), opened("Bonus Saver", AccountType::savings)});
        model = std::make_unique<ImportScreenModel>(*state);
    }

    void TearDown() override
    {
        // Runs before the model is reset, as the loaded QML refers to it. The model in turn goes
        // before state, which it was built on and which lives until the fixture is destroyed.
        QuickFixture::TearDown();
        model.reset();
        platform::PlatformServices::remove<platform::FileDialogs>();
        platform::PlatformServices::remove<platform::PreferencesStore>();
    }

    QQuickItem* item(const char* name) { return findItem(window->contentItem(), QString::fromLatin1(name)); }
    void key(Qt::Key k) { QTest::keyClick(window.get(), k); }

    std::shared_ptr<FakeFileDialogs> dialogs;
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<AppProvider> state;
    std::unique_ptr<ImportScreenModel> model;
};

TEST_F(StatementImportPageTest, ACsvStatementByKeysFromColumnsToImportedAndClosed)
{
    window->resize(560, 800);
    QQuickItem* screen = load(kScreen, {{"model", QVariant::fromValue<QObject*>(model.get())}});
    ASSERT_NE(screen, nullptr);
    // Only the savings account takes statements.
    EXPECT_EQ(model->statementAccounts(), QStringList{"Bonus Saver"});
    // The fake's answer has to be in place before the click that asks for a file.
    dialogs->openName = "june.csv";
    dialogs->openBytes = kCsv;
    click(screen, "statementButton");

    QObject* page = openPopup("statementImportPage");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->property("step").toString() == "columns"; }));
    EXPECT_EQ(dialogs->openTitle, "Select bank statement");
    QQuickItem* dateBox = item("columnBox0");
    ASSERT_NE(dateBox, nullptr);
    EXPECT_TRUE(dateBox->isVisible());
    EXPECT_EQ(dateBox->property("displayText").toString(), "Date");

    // Nothing was clicked on this page, so Return has to work from the focus the page starts with.
    key(Qt::Key_Return); // Preview
    ASSERT_TRUE(waitUntil([&] { return page->property("step").toString() == "preview"; }));
    EXPECT_FALSE(dateBox->isVisible());
    ASSERT_TRUE(waitUntil([&] { return item("summary") != nullptr; }));
    // The interest of +0.85 is the new one; the card purchase of -20.00 starts with the kind
    // "Other" and is the one not imported.
    EXPECT_EQ(item("summary")->property("text").toString(), "2 transactions: 1 new, 0 already there, 1 not imported.");

    // The card purchase made a fee from its kind box, by keys.
    // The table's rows are made after the step changes.
    ASSERT_TRUE(waitUntil([&] { return item("kindBox1") != nullptr; }));
    // Rows count from 0 in the order of the CSV, so 1 is the card purchase.
    QQuickItem* purchaseKind = item("kindBox1");
    EXPECT_EQ(purchaseKind->property("displayText").toString(), "Other");
    // The CSV's 13/06/2025 is read with the day first.
    EXPECT_EQ(accessibleName(purchaseKind), "Kind of Card purchase, 13 Jun 2025");
    EXPECT_EQ(accessibleName(item("everySwitch")), "Every transaction");
    // Takes the focus as if reached by Tab, so the next key goes to this box; one step up from
    // "Other" is "Fee".
    purchaseKind->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Up);
    ASSERT_TRUE(waitUntil([&] { return purchaseKind->property("displayText").toString() == "Fee"; }));
    // With both rows taken, the "not imported" part drops out of the summary.
    EXPECT_EQ(item("summary")->property("text").toString(), "2 transactions: 2 new, 0 already there.");
    EXPECT_TRUE(purchaseKind->hasActiveFocus()) << "the row changed in place";

    key(Qt::Key_Return); // Import
    ASSERT_TRUE(waitUntil([&] { return page->property("step").toString() == "done"; }));
    // Counted from the fixture's start: two new entries, but a single save.
    EXPECT_EQ(store->saves, 1);
    const QString result = item("resultBanner")->property("message").toString();
    // Only the beginning is compared, so the message may go on after it.
    EXPECT_TRUE(result.startsWith("Imported 2 entries (0 already there).")) << result.toStdString();
    // Adds 1 for an event that has both the note and the kind chosen above, so the final 1 also
    // rules out a duplicate.
    int imported = 0;
    for (const AccountEvent& e : state->accounts().at(1).events())
        imported += e.note() == QStringLiteral("Card purchase") && e.type() == AccountEventType::fee;
    EXPECT_EQ(imported, 1);

    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return openPopups() == 0; }));
}
