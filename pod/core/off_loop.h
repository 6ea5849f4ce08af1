#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <utility>

namespace tessary::pod {

// Runs CPU-heavy work on the thread pool and awaits it on the event loop. The work's own exception
// is raised again here, with its type (a bare QFuture would wrap it in QUnhandledException).
template <typename Work> auto offLoop(Work work) -> QCoro::Task<decltype(work())>
{
    using Result = decltype(work());
    using Outcome = std::pair<std::optional<Result>, std::exception_ptr>;
    const QFuture<Outcome> running = QtConcurrent::run([work = std::move(work)]() -> Outcome {
        try {
            return {work(), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
    Outcome outcome = co_await running;
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    co_return std::move(*outcome.first);
}

} // namespace tessary::pod
