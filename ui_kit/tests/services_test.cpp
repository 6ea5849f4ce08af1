/*
 * Checks two services that look after asynchronous writes: one counts the writes still running and
 * lets a caller wait for them, the other queues failure texts until they are taken. QCoro tasks
 * start running when called, so a tracked write is already parked on its Gate when the test opens
 * it. Resumptions then need the event loop, which the tests turn with drain(), runUntil() or
 * QCoro::waitFor() before they look at the results.
 */
#include "ui_kit/services/solid_pending_writes.h"
#include "ui_kit/services/solid_write_failures.h"
#include "ui_kit/tests/gtest_qt.h"
#include "ui_kit/tests/task_outcome.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;
using tessary::ui::SolidPendingWrites;
using tessary::ui::SolidWriteFailures;

namespace {

// A write that finishes only when the test says so.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

QCoro::Task<int> writeAfter(Gate* gate, bool fail)
{
    // The signal isn't remembered: the gate has to open after this await has begun, or the write
    // would stay parked.
    co_await qCoro(gate, &Gate::opened);
    if (fail)
        throw std::runtime_error("write refused");
    co_return 7;
}

// Turns the event loop until done() holds or the limit is over. It doesn't tell which of the two
// happened, so the caller must check the condition again afterwards.
template <class T> void runUntil(T done, std::chrono::milliseconds limit = 5s)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Signal-driven resumptions are queued: let them run.
void drain()
{
    // Several passes, because one resumption can queue the next.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The tracked operation's own outcome: its value, or -1 when it raised.
QCoro::Task<int> outcome(QCoro::Task<int>& task)
{
    // Awaits the caller's task by reference, so that task must outlive this one. Exceptions other
    // than runtime_error pass through to the test.
    try {
        co_return co_await task;
    } catch (const std::runtime_error&) {
        co_return -1;
    }
}

} // namespace

TEST(SolidPendingWrites, SettlesAtOnceWithNothingPending)
{
    SolidPendingWrites writes;
    std::optional<bool> answer;
    QString error;
    auto task = keepOutcome(writes.settle(), answer, error);
    // No event loop has run since the call, so an answer here proves that settle finished without
    // suspending.
    EXPECT_EQ(answer, std::optional(true)) << "settle must not wait when nothing is pending";
}

TEST(SolidPendingWrites, SettlesWhenTrackedWritesEndEitherWay)
{
    for (bool fail : {false, true}) {
        SolidPendingWrites writes;
        Gate first, second;
        auto a = writes.track(writeAfter(&first, fail));
        auto b = writes.track(writeAfter(&second, false));
        EXPECT_EQ(writes.pending(), 2);

        std::optional<bool> answer;
        QString error;
        // The 10 s limit is longer than the 5 s of runUntil, so settle can't reach its own limit
        // while the test is watching.
        auto waiting = keepOutcome(writes.settle(10s), answer, error);
        first.open();
        drain();
        EXPECT_EQ(writes.pending(), 1);
        EXPECT_FALSE(answer.has_value()) << "one write is still running";
        QTimer::singleShot(50ms, &second, &Gate::open);
        runUntil([&] { return answer.has_value(); });
        EXPECT_EQ(answer, std::optional(true)) << "fail=" << fail;
        EXPECT_EQ(writes.pending(), 0);
        EXPECT_EQ(QCoro::waitFor(outcome(b)), 7);
        EXPECT_EQ(QCoro::waitFor(outcome(a)), fail ? -1 : 7) << "track hands back the operation's outcome";
    }
}

TEST(SolidPendingWrites, GivesUpAfterItsLimitWhenAWriteNeverEnds)
{
    SolidPendingWrites writes;
    Gate never;
    auto stuck = writes.track(writeAfter(&never, false));

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(QCoro::waitFor(writes.settle(200ms)));
    // Coarse timers may fire a little early, more so on a loaded machine; the fault to catch is
    // giving up at once.
    EXPECT_GE(clock.elapsed(), 100);
    // Giving up ends only the wait; the write itself stays counted.
    EXPECT_EQ(writes.pending(), 1);

    // The timed-out waiter is gone: a later settle still answers when the write ends.
    std::optional<bool> answer;
    QString error;
    auto waiting = keepOutcome(writes.settle(5s), answer, error);
    never.open();
    runUntil([&] { return answer.has_value(); });
    EXPECT_EQ(answer, std::optional(true));
}

TEST(SolidPendingWrites, TracksVoidOperations)
{
    SolidPendingWrites writes;
    Gate gate;
    // The gate is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while captures would die with the temporary lambda at the end of this statement.
    auto task = writes.track([](Gate* g) -> QCoro::Task<void> { co_await qCoro(g, &Gate::opened); }(&gate));
    EXPECT_EQ(writes.pending(), 1);
    gate.open();
    drain();
    EXPECT_EQ(writes.pending(), 0);
}

TEST(SolidWriteFailures, KeepsReportsInOrderUntilTaken)
{
    SolidWriteFailures failures;
    QSignalSpy changed(&failures, &SolidWriteFailures::latestChanged);
    EXPECT_TRUE(failures.latest().isNull());

    failures.report("first");
    failures.report("second");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(failures.latest(), "second");

    // take() hands out the oldest report first, while latest() showed the newest; with nothing
    // left both give a null string.
    EXPECT_EQ(failures.take(), "first");
    EXPECT_EQ(failures.take(), "second");
    EXPECT_TRUE(failures.latest().isNull());
    EXPECT_FALSE(failures.hasWaiting());
    EXPECT_TRUE(failures.take().isNull());
}

TEST(SolidWriteFailures, WatchReportsResultTextsAndErrors)
{
    struct Case {
        const char* name;
        std::optional<QString> result;
        bool throws;
        QString expected; // empty: nothing reported
    };
    const Case cases[] = {
        {"success", std::nullopt, false, {}},
        {"empty text", QString(""), false, {}},
        {"error text", QString("HTTP 500"), false, "Failed saving updated prices.\n\nHTTP 500"},
        {"raised", std::nullopt, true, "Failed saving updated prices.\n\nNotLoggedInException: no login"},
    };
    for (const auto& c : cases) {
        SolidWriteFailures failures;
        auto op = [](Case c) -> QCoro::Task<std::optional<QString>> {
            // Suspends once, so that watch() gets an operation that is still running and whose
            // exception comes later.
            co_await QCoro::sleepFor(1ms);
            if (c.throws)
                throw std::runtime_error("NotLoggedInException: no login");
            co_return c.result;
        }(c);
        QCoro::waitFor(failures.watch(std::move(op), "saving updated prices"));
        EXPECT_EQ(failures.take(), c.expected) << c.name;
        EXPECT_FALSE(failures.hasWaiting()) << c.name;
    }
}

#include "services_test.moc"
