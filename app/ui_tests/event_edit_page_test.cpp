/*
 * Tests the page for editing one entry, over a model whose save does nothing and whose delete only
 * counts. A small QML host opens the page and counts how often it closes, so a test can tell a
 * cancelled delete from a finished one. Each test calls open() first, as that builds the model,
 * the host and the page pointer.
 */
#include "quick_fixture.h"

#include "app/pages/event_edit_model.h"

#include <QCoro/QCoroTimer>

using namespace tessary;

namespace {

AccountEvent entry(AccountEventType type)
{
    AccountEventFields f;
    f.date = DateTime::localMidnight(QDate(2025, 7, 5));
    f.type = type;
    f.amount = 12.5;
    return AccountEvent(f);
}

// The alias lets open() reach the page from C++, and closes goes up each time the page reports
// that it has closed.
const QByteArray kHost = R"(
import QtQuick
import Tessary.App
Item {
    id: root
    required property EventEditModel vm
    property alias page: page
    property int closes: 0
    EventEdit { id: page; model: root.vm; onClosed: root.closes++ }
}
)";

} // namespace

class EventEditPageTest : public QuickFixture {
protected:
    void TearDown() override
    {
        // The host goes first, because its page is bound to the model, which stays alive as a
        // member.
        host.reset();
        QuickFixture::TearDown();
    }

    // Called by the tests rather than from SetUp because the type of entry differs between them.
    void open(AccountEventType type)
    {
        AccountFields f;
        f.name = "Bonus Saver";
        f.type = AccountType::savings;
        model = std::make_unique<EventEditModel>(
            entry(type), Account(f), [](AccountEvent) -> QCoro::Task<void> { co_return; },
            [this]() -> QCoro::Task<void> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                // Counted after the sleep, so the number rises only when the delete has finished,
                // not when it is asked for. The lambda uses the fixture, which must outlive the
                // coroutine.
                ++deletes;
            });
        host.reset(load(kHost, {{"vm", QVariant::fromValue<QObject*>(model.get())}}));
        ASSERT_NE(host, nullptr);
        QMetaObject::invokeMethod(host->property("page").value<QObject*>(), "open");
        page = openPopup("eventEditPage");
        ASSERT_NE(page, nullptr);
    }

    std::unique_ptr<EventEditModel> model;
    std::unique_ptr<QQuickItem> host;
    QObject* page = nullptr;
    int deletes = 0;
};

TEST_F(EventEditPageTest, DeletingNeedsConfirmation)
{
    open(AccountEventType::interest);
    click(page, "deleteButton");
    QObject* confirm = openPopup("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->property("title").toString(), "Delete entry?");
    EXPECT_EQ(confirm->property("text").toString(), model->deleteQuestion());
    click(confirm, "cancelButton");
    // Far longer than the 5 ms a delete takes, so one started by mistake would be counted by now.
    QTest::qWait(300);
    EXPECT_EQ(deletes, 0);
    // Cancel closes only the question; the page stays open, and the next steps click its delete
    // button again.
    EXPECT_EQ(host->property("closes").toInt(), 0);

    click(page, "deleteButton");
    confirm = openPopup("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    clickOutside();
    QTest::qWait(300);
    EXPECT_EQ(deletes, 0) << "a click outside counts as Cancel";

    click(page, "deleteButton");
    confirm = openPopup("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    click(confirm, "confirmButton");
    EXPECT_TRUE(waitUntil([&] { return host->property("closes").toInt() == 1; }));
    // The delete counts only at its end, so finding 1 as soon as the page has closed shows that
    // the page waited for it.
    EXPECT_EQ(deletes, 1);
}

TEST_F(EventEditPageTest, OpeningEntryCannotBeDeletedAndSaveWaitsForAChange)
{
    open(AccountEventType::created);
    auto* remove = findItem(window->contentItem(), "deleteButton");
    auto* save = findItem(window->contentItem(), "saveButton");
    ASSERT_TRUE(remove && save);
    // The opening entry is what the account starts from, so its delete button is present but
    // disabled.
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(save->isEnabled()) << "nothing changed yet";
    EXPECT_TRUE(findItem(window->contentItem(), "openedBox")->isVisible());
    click(page, "valueFieldInput");
    // One typed digit changes the value, which is enough to enable saving.
    QTest::keyClick(window.get(), Qt::Key_5);
    EXPECT_TRUE(save->isEnabled());
}
