/*
 * Tests the size rules as plain functions, then the service that stores a window's size once
 * resizing has been quiet for 300 ms. The fixture wires a store, the service and an unshown window
 * together, so a test resizes the window, runs the event loop past the quiet time and looks at
 * what was saved. Writes of the width key serve as the count of saves.
 */
#include "ui_kit/window/solid_window_size.h"

#include "platform/preferences_store.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using tessary::ui::SolidWindowSize;
using tessary::ui::WindowSizeRules;

namespace {

// Counts the writes of the window's width, to see how often a size was stored.
class CountingStore : public tessary::platform::PreferencesStore {
public:
    std::shared_ptr<tessary::platform::PreferencesStore> inner = tessary::platform::makeMemoryPreferencesStore();
    int widthWrites = 0;

    std::optional<QString> getString(const QString& k) const override { return inner->getString(k); }
    std::optional<bool> getBool(const QString& k) const override { return inner->getBool(k); }
    std::optional<double> getDouble(const QString& k) const override { return inner->getDouble(k); }
    std::optional<qint64> getInt(const QString& k) const override { return inner->getInt(k); }
    bool setString(const QString& k, const QString& v) override { return inner->setString(k, v); }
    bool setBool(const QString& k, bool v) override { return inner->setBool(k, v); }
    // The width is stored as a double, so this is the setter to watch. It counts before the inner
    // store answers, so a write that fails counts too.
    bool setDouble(const QString& k, double v) override
    {
        if (k == SolidWindowSize::widthKey)
            ++widthWrites;
        return inner->setDouble(k, v);
    }
    bool setInt(const QString& k, qint64 v) override { return inner->setInt(k, v); }
    bool remove(const QString& k) override { return inner->remove(k); }
};

// Runs the event loop instead of sleeping, since the service's quiet time can't run out unless
// events are handled.
void wait(std::chrono::milliseconds span)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

TEST(WindowSizeRules, SizeStaysBetweenTheMinimumAndTheScreen)
{
    struct Case {
        const char* name;
        std::optional<QSizeF> saved;
        QSize own, available, expected, minimum;
    };
    // Expected sizes follow from clamping. With a 1366 x 700 screen the minimum height of 800
    // drops to 700, so a window of 640 x 480 becomes 640 x 700. Saved fractions are rounded:
    // 1000.4 x 900.6 gives 1000 x 901. An empty available size is an invalid QSize and sets no
    // upper limit.
    const Case cases[] = {
        {"no saved size: the window's own", {}, {900, 850}, {1920, 1050}, {900, 850}, {500, 800}},
        {"own size below the minimum", {}, {300, 300}, {1920, 1050}, {500, 800}, {500, 800}},
        {"saved size wins", QSizeF(1000.4, 900.6), {640, 480}, {1920, 1050}, {1000, 901}, {500, 800}},
        {"saved size larger than the screen", QSizeF(3000, 2000), {640, 480}, {1920, 1050}, {1920, 1050}, {500, 800}},
        {"screen shorter than the minimum", {}, {640, 480}, {1366, 700}, {640, 700}, {500, 700}},
        {"screen narrower than the minimum", QSizeF(600, 900), {640, 480}, {480, 1000}, {480, 900}, {480, 800}},
        {"no screen known", QSizeF(600, 900), {640, 480}, {}, {600, 900}, {500, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowSizeRules::initialSize(c.saved, c.own, c.available), c.expected);
        EXPECT_EQ(WindowSizeRules::minimumFor(c.available), c.minimum);
    }
}

class SolidWindowSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sized before watch(), so 700 x 820 is the starting point and not a change made under
        // watch.
        window.resize(700, 820);
        service.watch(&window);
    }

    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
    // Must stay below the store it is built from. The window is declared last and so destroyed
    // first, while the service still exists.
    SolidWindowSize service{store, 300ms};
    QWindow window;
};

TEST_F(SolidWindowSizeTest, ManyResizesAreStoredOnceAfterTheLastQuietSpell)
{
    // The steps come 10 ms apart, well inside the 300 ms, so each one restarts the wait. The last
    // width is 700 + 10 * 7 = 770.
    for (int i = 0; i < 8; ++i) {
        window.resize(700 + 10 * i, 820);
        wait(10ms);
    }
    EXPECT_EQ(store->widthWrites, 0);
    EXPECT_TRUE(service.savePending());
    // Twice the quiet time, which leaves room for a slow machine.
    wait(600ms);
    EXPECT_EQ(store->widthWrites, 1);
    EXPECT_EQ(service.saved(), QSizeF(770, 820));
}

TEST_F(SolidWindowSizeTest, RememberingOffStoresNothingAndKeepsTheLastSetSize)
{
    ASSERT_TRUE(service.resize(QSize(900, 850)));
    service.setRemembering(false);
    window.resize(640, 810);
    wait(600ms);
    EXPECT_EQ(service.saved(), QSizeF(900, 850));
    EXPECT_FALSE(service.remembering());
}

TEST_F(SolidWindowSizeTest, ResizeNeedsBothSidesOfAtLeastAHundred)
{
    EXPECT_FALSE(service.resize(QSize(99, 900)));
    EXPECT_FALSE(service.resize(QSize(900, 99)));
    EXPECT_EQ(window.size(), QSize(700, 820));
    EXPECT_FALSE(service.hasSaved());
    // No wait before saved() is read: a size set through resize() must be stored at once. 100 x
    // 100 passes although it is below the 500 x 800 minimum of the rules.
    EXPECT_TRUE(service.resize(QSize(100, 100)));
    EXPECT_EQ(service.saved(), QSizeF(100, 100));
}

TEST_F(SolidWindowSizeTest, TooSmallSizesAreNotStored)
{
    window.resize(80, 820);
    wait(600ms);
    EXPECT_FALSE(service.hasSaved());
}

TEST_F(SolidWindowSizeTest, ForgetDropsTheSizeButNotTheChoice)
{
    // Switched off first because remembering starts on; a forget() that reset the choice would
    // show up in the last check.
    service.setRemembering(false);
    ASSERT_TRUE(service.resize(QSize(900, 850)));
    service.forget();
    EXPECT_FALSE(service.hasSaved());
    EXPECT_FALSE(service.remembering());
}

TEST_F(SolidWindowSizeTest, MaximisedWindowStoresTheSizeItReturnsTo)
{
    window.resize(720, 830);
    wait(600ms);
    ASSERT_EQ(service.saved(), QSizeF(720, 830));

    // The state is set before the resize, so the service can already tell that 1600 x 1000 belongs
    // to a maximised window.
    window.setWindowStates(Qt::WindowMaximized);
    window.resize(1600, 1000); // what the window manager does on maximise
    wait(600ms);
    EXPECT_EQ(service.saved(), QSizeF(720, 830));
}
