/*
 * Exercises the asynchronous building blocks on one real event loop: the first-come lock, the
 * sharing of one run between callers, and the conditional write that starts over after a conflict.
 * Each test starts its coroutines, then blocks in wait() until they are done and looks at the
 * recorded trace or counters. Short sleeps make the operations overlap, so a missing lock or a
 * second run would show up in the results.
 */
#include "platform/run_sync.h"
#include "platform/single_flight.h"
#include "pod/core/async_fifo_lock.h"
#include "pod/resources/change_if_unchanged.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QEventLoop>
#include <QStringList>

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace tessary::pod;
using namespace std::chrono_literals;

namespace {

// The one event loop the coroutines run on.
class EventLoopEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QCoreApplication keeps references to argc and argv, so they must live as long as the
        // application; hence the statics.
        static int argc = 1;
        static char name[] = "pod_format_tests";
        static char* argv[] = {name, nullptr};
        _app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { _app.reset(); }

private:
    std::unique_ptr<QCoreApplication> _app;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so it is not deleted here.
[[maybe_unused]] auto* const kEventLoop = ::testing::AddGlobalTestEnvironment(new EventLoopEnvironment);

// Lets a plain test body wait for a coroutine and get its value; an error in the task has to come
// out here too, as the five-conflicts test catches it.
template <typename T> T wait(QCoro::Task<T>&& task)
{
    return tessary::platform::runSync(std::move(task));
}

// The guard is a local, so the lock is released at the end of the coroutine and equally when it
// throws. The name is taken by value because the coroutine goes on after the caller's temporary is
// gone; lock and trace must outlive it.
QCoro::Task<void> lockedStep(
    AsyncFifoLock& lock, QStringList& trace, QString name, std::chrono::milliseconds work, bool fail = false)
{
    auto guard = co_await lock.acquire();
    trace.append(name + " start");
    co_await QCoro::sleepFor(work);
    trace.append(name + " end");
    if (fail)
        throw std::runtime_error("step failed");
}

QCoro::Task<void> swallow(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception&) {
    }
}

// Awaiting in turn does not serialise the work: QCoro tasks start when they are called, so these
// are already under way.
QCoro::Task<void> all(std::vector<QCoro::Task<void>> tasks)
{
    for (auto& task : tasks)
        co_await std::move(task);
}

} // namespace

TEST(AsyncFifoLock, RunsHoldersInArrivalOrderAndReleasesOnFailure)
{
    AsyncFifoLock lock;
    QStringList trace;
    std::vector<QCoro::Task<void>> tasks;
    // Each call runs up to its acquire() at once, so the order of these lines is the order in the
    // queue.
    tasks.push_back(lockedStep(lock, trace, "A", 30ms));
    tasks.push_back(swallow(lockedStep(lock, trace, "B", 5ms, true)));
    tasks.push_back(lockedStep(lock, trace, "C", 0ms));
    EXPECT_TRUE(lock.isHeld());
    wait(all(std::move(tasks)));
    // Later steps are shorter (30, 5 and 0 ms), so without the lock C and B would end before A. B
    // fails while holding the lock, and C must still get its turn.
    EXPECT_EQ(trace, (QStringList{"A start", "A end", "B start", "B end", "C start", "C end"}));
    EXPECT_FALSE(lock.isHeld());
}

TEST(SingleFlight, ConcurrentCallersShareOneRun)
{
    tessary::platform::SingleFlight<int> flight;
    int runs = 0;
    // The result tells the runs apart: 41 comes from the first, 42 from the second.
    const std::function<QCoro::Task<int>()> load = [&]() -> QCoro::Task<int> {
        ++runs;
        co_await QCoro::sleepFor(20ms);
        co_return 40 + runs;
    };
    std::vector<int> results;
    // A coroutine lambda reaches its captures through the lambda object, so `caller` must stay
    // alive until the tasks finish.
    auto caller = [&]() -> QCoro::Task<void> { results.push_back(co_await flight.run(load)); };
    std::vector<QCoro::Task<void>> tasks;
    tasks.push_back(caller());
    tasks.push_back(caller());
    tasks.push_back(caller());
    wait(all(std::move(tasks)));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(results, (std::vector<int>{41, 41, 41}));
    // The finished run must be cleared away, or the next call would get the old 41 again.
    EXPECT_FALSE(flight.isRunning());
    EXPECT_EQ(wait(flight.run(load)), 42) << "a later call starts a new run";
}

TEST(SingleFlight, EveryWaiterGetsTheError)
{
    tessary::platform::SingleFlight<int> flight;
    const std::function<QCoro::Task<int>()> load = []() -> QCoro::Task<int> {
        // The pause lets the second caller join before the run fails.
        co_await QCoro::sleepFor(10ms);
        throw std::runtime_error("read failed");
    };
    int failures = 0;
    auto caller = [&]() -> QCoro::Task<void> {
        try {
            co_await flight.run(load);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "read failed");
            ++failures;
        }
    };
    std::vector<QCoro::Task<void>> tasks;
    tasks.push_back(caller());
    tasks.push_back(caller());
    wait(all(std::move(tasks)));
    EXPECT_EQ(failures, 2);
}

namespace {

// A stored list with a version number as its entity tag; `interference` writes behind the
// writer's back before the next conditional write (another process).
struct StoredList {
    QStringList items;
    int version = 1;
    bool giveTagsOnWrite = true;
    int reads = 0;
    int writes = 0;
    int interference = 0;
    QList<int> notices;

    // The quotes belong to the tag, as in an HTTP ETag: version 1 gives "1" with its quotes.
    QString tag() const { return QStringLiteral("\"%1\"").arg(version); }

    std::function<QCoro::Task<TaggedDocument<QStringList>>()> reread()
    {
        return [this]() -> QCoro::Task<TaggedDocument<QStringList>> {
            ++reads;
            co_return TaggedDocument<QStringList>{tag(), items};
        };
    }

    std::function<QCoro::Task<ConditionalWriteOutcome>(const QStringList&, std::optional<QString>)> write()
    {
        return [this](const QStringList& next, std::optional<QString> ifMatch) -> QCoro::Task<ConditionalWriteOutcome> {
            ++writes;
            // The foreign change comes before the tag comparison, so a writer that holds the tag
            // just read still meets a conflict.
            if (interference > 0) {
                --interference;
                items.append(QStringLiteral("other-%1").arg(version));
                ++version;
            }
            // Without a tag the write is unconditional and replaces whatever is stored.
            if (ifMatch && *ifMatch != tag())
                co_return ConditionalWriteOutcome{true, std::nullopt};
            items = next;
            // The version rises before the tag is made, so the writer gets the tag of its own
            // copy.
            ++version;
            co_return ConditionalWriteOutcome{false, giveTagsOnWrite ? std::optional<QString>(tag()) : std::nullopt};
        };
    }

    std::function<void(int)> notice()
    {
        return [this](int attempt) { notices.append(attempt); };
    }
};

std::function<bool(QStringList&)> adding(const QString& item)
{
    return [item](QStringList& list) {
        list.append(item);
        return true;
    };
}

} // namespace

TEST(ChangeIfUnchanged, WritesOnceWhenTheKnownTagIsCurrent)
{
    StoredList stored;
    stored.items = {"a"};
    const auto result = wait(changeIfUnchanged<QStringList>(adding("b"),
        TaggedDocument<QStringList>{stored.tag(), {"a"}}, stored.reread(), stored.write(), stored.notice()));
    // The known copy has a tag, so it is trusted without a read, and the write proves it current.
    EXPECT_EQ(stored.reads, 0);
    EXPECT_EQ(stored.writes, 1);
    EXPECT_EQ(stored.items, (QStringList{"a", "b"}));
    EXPECT_EQ(result.document, stored.items);
    EXPECT_EQ(result.etag, stored.tag());
}

TEST(ChangeIfUnchanged, RedoesTheChangeOnTheLatestCopyAfterAConflict)
{
    StoredList stored;
    stored.items = {"a"};
    // Writes 1 and 2 each find a foreign item added just before them, conflict and are followed by
    // a read. Write 3 goes through, with "mine" added to a fresh copy each time and therefore
    // stored only once.
    stored.interference = 2;
    const auto result = wait(changeIfUnchanged<QStringList>(adding("mine"),
        TaggedDocument<QStringList>{stored.tag(), {"a"}}, stored.reread(), stored.write(), stored.notice()));
    EXPECT_EQ(stored.items, (QStringList{"a", "other-1", "other-2", "mine"})) << "nothing written elsewhere was lost";
    EXPECT_EQ(stored.notices, (QList<int>{1, 2}));
    EXPECT_EQ(stored.reads, 2);
    EXPECT_EQ(result.document, stored.items);
}

TEST(ChangeIfUnchanged, GivesUpAfterFiveConflicts)
{
    StoredList stored;
    // More interference than there are attempts, so every write conflicts.
    stored.interference = 100;
    try {
        wait(changeIfUnchanged<QStringList>(
            adding("mine"), std::nullopt, stored.reread(), stored.write(), stored.notice()));
        FAIL() << "no error after five conflicts";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The file kept changing while it was being updated; please try again.");
    }
    // The fifth conflict is still reported through the notice before the error is raised.
    EXPECT_EQ(stored.writes, 5);
    EXPECT_EQ(stored.notices, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(stored.items.contains("mine"));
}

TEST(ChangeIfUnchanged, UntaggedCopiesAreReadAgainAndNoChangeWritesNothing)
{
    StoredList stored;
    stored.giveTagsOnWrite = false;
    auto state = wait(
        changeIfUnchanged<QStringList>(adding("a"), std::nullopt, stored.reread(), stored.write(), stored.notice()));
    EXPECT_FALSE(state.etag.has_value());
    // The next change starts from a copy without a tag, so it reads first.
    state = wait(changeIfUnchanged<QStringList>(adding("b"), state, stored.reread(), stored.write(), stored.notice()));
    // One read for each change, since neither began with a tag.
    EXPECT_EQ(stored.reads, 2);
    EXPECT_EQ(stored.items, (QStringList{"a", "b"}));

    // Returning false means the change left the list as it was; the write is skipped and the known
    // tag stays valid.
    const std::function<bool(QStringList&)> nothing = [](QStringList&) { return false; };
    const TaggedDocument<QStringList> known{stored.tag(), stored.items};
    const auto same
        = wait(changeIfUnchanged<QStringList>(nothing, known, stored.reread(), stored.write(), stored.notice()));
    EXPECT_EQ(stored.writes, 2);
    EXPECT_EQ(same.etag, known.etag);
}
