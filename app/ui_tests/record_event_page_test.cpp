/*
 * Drives the record-event page in a real window with synthetic clicks and key presses, over a
 * RecordEventModel whose save callback is a lambda in the fixture. The tests start with open(),
 * which builds the model, loads a small QML host and opens the page in it. Afterwards they read
 * fields by object name and judge the outcome by the host's closes counter and the fixture's saved
 * list. A test that wants to look at a running save sets hang before pressing the save button.
 */
#include "quick_fixture.h"

#include "app/pages/record_event_model.h"

#include <QPointer>

#include <QCoro/QCoroTimer>

using namespace tessary;

namespace {

// The expected texts below rest on these figures: 1000 shows as "1,000.00" and 4.5 as "4.50%".
Account savings()
{
    AccountFields f;
    f.name = "Bonus Saver";
    f.type = AccountType::savings;
    f.currentBalance = 1000;
    f.currentRate = 4.5;
    return Account(f);
}

// The page alias lets the C++ side reach the inner page, and closes counts its closed signals, so
// a test can tell "closed once" from "not closed".
const QByteArray kHost = R"(
import QtQuick
import Tessary.App
Item {
    id: root
    required property RecordEventModel vm
    property alias page: page
    property int closes: 0
    RecordEvent { id: page; model: root.vm; onClosed: root.closes++ }
}
)";

} // namespace

class RecordEventPageTest : public QuickFixture {
protected:
    void TearDown() override
    {
        // The host binds to the model, so it goes first; the model is a fixture member and lives
        // on until after TearDown.
        host.reset();
        QuickFixture::TearDown();
    }

    void open()
    {
        model = std::make_unique<RecordEventModel>(savings(), [this](QList<AccountEvent> entries) -> QCoro::Task<void> {
            // Recorded before the loop, so a test can see saves == 1 while the save is still
            // running.
            saved += entries;
            ++saves;
            // Sleeping in short steps gives control back to the event loop, so the window keeps
            // reacting; clearing hang ends the save at the next 5 ms check.
            while (hang)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        });
        host.reset(load(kHost, {{"vm", QVariant::fromValue<QObject*>(model.get())}}));
        ASSERT_NE(host, nullptr);
        QMetaObject::invokeMethod(host->property("page").value<QObject*>(), "open");
        page = openPopup("recordEventPage");
        ASSERT_NE(page, nullptr);
    }

    QString fieldText(const char* name) { return item(name)->property("text").toString(); }
    QQuickItem* item(const char* name) { return findItem(window->contentItem(), QString::fromLatin1(name)); }

    // Clicks the field for focus and then sends the keys one by one, without clearing what is
    // there. Latin-1 text only, as toLatin1 turns other characters into 0.
    void type(const char* field, const QString& text)
    {
        click(page, field);
        for (QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }

    std::unique_ptr<RecordEventModel> model;
    std::unique_ptr<QQuickItem> host;
    QObject* page = nullptr;
    QList<AccountEvent> saved;
    int saves = 0;
    bool hang = false; // the save runs until this is cleared, as a pod that does not answer
};

TEST_F(RecordEventPageTest, InterestWithABonusUpdatesBalanceAfter)
{
    open();
    EXPECT_EQ(fieldText("balanceFieldInput"), "1,000.00");
    type("valueFieldInput", "12.50");
    type("bonusFieldInput", "0.75");
    // 1000 + 12.50 + 0.75 = 1013.25, so both the value and the bonus count.
    EXPECT_EQ(fieldText("balanceFieldInput"), "1,013.25");
    EXPECT_EQ(item("currentLine")->property("text").toString(), "Currently $1,000.00 at 4.50% p.a.");

    click(page, "saveButton");
    ASSERT_TRUE(waitUntil([&] { return host->property("closes").toInt() == 1; }));
    ASSERT_EQ(saved.size(), 1) << "balance left as computed: no adjustment";
    EXPECT_EQ(saved[0].amount(), std::optional(12.5));
    EXPECT_EQ(saved[0].bonus(), std::optional(0.75));
}

TEST_F(RecordEventPageTest, TouchingTheBalanceFieldStopsTheSync)
{
    open();
    click(page, "balanceFieldInput");
    EXPECT_TRUE(model->balanceEdited()) << "placing the caret counts as editing";
    // With the sync still running, the balance would now read 1,010.00.
    type("valueFieldInput", "10");
    EXPECT_EQ(fieldText("balanceFieldInput"), "1,000.00");

    click(page, "cancelButton");
    EXPECT_NE(openPopup("unsavedChangesDialog"), nullptr) << "Cancel asks about unsaved changes";
}

TEST_F(RecordEventPageTest, SaveStaysDisabledWhileANumberDoesNotRead)
{
    open();
    auto* save = item("saveButton");
    EXPECT_FALSE(save->isEnabled()) << "no value yet";
    EXPECT_FALSE(item("valueFieldError")->isVisible()) << "nothing typed, nothing said yet";
    type("valueFieldInput", "1x");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(item("valueFieldError")->isVisible()) << "Number shows while typing";
    // Leaves "1" in the value field, which still has the focus, and that is enough to save.
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(item("valueFieldError")->isVisible());
    // The value still reads as 1 here, so it is the bonus alone that blocks saving.
    type("bonusFieldInput", "abc");
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(RecordEventPageTest, CancelClosesAnUntouchedPageAtOnce)
{
    open();
    click(page, "cancelButton");
    EXPECT_TRUE(waitUntil([&] { return host->property("closes").toInt() == 1; }));
    // Looked for only after the close was seen; the short limit keeps the wait for something that
    // should not come brief.
    EXPECT_EQ(openPopup("unsavedChangesDialog", std::chrono::milliseconds(200)), nullptr);
}

TEST_F(RecordEventPageTest, CancelOnAChangedPageAsksFirst)
{
    open();
    type("valueFieldInput", "5");
    click(page, "cancelButton");
    QObject* dialog = openPopup("unsavedChangesDialog");
    ASSERT_NE(dialog, nullptr);
    click(dialog, "keepEditingButton");
    // Time for an unwanted close to show up before the counter is read.
    QTest::qWait(300);
    EXPECT_EQ(host->property("closes").toInt(), 0);
    EXPECT_TRUE(page->property("visible").toBool());

    // Going through Cancel again shows that the change survived "keep editing": an untouched page
    // would close without asking.
    click(page, "cancelButton");
    dialog = openPopup("unsavedChangesDialog");
    ASSERT_NE(dialog, nullptr);
    click(dialog, "discardButton");
    EXPECT_TRUE(waitUntil([&] { return host->property("closes").toInt() == 1; }));
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(RecordEventPageTest, SaveCannotBePressedAgainWhileItsSaveRuns)
{
    hang = true;
    open();
    type("valueFieldInput", "12.50");
    auto* save = item("saveButton");
    click(page, "saveButton");
    EXPECT_TRUE(waitUntil([&] { return saves == 1; }));
    EXPECT_EQ(save->property("text").toString(), "Saving…");
    EXPECT_FALSE(save->isEnabled());
    click(page, "saveButton");
    // A second save would have raised the counter within this time.
    QTest::qWait(100);
    EXPECT_EQ(saves, 1);

    hang = false;
    EXPECT_TRUE(waitUntil([&] { return host->property("closes").toInt() == 1; }));
    EXPECT_EQ(saved.size(), 1);
}
