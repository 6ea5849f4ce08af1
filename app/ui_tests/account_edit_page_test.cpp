/*
 * Drives the account edit page by clicks and keys, and checks what it shows and what it saves.
 * Each test calls open, which builds a model with or without an account, loads a small QML host
 * around the page and opens its popup. A save ends in a callback that keeps the account in saved,
 * while the host counts the closed signals.
 */
#include "quick_fixture.h"

#include "app/pages/account_edit_model.h"

using namespace tessary;

namespace {

// vm is required, so it must be given as the component is created. The page alias lets C++ reach
// the popup inside the root item.
const QByteArray kHost = R"(
import QtQuick
import Tessary.App
Item {
    id: root
    required property AccountEditModel vm
    property alias page: page
    property int closes: 0
    AccountEdit { id: page; model: root.vm; onClosed: root.closes++ }
}
)";

} // namespace

class AccountEditPageTest : public QuickFixture {
protected:
    void TearDown() override
    {
        // The QML goes before the base class clears up, and while the model it is bound to still
        // exists.
        host.reset();
        QuickFixture::TearDown();
    }

    void open(std::optional<Account> account)
    {
        // Finishes without waiting and keeps the account, so an empty saved means that no save
        // took place.
        model = std::make_unique<AccountEditModel>(std::move(account), [this](Account a) -> QCoro::Task<void> {
            saved = a;
            co_return;
        });
        host.reset(load(kHost, {{"vm", QVariant::fromValue<QObject*>(model.get())}}));
        ASSERT_NE(host, nullptr);
        QMetaObject::invokeMethod(host->property("page").value<QObject*>(), "open");
        page = openPopup("accountEditPage");
        ASSERT_NE(page, nullptr);
    }

    QQuickItem* item(const char* name) { return findItem(window->contentItem(), QString::fromLatin1(name)); }

    std::unique_ptr<AccountEditModel> model;
    std::unique_ptr<QQuickItem> host;
    QObject* page = nullptr;
    std::optional<Account> saved;
};

TEST_F(AccountEditPageTest, AddingWithoutANameShowsRequired)
{
    open(std::nullopt);
    EXPECT_TRUE(item("nameInput")->hasActiveFocus()) << "a new account starts at its name";
    EXPECT_TRUE(item("saveButton")->isEnabled());
    EXPECT_EQ(item("name")->property("errorText").toString(), "");
    // Save is enabled although the name is missing: the click is what brings up "Required".
    click(page, "saveButton");
    EXPECT_TRUE(waitUntil([&] { return item("name")->property("errorText").toString() == "Required"; }));
    EXPECT_EQ(host->property("closes").toInt(), 0);
    EXPECT_FALSE(saved);

    // Typing only a name and pressing Cancel asks.
    click(page, "nameInput");
    QTest::keyClick(window.get(), Qt::Key_A);
    EXPECT_EQ(model->name(), "a");
    click(page, "cancelButton");
    EXPECT_NE(openPopup("unsavedChangesDialog"), nullptr);
}

TEST_F(AccountEditPageTest, ExistingFiguresAreLockedAndTheSwitchEnablesSave)
{
    AccountFields f;
    f.name = "Everyday";
    f.type = AccountType::transaction;
    f.currentBalance = 1843.07;
    open(Account(f));
    auto* balance = item("balanceFieldInput");
    ASSERT_NE(balance, nullptr);
    EXPECT_TRUE(balance->property("readOnly").toBool());
    EXPECT_EQ(balance->property("text").toString(), "1,843.07");
    EXPECT_FALSE(item("openedRow")->isVisible());
    EXPECT_FALSE(item("saveButton")->isEnabled());
    // Nothing has been edited so far, which keeps Save off; the switch is the first change.
    click(page, "closedSwitch");
    EXPECT_TRUE(item("saveButton")->isEnabled());
    click(page, "saveButton");
    ASSERT_TRUE(waitUntil([&] { return host->property("closes").toInt() == 1; }));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isClosed());
}

TEST_F(AccountEditPageTest, AnUnreadableOpeningFigureSaysNumberAndSaveSaysWhyItWaits)
{
    open(std::nullopt);
    click(page, "balanceFieldInput");
    typeText("12x");
    EXPECT_EQ(item("balanceField")->property("errorText").toString(), "Number");
    EXPECT_FALSE(item("saveButton")->isEnabled());
    auto* note = item("dialogFootnote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString(), "Opening balance must be a number or left empty.");
    // Taking off the x leaves 12, a number, so the error, the footnote and the block on Save all
    // go.
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    EXPECT_EQ(item("balanceField")->property("errorText").toString(), "");
    EXPECT_TRUE(item("saveButton")->isEnabled());
    EXPECT_FALSE(note->isVisible());
}
