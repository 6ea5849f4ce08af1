/*
 * Drives a window through close requests and checks when the close guard lets it shut: once the
 * registered resolvers agree, and once tracked writes settle or a time limit runs out. The tests
 * of the guard alone build their own over a local SolidPendingWrites; a loaded page registers with
 * the shared SolidWindowCloseGuard::instance(), so its tests use that one. FakeEditor supplies the
 * page's answers and counts its saves. Answers come from coroutines, so the tests wait for the
 * window to hide or for closeRefused instead of checking straight after close().
 */
#include "quick_fixture.h"

#include "ui_kit/guard/solid_window_close_guard.h"
#include "ui_kit/guard/unsaved_changes_mixin.h"
#include "ui_kit/services/solid_pending_writes.h"
#include "ui_kit/services/solid_write_failures.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QSignalSpy>

#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using namespace tessary::ui;

namespace {

// A latch worked by hand: whatever awaits opened stays suspended until the test calls open(), so
// the test decides how long a pretend write lasts.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// Waits for the signal itself, not for a stored state, so an open() that comes before the wait has
// begun is missed.
QCoro::Task<void> waitFor(Gate* gate)
{
    co_await qCoro(gate, &Gate::opened);
}

// An editing page's view-model as the guard sees it.
class FakeEditor : public QObject, public UnsavedChangesPage {
    Q_OBJECT
public:
    enum class Save { saved, refused, raises };
    bool changed = false;
    bool valid = true;
    Save outcome = Save::saved;
    // Counts attempts, not successes: it goes up before the outcome is known, so refused and
    // raising saves are included.
    int saves = 0;

    bool hasUnsavedChanges() const override { return changed; }
    bool isValid() const override { return valid; }
    QCoro::Task<bool> saveChanges() override
    {
        ++saves;
        // Suspends once, so the caller gets an unfinished task and the outcome, exceptions
        // included, reaches it only when it awaits.
        co_await QCoro::sleepFor(5ms);
        if (outcome == Save::raises)
            throw std::runtime_error("Exception: pod unreachable");
        co_return outcome == Save::saved;
    }
};

// The mixin is declared inside the page item and goes when the page is deleted. closes counts its
// requests to close the page, which is a different thing from closing the window.
const QByteArray kPage = R"(
import QtQuick
import Tessary.UiKit
Item {
    required property QtObject editor
    property int closes: 0
    UnsavedChangesMixin { objectName: "mixin"; page: editor; onCloseRequested: parent.closes++ }
}
)";

} // namespace

class CloseGuardTest : public QuickFixture { };

TEST_F(CloseGuardTest, AsksNewestFirstAndStopsAtTheFirstRefusal)
{
    SolidPendingWrites writes;
    SolidWindowCloseGuard guard(writes);
    guard.enable(window.get());
    QSignalSpy refused(&guard, &SolidWindowCloseGuard::closeRefused);

    std::vector<QString> asked;
    bool newestAllows = false;
    guard.registerResolver([&]() -> QCoro::Task<bool> {
        asked.push_back("older");
        co_return true;
    });
    const auto newest = guard.registerResolver([&]() -> QCoro::Task<bool> {
        asked.push_back("newest");
        // The delay leaves the answer open, so a guard that did not wait would ask the older
        // resolver too soon. The captures live in the lambda object and not in the coroutine, so
        // that object must still exist when newestAllows is read afterwards.
        co_await QCoro::sleepFor(10ms);
        co_return newestAllows;
    });

    window->close();
    ASSERT_TRUE(waitUntil([&] { return refused.count() == 1; }));
    EXPECT_EQ(asked, std::vector<QString>{"newest"}) << "the older page is not asked after a refusal";
    EXPECT_TRUE(window->isVisible());

    // A refusal must leave the guard ready for another try. With both resolvers agreeing, the
    // second walk goes through the whole list.
    asked.clear();
    newestAllows = true;
    window->close();
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(asked, (std::vector<QString>{"newest", "older"}));

    guard.unregisterResolver(newest);
    EXPECT_EQ(guard.resolverCount(), 1);
}

TEST_F(CloseGuardTest, WithoutPagesClosesOnceWritesSettle)
{
    // Declared before the guard so that it is destroyed after it: the guard has to see writes
    // tracked later on, as the one below is.
    SolidPendingWrites writes;
    SolidWindowCloseGuard guard(writes);
    guard.enable(window.get());

    Gate save;
    // QCoro starts a task as soon as it is called, so waitFor() is already listening to the gate
    // before track() gets the task.
    auto pending = writes.track(waitFor(&save));
    window->close();
    QTest::qWait(150);
    EXPECT_TRUE(window->isVisible()) << "a pod write is still running";
    save.open();
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
}

TEST_F(CloseGuardTest, ClosesAfterTheSettleLimitWhenAWriteNeverEnds)
{
    SolidPendingWrites writes;
    SolidWindowCloseGuard guard(writes, 200ms);
    guard.enable(window.get());

    Gate never;
    auto pending = writes.track(waitFor(&never));
    QElapsedTimer clock;
    clock.start();
    window->close();
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    // The bound is 50 ms below the 200 ms limit to allow for timer slack; a close that did not
    // wait would measure close to 0.
    EXPECT_GE(clock.elapsed(), 150) << "closed before the limit";
    never.open();
}

TEST_F(CloseGuardTest, PageRegistersWhileOpenAndUnregistersOnClose)
{
    auto& guard = SolidWindowCloseGuard::instance();
    // The shared guard may already hold resolvers, so the count is compared with this one and not
    // with zero.
    const int before = guard.resolverCount();
    FakeEditor editor;
    QQuickItem* page = load(kPage, {{"editor", QVariant::fromValue<QObject*>(&editor)}});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(guard.resolverCount(), before + 1);
    delete page;
    EXPECT_EQ(guard.resolverCount(), before);
}

// Closing the window with one editing page open, answering the unsaved-changes dialog.
TEST_F(CloseGuardTest, WindowCloseAsksAChangedPage)
{
    // The page's state and the answer given, then what must follow: whether the window closes, how
    // many saves were tried and which failure text is left.
    struct Case {
        const char* name;
        bool changed, valid;
        FakeEditor::Save outcome;
        const char* button; // null: no dialog expected; "outside": a click outside it
        bool closes;
        int saves;
        QString reported;
    };
    using S = FakeEditor::Save;
    // A refused and a raising save both keep the window open after one attempt; only the raising
    // one leaves a text. An invalid page gets no attempt at all, although Save was clicked.
    const Case cases[] = {
        {"untouched", false, true, S::saved, nullptr, true, 0, {}},
        {"keep editing", true, true, S::saved, "keepEditingButton", false, 0, {}},
        {"click outside", true, true, S::saved, "outside", false, 0, {}},
        {"discard", true, true, S::saved, "discardButton", true, 0, {}},
        {"save", true, true, S::saved, "saveButton", true, 1, {}},
        {"save refused", true, true, S::refused, "saveButton", false, 1, {}},
        {"save invalid", true, false, S::saved, "saveButton", false, 0, {}},
        {"save raises", true, true, S::raises, "saveButton", false, 1, "Failed saving.\n\nException: pod unreachable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have closed the window, so it is shown again first.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        auto& guard = SolidWindowCloseGuard::instance();
        guard.enable(window.get());
        QSignalSpy refused(&guard, &SolidWindowCloseGuard::closeRefused);
        FakeEditor editor;
        editor.changed = c.changed;
        editor.valid = c.valid;
        editor.outcome = c.outcome;
        // Declared after editor, so the page goes first and its mixin never outlives the object it
        // asks.
        std::unique_ptr<QQuickItem> page(load(kPage, {{"editor", QVariant::fromValue<QObject*>(&editor)}}));
        ASSERT_NE(page, nullptr);

        window->close();
        if (c.button) {
            QObject* dialog = openPopup("unsavedChangesDialog");
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->property("title").toString(), "Unsaved changes");
            if (QByteArray(c.button) == "outside")
                clickOutside();
            else
                click(dialog, c.button);
        }
        // Waits for either end, so a wrong outcome fails in the comparison below and not as a
        // timeout.
        ASSERT_TRUE(waitUntil([&] { return !window->isVisible() || refused.count() > 0; }));
        EXPECT_EQ(!window->isVisible(), c.closes);
        EXPECT_EQ(editor.saves, c.saves);
        EXPECT_EQ(SolidWriteFailures::instance().take(), c.reported);
        EXPECT_EQ(page->property("closes").toInt(), 0) << "a window close does not close the page itself";
        // Not asserted: it only lets the dialog go before its page is destroyed and the next case
        // opens another.
        waitUntil([&] { return openPopups() == 0; });
    }
}

TEST_F(CloseGuardTest, CancelAsksOnlyWhenThePageChanged)
{
    struct Case {
        const char* name;
        bool changed, valid;
        const char* button;
        int closes, saves;
    };
    const Case cases[] = {
        {"untouched", false, true, nullptr, 1, 0},
        {"keep editing", true, true, "keepEditingButton", 0, 0},
        {"discard", true, true, "discardButton", 1, 0},
        {"save", true, true, "saveButton", 1, 1},
        {"save invalid", true, false, "saveButton", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEditor editor;
        editor.changed = c.changed;
        editor.valid = c.valid;
        std::unique_ptr<QQuickItem> page(load(kPage, {{"editor", QVariant::fromValue<QObject*>(&editor)}}));
        ASSERT_NE(page, nullptr);
        auto* mixin = page->findChild<UnsavedChangesMixin*>("mixin");
        ASSERT_NE(mixin, nullptr);

        mixin->requestCancel();
        if (c.button) {
            QObject* dialog = openPopup("unsavedChangesDialog");
            ASSERT_NE(dialog, nullptr);
            click(dialog, c.button);
            waitUntil([&] { return openPopups() == 0; });
        } else {
            EXPECT_EQ(openPopup("unsavedChangesDialog", 300ms), nullptr) << "no question on an untouched page";
        }
        // A save takes 5 ms, so the request to close can come after the dialog has gone. The wait
        // also gives an unwanted request time to show up.
        QTest::qWait(50);
        EXPECT_EQ(page->property("closes").toInt(), c.closes);
        EXPECT_EQ(editor.saves, c.saves);
    }
}

#include "close_guard_test.moc"
