#include "quick_fixture.h"

#include "app/pages/event_edit_model.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

using namespace tessary;

namespace {

const QByteArray kPage = R"(
import QtQuick
import Tessary.App
Item {
    required property EventEditModel pageModel
    EventEdit { objectName: "page"; model: pageModel }
}
)";

AccountEvent entry(AccountEventType type, double amount)
{
    AccountEventFields f;
    f.type = type;
    f.date = DateTime::fromLocal(QDate(2025, 7, 5), QTime(10, 30));
    f.amount = amount;
    return AccountEvent(f);
}

Account savings()
{
    AccountFields f;
    f.name = "Everyday";
    f.type = AccountType::savings;
    return Account(f);
}

} // namespace

class EventEditPageTest : public QuickFixture {
protected:
    void open(const AccountEvent& e)
    {
        delete root;
        model = std::make_unique<EventEditModel>(
            e, savings(),
            [this](AccountEvent changed) -> QCoro::Task<void> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                saved.append(changed);
            },
            [this]() -> QCoro::Task<void> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                ++deletes;
            });
        root = load(kPage, {{"pageModel", QVariant::fromValue<QObject*>(model.get())}});
        ASSERT_NE(root, nullptr);
        page = root->findChild<QObject*>("page");
        QMetaObject::invokeMethod(page, "open");
        ASSERT_TRUE(waitUntil([&] { return page->property("opened").toBool(); }));
    }

    QQuickItem* item(const char* name) { return findItem(window->contentItem(), QString::fromLatin1(name)); }

    void type(const char* field, const QString& text)
    {
        QQuickItem* input = item(field);
        ASSERT_NE(input, nullptr) << field;
        input->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }

    bool pageOpen() { return page && page->property("visible").toBool(); }

    void TearDown() override
    {
        root = nullptr;
        QuickFixture::TearDown();
        model.reset();
    }

    std::unique_ptr<EventEditModel> model;
    QQuickItem* root = nullptr;
    QObject* page = nullptr;
    QList<AccountEvent> saved;
    int deletes = 0;
};

TEST_F(EventEditPageTest, SaveWaitsForAChangeThatReadsAsANumber)
{
    open(entry(AccountEventType::deposit, 100));
    EXPECT_EQ(item("valueFieldInput")->property("text").toString(), "100.00");
    EXPECT_FALSE(item("saveButton")->isEnabled()); // nothing changed yet

    type("valueFieldInput", "12,5x");
    EXPECT_FALSE(item("saveButton")->isEnabled());
    EXPECT_TRUE(item("valueFieldError")->isVisible());

    type("valueFieldInput", "1,250");
    ASSERT_TRUE(item("saveButton")->isEnabled());
    click(root, "saveButton");
    ASSERT_TRUE(waitUntil([&] { return !pageOpen(); }));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].amount(), std::optional(1250.0));
}

TEST_F(EventEditPageTest, CancelClosesAnUntouchedPageAndAsksOnAChangedOne)
{
    open(entry(AccountEventType::deposit, 100));
    click(root, "cancelButton");
    ASSERT_TRUE(waitUntil([&] { return !pageOpen(); }));
    EXPECT_EQ(openPopups(), 0);

    open(entry(AccountEventType::deposit, 100));
    type("valueFieldInput", "120");
    click(root, "cancelButton");
    QObject* question = openPopup("unsavedChangesDialog");
    ASSERT_NE(question, nullptr);
    click(question, "keepEditingButton");
    ASSERT_TRUE(waitUntil([q = QPointer<QObject>(question)] { return !q || !q->property("visible").toBool(); }));
    EXPECT_TRUE(pageOpen());
    EXPECT_EQ(item("valueFieldInput")->property("text").toString(), "120");

    click(root, "cancelButton");
    question = openPopup("unsavedChangesDialog");
    ASSERT_NE(question, nullptr);
    click(question, "discardButton");
    ASSERT_TRUE(waitUntil([&] { return !pageOpen(); }));
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(EventEditPageTest, DeletingAsksFirst)
{
    const auto interest = entry(AccountEventType::interest, 12.5);
    open(interest);
    click(root, "deleteButton");
    QObject* confirm = openPopup("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->property("title").toString(), "Delete entry?");
    EXPECT_EQ(confirm->property("text").toString(),
              "Delete \"" + interest.describe() +
                  "\"? The account balance and rate will be recomputed from the remaining history.");
    click(confirm, "cancelButton");
    ASSERT_TRUE(waitUntil([q = QPointer<QObject>(confirm)] { return !q || !q->property("visible").toBool(); }));
    QTest::qWait(20);
    EXPECT_EQ(deletes, 0);
    EXPECT_TRUE(pageOpen());

    click(root, "deleteButton");
    confirm = openPopup("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    click(confirm, "confirmButton");
    ASSERT_TRUE(waitUntil([&] { return !pageOpen(); }));
    EXPECT_EQ(deletes, 1);
}

TEST_F(EventEditPageTest, TheOpeningEntryCannotBeDeletedOrRekinded)
{
    open(entry(AccountEventType::created, 2500));
    EXPECT_FALSE(item("deleteButton")->isEnabled());
    EXPECT_FALSE(item("kindBox")->isVisible());
    EXPECT_TRUE(item("openedBox")->isVisible());
    EXPECT_EQ(item("openedBox")->property("text").toString(), "Opened");
    EXPECT_TRUE(item("rateField")->isVisible());

    type("rateFieldInput", "4.75");
    click(root, "saveButton");
    ASSERT_TRUE(waitUntil([&] { return !pageOpen(); }));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].rate(), std::optional(4.75));
    EXPECT_EQ(saved[0].type(), AccountEventType::created);
}
