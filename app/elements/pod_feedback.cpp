/*
 * Saves the app's state to the pod or refreshes from it, and tells the user the outcome in a
 * dialog. A failed save travels as a PodSaveError from savePodOrThrow to reportFailedSave, which
 * shows it; savePodOrError joins the two. The dialogs hang on a QPointer that is tested again
 * after the waiting, because the page may be gone by then.
 */
#include "app/elements/pod_feedback.h"

#include "app/services/pod_save_error.h"
#include "ui_kit/elements/dialogs.h"
#include "ui_kit/services/solid_pending_writes.h"

#include <exception>

namespace tessary {

namespace {

QCoro::Task<void> showRefreshDialog(QPointer<QQuickItem> context, QString icon, QString role, QString text, QString title)
{
    ui::MessageDialogContent content{title, text, icon, role};
    co_await ui::showMessageDialog(context, content);
}

} // namespace

QCoro::Task<void> savePodOrThrow(AppProvider& state)
{
    co_await ui::SolidPendingWrites::instance().writesAllowed(); // a restore of the pod runs meanwhile
    const auto error = co_await state.saveToPod();
    if (error)
        throw PodSaveError(*error);
}

QCoro::Task<void> reportFailedSave(QPointer<QQuickItem> context, QCoro::Task<void> command)
{
    // Carries the reason out of the handler, since C++ does not allow co_await inside a catch
    // block.
    std::optional<QString> reason;
    try {
        co_await std::move(command);
    } catch (const PodSaveError& e) {
        reason = e.reason();
    }
    if (reason && context)
        co_await ui::showErrorDialog(context, QStringLiteral("Could not save to your Pod.\n\n") + *reason);
}

QCoro::Task<void> savePodOrError(QPointer<QQuickItem> context, AppProvider& state)
{
    // The save starts here, not when it is awaited; an exception stays in the task until
    // reportFailedSave awaits it.
    QCoro::Task<void> saving = savePodOrThrow(state);
    co_await reportFailedSave(context, std::move(saving));
}

QCoro::Task<void> handlePodRefresh(QPointer<QQuickItem> context, std::function<QCoro::Task<bool>()> refresh)
{
    bool changed = false;
    QString failure;
    try {
        changed = co_await refresh();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!context)
        co_return;
    // Null means that nothing was thrown. Testing for empty instead would take an exception with
    // an empty text for a success.
    if (!failure.isNull()) {
        co_await showRefreshDialog(context, QStringLiteral("error"), QStringLiteral("error"),
                                   QStringLiteral("Could not refresh from your Pod.\n\n") + failure,
                                   QStringLiteral("Refresh failed"));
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
