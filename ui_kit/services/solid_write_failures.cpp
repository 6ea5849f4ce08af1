/*
 * Queues failure texts in one first-in, first-out list: report() appends, takeReport() removes
 * from the front, both emit latestChanged, and watch() turns a failed task into such a report.
 */
#include "ui_kit/services/solid_write_failures.h"

#include <QDebug>

namespace tessary::ui {

SolidWriteFailures& SolidWriteFailures::instance()
{
    static SolidWriteFailures failures;
    return failures;
}

void SolidWriteFailures::report(const QString& text, const QString& details)
{
    _waiting.append(Report{text, details});
    Q_EMIT latestChanged();
}

SolidWriteFailures::Report SolidWriteFailures::takeReport()
{
    if (_waiting.isEmpty())
        return {};
    Report report = _waiting.takeFirst();
    Q_EMIT latestChanged();
    return report;
}

QCoro::Task<void> SolidWriteFailures::watch(QCoro::Task<std::optional<QString>> operation, QString what)
{
    QString failure;
    try {
        const auto result = co_await std::move(operation);
        // A null or empty result counts as success: failure stays empty and nothing is queued
        // after the try block.
        if (result && !result->isEmpty())
            failure = *result;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        report(QStringLiteral("Failed ") + what + QStringLiteral(".\n\n") + failure);
}

} // namespace tessary::ui
