// The backup dialogs' QML in a real window: controls named and reachable, messages shown, the key
// form's rules and answers.
#include "ui_kit/backup/solid_backup_dialog.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/tests/quick_fixture.h"
#include "ui_kit/tests/task_outcome.h"

#include <QAccessible>

namespace tessary::ui {
namespace {

// `context` is a bare item in the test window; the dialogs are opened over it.
class BackupDialogView : public QuickFixture {
protected:
    void SetUp() override
    {
        // Switched on before the window is built, as the first test reads the buttons' accessible
        // names.
        QAccessible::setActive(true);
        QuickFixture::SetUp();
        context = load("import QtQuick\nimport Tessary.UiKit\nItem {}");
        ASSERT_NE(context, nullptr);
    }
    QQuickItem* context = nullptr;
};

TEST_F(BackupDialogView, ShowsItsSectionsAndTheLoginMessage)
{
    bool done = false;
    QString error;
    // `done` and `error` are set when the dialog's task ends, so they are declared before it and
    // checked only after the close.
    auto running = keepOutcome(showBackupDialog(context), done, error);
    QObject* dialog = openPopup("backupDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Backup");
    // Left the object name, right the accessible name a screen reader gets.
    for (const auto& [name, label] : {std::pair{"exportBackupButton", "Export Backup"},
             std::pair{"importBackupButton", "Import Backup"}, std::pair{"closeBackupButton", "Close"}}) {
        QQuickItem* button = findItem(window->contentItem(), QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr) << name;
        EXPECT_EQ(accessible->text(QAccessible::Name), label);
        EXPECT_TRUE(button->isEnabled());
    }
    // Nobody is logged in here, so the export stops at its first check and needs no pod. Its error
    // has to appear as text in the dialog.
    click(dialog, "exportBackupButton");
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* message = findItem(window->contentItem(), "exportMessage");
        return message && message->property("text").toString() == "You must be logged in to create a backup.";
    }));
    click(dialog, "closeBackupButton");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The failed export was shown as a message, so it must not come out of the dialog's own task
    // as well.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST_F(BackupDialogView, TheKeyFormAsksForEveryFieldAndAnswersByKey)
{
    BackupKeyForm form(QStringLiteral("Import Backup"), QStringLiteral("two keys"),
        {{QStringLiteral("originalKey"), QStringLiteral("Original Security Key")},
            {QStringLiteral("currentKey"), QStringLiteral("Current Security Key")}});
    QVariantMap properties;
    // The dialog gets only a pointer; the form lives on this test's stack and must outlast the
    // dialog.
    properties.insert(QStringLiteral("form"), QVariant::fromValue<QObject*>(&form));
    std::optional<QVariant> answer;
    QString error;
    auto running = keepOutcome(showDialog(context, QStringLiteral("BackupKeyDialog"), properties), answer, error);
    QObject* dialog = openPopup("backupKeyDialog");
    ASSERT_NE(dialog, nullptr);
    // The object name ends in the field's key, the same key under which the answer comes back.
    QQuickItem* original = findItem(window->contentItem(), "backupKeyField_originalKey");
    QQuickItem* current = findItem(window->contentItem(), "backupKeyField_currentKey");
    ASSERT_TRUE(original && current);
    EXPECT_TRUE(original->property("password").toBool());

    // Both fields are still empty: the form has to name the missing one by its label and stay
    // open.
    click(dialog, "backupKeyContinueButton");
    ASSERT_TRUE(
        waitUntil([&] { return original->property("errorText").toString() == "Please enter Original Security Key."; }));
    EXPECT_FALSE(answer.has_value());

    original->setProperty("text", QStringLiteral("old key"));
    current->setProperty("text", QStringLiteral("new key"));
    // Sends the field's signal directly in place of a key press.
    QMetaObject::invokeMethod(original, "accepted"); // Enter in the first field moves on
    EXPECT_FALSE(answer.has_value());
    QMetaObject::invokeMethod(current, "accepted"); // and in the last one submits
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    // Values are looked up by key, so the order of the fields does not matter to the caller.
    const QVariantMap values = answer->toMap();
    EXPECT_EQ(values.value("originalKey").toString(), "old key");
    EXPECT_EQ(values.value("currentKey").toString(), "new key");
}

} // namespace
} // namespace tessary::ui
