#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace tessary::auth::testing {

// The Qt application every test binary here needs for its event loop (created on first call).
void ensureApp();

namespace detail {

// QCoro::waitFor never returns when the task throws: catch inside, rethrow outside.
template <class T> QCoro::Task<std::optional<T>> guarded(QCoro::Task<T> task, std::exception_ptr& error)
{
    try {
        T value = co_await std::move(task);
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<std::optional<bool>> guarded(QCoro::Task<void> task, std::exception_ptr& error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return std::optional<bool>(true);
}

} // namespace detail

// Drives a task to its end on the event loop and hands back its result (or rethrows).
template <class T> T run(QCoro::Task<T>&& task)
{
    ensureApp();
    std::exception_ptr error;
    auto result = QCoro::waitFor(detail::guarded(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Every message Qt logs while it exists, in order, as "category-free" text lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& text) const;
};

} // namespace tessary::auth::testing
