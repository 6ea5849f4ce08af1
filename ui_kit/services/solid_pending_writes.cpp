/*
 * Counts running writes, lets a caller wait a limited time for them to end, and lets new saves be
 * held back. track calls begin and, through a guard's destructor, end, which wakes the waiting
 * settle calls when the count reaches zero. Holds are counted separately and delay only code that
 * awaits writesAllowed.
 */
#include "ui_kit/services/solid_pending_writes.h"

#include <QCoro/QCoroSignal>
#include <QElapsedTimer>

#include <algorithm>

namespace tessary::ui {

// One-shot completion handed to a caller of settle.
class SolidPendingWrites::Waiter : public QObject {
    Q_OBJECT
public:
    bool completed = false;
    void complete()
    {
        if (completed)
            return;
        completed = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

SolidPendingWrites& SolidPendingWrites::instance()
{
    static SolidPendingWrites writes;
    return writes;
}

void SolidPendingWrites::begin()
{
    ++_pending;
    Q_EMIT pendingChanged();
}

void SolidPendingWrites::end()
{
    --_pending;
    if (_pending <= 0) {
        // Moved out first, because completing a waiter can resume its settle at once, and that may
        // add a new waiter to _waiters.
        auto waiters = std::move(_waiters);
        _waiters.clear();
        for (auto& waiter : waiters)
            waiter->complete();
    }
    Q_EMIT pendingChanged();
}

QCoro::Task<bool> SolidPendingWrites::settle(std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (_pending > 0) {
        // The limit covers all rounds together: with 15000 ms allowed and 4000 gone, the next wait
        // gets 11000.
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left <= std::chrono::milliseconds::zero())
            co_return false;
        auto waiter = std::make_shared<Waiter>();
        _waiters.push_back(waiter);
        const auto signalled = co_await qCoro(waiter.get(), &Waiter::done, left);
        if (!signalled && !waiter->completed) {
            std::erase(_waiters, waiter);
            co_return false;
        }
    }
    co_return true;
}

void SolidPendingWrites::holdWrites()
{
    ++_holds;
}

void SolidPendingWrites::releaseWrites()
{
    if (_holds > 0 && --_holds == 0)
        Q_EMIT writesReleased();
}

QCoro::Task<void> SolidPendingWrites::writesAllowed()
{
    while (_holds > 0)
        co_await qCoro(this, &SolidPendingWrites::writesReleased);
}

} // namespace tessary::ui

#include "solid_pending_writes.moc"
