/*
 * Checks the one-program-per-session rule over real local sockets, with temporary folders standing
 * in for sessions. XDG_RUNTIME_DIR decides the socket's name when an instance is constructed, so
 * each test sets it first. Both ends share one thread, so the tests turn the event loop themselves
 * to let a raise arrive.
 */
#include "host/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tessary::host::SingleInstance;

class SingleInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv, so they must live as long as it
        // does.
        static int argc = 1;
        static char name[] = "single_instance_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    static void useSession(const QTemporaryDir& runtime) { qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8()); }

    static bool waitFor(const int& count, int expected)
    {
        QElapsedTimer clock;
        clock.start();
        // Stops at the expected count or after 3 seconds; a count that overshoots fails too.
        while (count < expected && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return count == expected;
    }
};

TEST_F(SingleInstanceTest, ASecondStartInTheSameSessionRaisesTheFirstOnly)
{
    QTemporaryDir session;
    QTemporaryDir otherSession;
    useSession(session);
    SingleInstance first;
    int raised = 0;
    ASSERT_TRUE(first.listen([&] { ++raised; }));
    EXPECT_TRUE(QFile::exists(QDir(session.path()).filePath("tessary.socket")));

    SingleInstance second;
    EXPECT_TRUE(second.signalRunning());
    EXPECT_TRUE(waitFor(raised, 1));

    useSession(otherSession);
    SingleInstance elsewhere;
    EXPECT_FALSE(elsewhere.signalRunning(300)) << "another desktop session runs its own program";
    // Gives a raise sent to the wrong session time to arrive before the count is checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(raised, 1);
}

TEST_F(SingleInstanceTest, ASocketLeftByAProgramThatEndedIsTakenOver)
{
    QTemporaryDir session;
    useSession(session);
    // A plain file under the socket's name accepts no connection, so listen() has to remove it
    // first.
    QFile stale(SingleInstance::defaultName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance later;
    EXPECT_FALSE(later.signalRunning(300));
    int raised = 0;
    ASSERT_TRUE(later.listen([&] { ++raised; }));
    EXPECT_TRUE(SingleInstance().signalRunning());
    EXPECT_TRUE(waitFor(raised, 1));
}

} // namespace
