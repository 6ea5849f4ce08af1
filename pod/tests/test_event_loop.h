#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QStringList>

#include <exception>
#include <optional>
#include <type_traits>

// The Qt application of a pod test binary, made on first use with an in-memory secure store; from
// then on every log line is kept.
void ensureTestApp();
QStringList& capturedLog();

// Runs the event loop until the task ends and hands back its result; unlike QCoro::waitFor it
// passes the task's error on. A task runs up to its first wait when it is made, so call
// ensureTestApp() before making the first one.
template <typename T>
T wait(QCoro::Task<T>&& task)
{
    ensureTestApp();
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<void> running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
