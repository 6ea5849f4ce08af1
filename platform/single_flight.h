#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tessary::platform {

// One run of an operation at a time: callers that arrive while it runs wait for the same result
// (or the same error) instead of starting their own.
template <typename T> class SingleFlight {
public:
    bool isRunning() const { return _pending.has_value(); }

    QCoro::Task<T> run(std::function<QCoro::Task<T>()> operation)
    {
        if (_pending) {
            const QFuture<T> shared = *_pending;
            co_return co_await shared;
        }
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        const QFuture<T> result = promise->future();
        _pending = result;
        try {
            promise->addResult(co_await operation());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
        _pending.reset();
        co_return co_await result;
    }

    // Forgets a run in progress: its waiters still get its outcome, later callers start afresh.
    void forget() { _pending.reset(); }

private:
    std::optional<QFuture<T>> _pending;
};

} // namespace tessary::platform
