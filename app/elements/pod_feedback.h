#pragma once

#include "app/services/app_provider.h"
#include "app/services/save_failure.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>

#include <functional>

namespace tessary {

// Saves the accounts; a failure raises PodSaveError, for the page that asked to report.
QCoro::Task<void> savePodOrThrow(AppProvider& state);

// What a failed save of a change kept here means, in words.
QString saveFailureText(const SaveFailure& failure);
// `headline` ("Could not record the entry in your Pod."), then the words for `error`, on the
// save-failure channel; its technical detail goes behind "Details".
void reportSaveFailure(const QString& headline, const std::exception& error);

// The "Save failed" dialog over `context`: "Could not save to your Pod.", the words for the
// failure, its detail behind "Details".
QCoro::Task<void> showSaveFailure(QPointer<QQuickItem> context, SaveFailure failure);

// Runs a command that saves; its PodSaveError becomes the "Save failed" dialog over `context`
// while it is shown. Raises nothing else it did not get from the command.
QCoro::Task<void> reportFailedSave(QPointer<QQuickItem> context, QCoro::Task<void> command);

// Saves the accounts; a failure becomes the "Save failed" dialog over `context` while it is shown.
// Never raises.
QCoro::Task<void> savePodOrError(QPointer<QQuickItem> context, AppProvider& state);

// Waits for the shell's refresh-all (true: the pod held changes) and says what it found.
// Never raises; shows nothing once `context` is gone.
QCoro::Task<void> handlePodRefresh(QPointer<QQuickItem> context, std::function<QCoro::Task<bool>()> refresh);

} // namespace tessary
