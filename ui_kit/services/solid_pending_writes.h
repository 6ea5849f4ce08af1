#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <type_traits>
#include <vector>

namespace tessary::ui {

// Counts pod writes in flight so that closing the window can wait for them.
class SolidPendingWrites : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pending READ pending NOTIFY pendingChanged)

public:
    static constexpr std::chrono::milliseconds settleLimit{15000};

    SolidPendingWrites() = default;
    static SolidPendingWrites& instance();

    int pending() const { return _pending; }

    // Counts `operation` as pending until it finishes, whether it succeeds or throws.
    template <class T> QCoro::Task<T> track(QCoro::Task<T> operation)
    {
        begin();
        Finish finish{this};
        if constexpr (std::is_void_v<T>) {
            co_await std::move(operation);
        } else {
            co_return co_await std::move(operation);
        }
    }

    // True once nothing is pending; false when writes are still running after `limit` in all.
    QCoro::Task<bool> settle(std::chrono::milliseconds limit = settleLimit);

    // While held (nestable: a restore of the whole data folder runs), the app's saves wait in
    // writesAllowed before they start.
    void holdWrites();
    void releaseWrites();
    bool writesHeld() const { return _holds > 0; }
    QCoro::Task<void> writesAllowed();

Q_SIGNALS:
    void pendingChanged();
    void writesReleased();

private:
    class Waiter;
    struct Finish {
        SolidPendingWrites* writes;
        ~Finish() { writes->end(); }
    };

    void begin();
    void end();

    int _pending = 0;
    int _holds = 0;
    std::vector<std::shared_ptr<Waiter>> _waiters;
};

} // namespace tessary::ui
