/*
 * Saves to the user's pod, refreshes from it, and puts the outcome into words and dialogs. In a
 * save with a dialog, savePodOrError starts savePodOrThrow and hands the task to reportFailedSave,
 * which catches the PodSaveError and passes its SaveFailure to showSaveFailure. Pages that report
 * on the save-failure channel use reportSaveFailure instead, with the same wording from
 * saveFailureText. The context item is held by QPointer because it can be destroyed while a task
 * waits.
 */
#include "app/elements/pod_feedback.h"

#include "app/services/pod_save_error.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/services/solid_pending_writes.h"
#include "ui_kit/services/solid_write_failures.h"

#include <exception>

namespace tessary {

namespace {

QCoro::Task<void> showRefreshDialog(
    QPointer<QQuickItem> context, QString icon, QString role, QString text, QString title)
{
    ui::MessageDialogContent content{title, text, icon, role};
    co_await ui::showMessageDialog(context, content);
}

} // namespace

QCoro::Task<void> savePodOrThrow(AppProvider& state)
{
    co_await ui::SolidPendingWrites::instance().writesAllowed(); // a restore of the pod runs meanwhile
    // An empty result means the save went through; only a filled one becomes an exception.
    const SaveResult error = co_await state.saveToPod();
    if (error)
        throw PodSaveError(*error);
}

QString saveFailureText(const SaveFailure& failure)
{
    switch (failure.kind) {
    case SaveFailure::Kind::unreachable:
        return (failure.pod.isEmpty() ? QStringLiteral("Can't reach your pod.")
                                      : QStringLiteral("Can't reach your pod at %1.").arg(failure.pod))
            + QStringLiteral(" Your change is kept and will be saved when it is back.");
    case SaveFailure::Kind::refused:
        return QStringLiteral(
            "Your pod did not take the change. It is kept here and will be saved with your next one.");
    case SaveFailure::Kind::unread:
        return failure.detail; // the load banner's own words
    case SaveFailure::Kind::closing:
        return QStringLiteral("Tessary is closing; the change was not saved.");
    }
    // The switch has no default, so a compiler can warn about a kind that was left out; this line
    // answers for a value outside the named ones.
    return failure.detail;
}

void reportSaveFailure(const QString& headline, const std::exception& error)
{
    // The cast looks at the real type, so callers must pass the caught exception by reference; a
    // copy made as std::exception would lose the SaveFailure. Other exceptions have only their
    // what() text and are reported without details.
    if (const auto* failed = dynamic_cast<const PodSaveError*>(&error)) {
        ui::SolidWriteFailures::instance().report(
            headline + QStringLiteral("\n\n") + saveFailureText(failed->failure()), failed->failure().detail);
        return;
    }
    ui::SolidWriteFailures::instance().report(headline, QString::fromUtf8(error.what()));
}

QCoro::Task<void> reportFailedSave(QPointer<QQuickItem> context, QCoro::Task<void> command)
{
    // Kept outside the try block because co_await is not allowed inside a catch handler; the
    // dialog has to wait until the handler is left.
    std::optional<SaveFailure> failure;
    try {
        co_await std::move(command);
    } catch (const PodSaveError& e) {
        failure = e.failure();
    }
    if (failure && context)
        co_await showSaveFailure(context, *failure);
}

QCoro::Task<void> showSaveFailure(QPointer<QQuickItem> context, SaveFailure failure)
{
    ui::MessageDialogContent content{QStringLiteral("Save failed"),
        QStringLiteral("Could not save to your Pod.\n\n") + saveFailureText(failure), {}, {}};
    content.details = failure.detail;
    co_await ui::showMessageDialog(context, content);
}

QCoro::Task<void> savePodOrError(QPointer<QQuickItem> context, AppProvider& state)
{
    // `state` is held by reference across the waits, so it must outlive the whole save and not
    // just this call.
    QCoro::Task<void> saving = savePodOrThrow(state);
    co_await reportFailedSave(context, std::move(saving));
}

QCoro::Task<void> handlePodRefresh(QPointer<QQuickItem> context, std::function<QCoro::Task<bool>()> refresh)
{
    bool changed = false;
    // Stays null unless the refresh raises. The test below asks for null, not for empty, so an
    // exception with an empty message still counts as a failure.
    QString failure;
    try {
        changed = co_await refresh();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Tested after the wait, since the item may go away while the refresh runs.
    if (!context)
        co_return;
    if (!failure.isNull()) {
        co_await showRefreshDialog(context, QStringLiteral("error"), QStringLiteral("error"),
            QStringLiteral("Could not refresh from your Pod.\n\n") + failure, QStringLiteral("Refresh failed"));
    } else if (changed) {
        co_await showRefreshDialog(context, QStringLiteral("cloud_download"), QStringLiteral("success"),
            QStringLiteral("Your data has been updated from changes made in your Pod outside this app."),
            QStringLiteral("Data updated"));
    } else {
        co_await showRefreshDialog(context, QStringLiteral("check_circle"), QStringLiteral("primary"),
            QStringLiteral("Your data is already up to date with your Pod. No changes were found."),
            QStringLiteral("Already up to date"));
    }
}

} // namespace tessary
