#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tessary::auth::testing {

// The Qt application every test binary here needs for its event loop (created on first call).
void ensureApp();

// Drives a task to its end on the event loop and hands back its result (or rethrows).
template <class T>
T run(QCoro::Task<T>&& task)
{
    ensureApp();
    return QCoro::waitFor(std::move(task));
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
