#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

// Runs a task and keeps its outcome where the test can look at it. The task and the places are
// coroutine parameters, so they live in the coroutine's own frame.
template <class T> QCoro::Task<void> keepOutcome(QCoro::Task<T> task, std::optional<T>& result, QString& error)
{
    try {
        result = co_await std::move(task);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
}

inline QCoro::Task<void> keepOutcome(QCoro::Task<void> task, bool& done, QString& error)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    done = true;
}
