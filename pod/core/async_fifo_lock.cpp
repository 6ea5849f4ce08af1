#include "pod/core/async_fifo_lock.h"

#include <QCoroFuture>

#include <utility>

namespace tessary::pod {

AsyncFifoLock::Guard& AsyncFifoLock::Guard::operator=(Guard&& other) noexcept
{
    if (this != &other) {
        release();
        _held = std::move(other._held);
    }
    return *this;
}

void AsyncFifoLock::Guard::release()
{
    if (_held) {
        _held->finish();
        _held.reset();
    }
}

AsyncFifoLock::AsyncFifoLock() : _tail(QtFuture::makeReadyFuture()) { }

QCoro::Task<AsyncFifoLock::Guard> AsyncFifoLock::acquire()
{
    auto mine = std::make_shared<QPromise<void>>();
    mine->start();
    // Taken in call order: the next caller queues behind this one even before it runs.
    const QFuture<void> previous = std::exchange(_tail, mine->future());
    co_await previous;
    co_return Guard(std::move(mine));
}

} // namespace tessary::pod
