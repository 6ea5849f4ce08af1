#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <memory>

namespace tessary::pod {

// A first-come-first-served lock over asynchronous operations on the one event loop: each holder
// waits for the previous holder to finish. The guard releases the lock when it goes out of scope,
// so an operation that throws releases it too.
class AsyncFifoLock {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(std::shared_ptr<QPromise<void>> held) : _held(std::move(held)) { }
        Guard(Guard&&) noexcept = default;
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { release(); }
        void release();

    private:
        std::shared_ptr<QPromise<void>> _held;
    };

    AsyncFifoLock();
    QCoro::Task<Guard> acquire();
    // True while some holder has not released yet.
    bool isHeld() const { return !_tail.isFinished(); }

private:
    QFuture<void> _tail;
};

} // namespace tessary::pod
