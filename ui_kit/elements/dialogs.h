#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>

namespace tessary::ui {

// The user's answer to the unsaved-changes question, in the order of the dialog's meaning.
enum class UnsavedChangesAction { save, discard, keepEditing };

// Carries a dialog's answer from QML back to the coroutine that opened it.
class DialogReply : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void answer(const QVariant& value) { Q_EMIT answered(value); }
Q_SIGNALS:
    void answered(const QVariant& value);
};

// Opens the named dialog of this module over the window of `context` and completes with its answer
// (an invalid QVariant when the window went away first).
QCoro::Task<QVariant> showDialog(QPointer<QQuickItem> context, QString dialog, QVariantMap properties);

QCoro::Task<UnsavedChangesAction> showUnsavedChangesDialog(QPointer<QQuickItem> context);

// "Save failed" with the message and one "OK"; a click outside closes it too.
QCoro::Task<void> showErrorDialog(QPointer<QQuickItem> context, QString message);

// A dialog with one "OK" button; `icon` names a Material icon drawn before the title when given,
// in the colour of the kit's scheme named by `iconRole` ("error", "success", "primary"; the
// secondary colour when empty), so that it follows the light or dark scheme.
struct MessageDialogContent {
    QString title;
    QString text;
    QString icon;
    QString iconRole;
    int maxWidth = 560;
    bool dismissible = true;
    QString buttonLabel = QStringLiteral("OK");
    QString details; // behind a "Details" disclosure when given
};
QCoro::Task<void> showMessageDialog(QPointer<QQuickItem> context, MessageDialogContent content);

// "Cancel" and an emphasised confirming button; true only when that button was pressed.
// `destructive` draws the confirming button in the error colour (deletes).
QCoro::Task<bool> showConfirmDialog(
    QPointer<QQuickItem> context, QString title, QString text, QString confirmLabel, bool destructive = false);

} // namespace tessary::ui
