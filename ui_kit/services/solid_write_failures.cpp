/*
 * Queues the texts of failed saves, whether given to report directly or found by watch, until take
 * hands them out oldest first.
 */
#include "ui_kit/services/solid_write_failures.h"

#include <QDebug>

namespace tessary::ui {

SolidWriteFailures& SolidWriteFailures::instance()
{
    static SolidWriteFailures failures;
    return failures;
}

void SolidWriteFailures::report(const QString& text)
{
    _waiting.append(text);
    Q_EMIT latestChanged();
}

QString SolidWriteFailures::take()
{
    if (_waiting.isEmpty())
        return {};
    QString text = _waiting.takeFirst();
    Q_EMIT latestChanged();
    return text;
}

QCoro::Task<void> SolidWriteFailures::watch(QCoro::Task<std::optional<QString>> operation, QString what)
{
    QString failure;
    try {
        const auto result = co_await std::move(operation);
        // No result or an empty one means success. A returned text and a caught exception both end
        // up in failure, so they are reported in the same form.
        if (result && !result->isEmpty())
            failure = *result;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        report(QStringLiteral("Failed ") + what + QStringLiteral(".\n\n") + failure);
}

} // namespace tessary::ui
