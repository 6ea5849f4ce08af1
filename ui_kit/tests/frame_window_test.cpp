// The frame on a real window under Xvfb (OpenGL): the layouts at the width limits, and the
// preference sections changing the title bar, the window size and, across a restart, the order.
#include "quick_fixture.h"

#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "ui_kit/preferences/solid_preferences_notifier.h"
#include "ui_kit/window/solid_window_size.h"

#include <QProcess>
#include <QQmlIncubationController>
#include <QTemporaryDir>

namespace {

using namespace tessary;

// A frame with one action of its own, which the tests find as action_0. Its handler counts up
// `refreshes`, so that a test can see from C++ that the action really ran and how often.
const QByteArray kFrame = R"(
import QtQuick
import Tessary.UiKit
SolidScaffold {
    id: frame
    menu: [
        SolidMenuItem { title: "Accounts"; icon: "account_balance"; tooltip: "**Accounts**"; child: page },
        SolidMenuItem { title: "Export/Import"; icon: "swap_horiz"; tooltip: "**Export/Import**"; child: page },
        SolidMenuItem { title: "History"; icon: "history"; tooltip: "**History**"; child: page }
    ]
    appBar: SolidAppBarConfig {
        title: "Tessary"
        actions: [SolidAppBarAction { icon: "refresh"; label: "Refresh from Pod"; onPressed: frame.refreshes++ }]
    }
    property int refreshes: 0
    Component { id: page; Item {} }
}
)";

// The frame as the program makes it: asynchronously, with its actions bound from outside.
const QByteArray kLoadedFrame = R"(
import QtQuick
import Tessary.UiKit
Item {
    property alias loaded: loader.active
    readonly property bool ready: loader.status === Loader.Ready
    property string refreshLabel: "Refresh from Pod"
    Loader {
        id: loader
        anchors.fill: parent
        asynchronous: true
        sourceComponent: SolidScaffold {
            menu: [SolidMenuItem { title: "Accounts"; icon: "account_balance"; tooltip: "**Accounts**"; child: page }]
            appBar: SolidAppBarConfig {
                title: "Tessary"
                actions: [SolidAppBarAction { icon: "refresh"; label: refreshLabel }]
            }
            Component { id: page; Item {} }
        }
    }
}
)";

// Creation in small slices, one per turn of the event loop, as on a busy start.
class SlicedIncubation : public QObject, public QQmlIncubationController {
public:
    // A timer of 0 ms fires on every turn of the event loop, and incubateFor(1) then builds for
    // about a millisecond. Other events are handled between the slices, while the frame is only
    // partly made.
    SlicedIncubation() { startTimer(0); }

protected:
    void timerEvent(QTimerEvent*) override { incubateFor(1); }
};

// Accepts null, so the result of a search by name can be passed straight in. isVisible() also
// takes hidden parents into account; an item without any area counts as not shown.
bool shown(QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

// The preferences file of this run; a restarted copy of this program is pointed at it.
QString configDir()
{
    // Being static, the directory lasts until the process ends, so the cases of one run share a
    // file and a child process can still read it. In a child the variable names the parent's
    // directory instead.
    static QTemporaryDir dir;
    return qEnvironmentVariableIsSet("TESSARY_FRAME_TEST_CONFIG") ? qEnvironmentVariable("TESSARY_FRAME_TEST_CONFIG")
                                                                  : dir.path();
}

// Runs the frame over an ini file in configDir() and finds controls by their object names. The
// search starts at the window's content item, which also reaches menus and dialogs once they are
// open.
class FrameWindow : public QuickFixture {
protected:
    void SetUp() override
    {
        // Comes before the base set-up and before prefs.initialize(), so that preferences read
        // from there on come from the file of this run.
        platform::PlatformServices::provide<platform::PreferencesStore>(
            platform::makeIniPreferencesStore(configDir() + "/tessary.ini"));
        QuickFixture::SetUp();
        ui::SolidWindowSize::instance().watch(window.get());
        // Each case starts from the first layout (the process-wide notifier outlives a case).
        ui::SolidPreferencesNotifier& prefs = ui::SolidPreferencesNotifier::instance();
        prefs.initialize();
        // The defaults are unknown until a frame has handed over its buttons, so the first case in
        // a process skips this. The restarted copy depends on that: a reset here would replace the
        // stored order it has come to check.
        if (!prefs.knownDefaults().isEmpty())
            prefs.setConfig({{}, ui::AppBarActions::restoredDefaults(prefs.knownDefaults()), std::nullopt});
    }

    QQuickItem* item(const char* name) { return findItem(window->contentItem(), QString::fromLatin1(name)); }

    void press(const char* name)
    {
        QQuickItem* control = item(name);
        // A failed assertion leaves only this helper, without a click; the calling test goes on
        // and fails at its next check.
        ASSERT_TRUE(shown(control)) << name;
        const QPoint at = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, at);
    }

    // The title-bar buttons, left to right.
    QStringList barOrder()
    {
        // The order is taken from where the buttons are drawn, not from the stored layout. Hidden
        // buttons are left out, so a size of 3 also says that nothing has moved to the overflow
        // menu.
        QList<QQuickItem*> buttons;
        for (const char* name : {"themeButton", "action_0", "aboutButton"})
            if (QQuickItem* b = item(name); shown(b))
                buttons << b;
        std::sort(buttons.begin(), buttons.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).x() < b->mapToScene({0, 0}).x();
        });
        QStringList names;
        for (QQuickItem* b : buttons)
            names << b->objectName();
        return names;
    }

    QObject* openPreferences()
    {
        press("profileButton");
        // ASSERT_TRUE returns without a value, so it cannot stand directly in a function that
        // returns a pointer; the lambda gives it a void function. A failure ends the lambda only,
        // and the press below then reports as well.
        [&] { ASSERT_TRUE(waitUntil([&] { return shown(item("profileMenuPreferences")); })); }();
        press("profileMenuPreferences");
        return openPopup("preferencesDialog");
    }

    void replaceText(const char* field, const QString& text)
    {
        press(field);
        // Relies on Ctrl+A selecting the whole text. In a field where it goes to the line start,
        // as in NoteField, Backspace would remove nothing and the new text would land before the
        // old.
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        typeText(text);
    }
};

TEST_F(FrameWindow, EachWidthLimitShowsItsLayout)
{
    window->resize(1000, 900);
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    // Pairs of widths on both sides of the limits: between 599 and 600 the bottom bar and the menu
    // button give way to the rail and the status bar, and between 799 and 800 the status bar drops
    // from 56 to 40 in height.
    const struct {
        qreal width;
        bool rail, statusBar, bottomBar, menuButton;
        qreal statusHeight;
    } cases[] = {{599, false, false, true, true, 0}, {600, true, true, false, false, 56},
        {799, true, true, false, false, 56}, {800, true, true, false, false, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Only the frame changes its width; the window stays at 1000.
        frame->setWidth(c.width);
        EXPECT_TRUE(waitUntil([&] {
            // The order of the conditions matters: the height is read last, and only where a
            // status bar is expected and has just been found shown, so the item cannot be null
            // there.
            return shown(item("navigationRail")) == c.rail && shown(item("statusBar")) == c.statusBar
                && shown(item("bottomBar")) == c.bottomBar && shown(item("menuButton")) == c.menuButton
                && (!c.statusBar || item("statusBar")->height() == c.statusHeight);
        })) << "rail "
            << shown(item("navigationRail")) << " status " << shown(item("statusBar")) << " bottom "
            << shown(item("bottomBar")) << " menu " << shown(item("menuButton"));
    }
}

TEST_F(FrameWindow, HidingAboutTakesItOffTheBarAtOnceAndSaveResizesTheWindow)
{
    window->resize(1000, 900);
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown(item("aboutButton")); }));
    QObject* dialog = openPreferences();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown(item("visibility_about")); }));
    press("visibility_about");
    replaceText("widthField", "1100");
    replaceText("heightField", "850");
    press("preferencesSaveButton");
    EXPECT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(waitUntil([&] { return !shown(item("aboutButton")); })) << "the bar follows the notifier";
    EXPECT_TRUE(waitUntil([&] { return window->size() == QSize(1100, 850); }))
        << window->width() << "x" << window->height();

    // A width below 100 keeps the dialog open with its message.
    dialog = openPreferences();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown(item("widthField")); }));
    // One below the limit. Save must refuse it, so the message appears at the field and the dialog
    // is still open.
    replaceText("widthField", "99");
    press("preferencesSaveButton");
    EXPECT_TRUE(waitUntil([&] { return item("widthField")->property("errorText").toString() == "At least 100"; }));
    EXPECT_TRUE(dialog->property("visible").toBool());
    press("preferencesDefaultButton");
    // Typed after Default, so that Save receives a width above the limit whatever Default has left
    // in the field.
    replaceText("widthField", "1000");
    press("preferencesSaveButton");
    EXPECT_TRUE(waitUntil([&] { return shown(item("aboutButton")); })) << "Default brings About back";
}

TEST_F(FrameWindow, ButtonsMarkedForOverflowSitInItsMenuOnNarrowWindows)
{
    window->resize(1000, 900);
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(waitUntil([&] { return barOrder().size() == 3; }));
    ui::SolidPreferencesNotifier& prefs = ui::SolidPreferencesNotifier::instance();
    // The buttons being drawn is not enough: the notifier must hold the three entries too, or the
    // layout edited below would be incomplete.
    ASSERT_TRUE(waitUntil([&] { return prefs.appBarActions().size() == 3; })) << "the frame hands its layout over";
    ui::SolidAppBarActionItems layout = prefs.appBarActions();
    // Marks action_0 alone and clears the mark on the others, so just one button may leave the
    // bar.
    for (auto& entry : layout)
        entry.showInOverflow = entry.id == "action_0";
    prefs.setAppBarActions(layout);
    ASSERT_TRUE(waitUntil([&] { return barOrder().size() == 3; })) << "wide: all in the bar";
    EXPECT_FALSE(shown(item("overflowButton")));

    // 560 is below the limit of 600. At the full width the same mark had no effect.
    frame->setWidth(560);
    ASSERT_TRUE(waitUntil([&] { return shown(item("overflowButton")) && !shown(item("action_0")); }))
        << "overflow " << shown(item("overflowButton")) << " action " << shown(item("action_0"));
    press("overflowButton");
    // Its entries sit still, to be clicked, only once the menu's opening transition has ended.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* entry = item("overflow_action_0");
        QObject* menu = entry ? entry->property("menu").value<QObject*>() : nullptr;
        return shown(entry) && menu && menu->property("opened").toBool();
    }));
    EXPECT_EQ(item("overflow_action_0")->property("text").toString(), "Refresh from Pod");
    press("overflow_action_0");
    // Exactly 1: the menu entry runs the same handler as the button in the bar, and runs it once
    // for one click.
    EXPECT_TRUE(waitUntil([&] { return frame->property("refreshes").toInt() == 1; }));
}

TEST_F(FrameWindow, ADragReorderSurvivesARestart)
{
    window->resize(1000, 900);
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(waitUntil([&] { return barOrder().size() == 3; }));
    EXPECT_EQ(barOrder(), (QStringList{"themeButton", "action_0", "aboutButton"}));
    QObject* dialog = openPreferences();
    ASSERT_NE(dialog, nullptr);
    QQuickItem* handle = nullptr;
    // The condition also stores the handle it finds, so `handle` is set once the wait has
    // succeeded.
    ASSERT_TRUE(
        waitUntil([&] { return shown(handle = item("dragHandle_about")) && shown(item("dragHandle_theme_toggle")); }));
    // Give the list its final place before dragging (the dialog grows in).
    QTest::qWait(200);
    const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QQuickItem* top = item("dragHandle_theme_toggle");
    // The target is 10 pixels above the middle of the top row's handle, so that the dragged row is
    // dropped in first place.
    const QPoint to = top->mapToScene(QPointF(top->width() / 2, top->height() / 2 - 10)).toPoint();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
    // Ten moves, 20 ms apart, make the press a drag instead of one jump. Each point is a tenth
    // further along the way, so the last one is exactly `to`.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window.get(), from + (to - from) * step / 10, 20);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to, 20);
    // Looks at the list behind the dialog before Save. If this fails, the drag went wrong; if only
    // the later check of the bar fails, the fault lies between Save and the title bar.
    ASSERT_TRUE(waitUntil([&] {
        const QVariantList items = findItem(window->contentItem(), "preferencesSections")
                                       ->property("model")
                                       .value<QObject*>()
                                       ->property("items")
                                       .toList();
        return !items.isEmpty() && items.first().toMap().value("id") == "about";
    })) << "the dragged row moved to the top";
    press("preferencesSaveButton");
    EXPECT_TRUE(waitUntil([&] {
        return barOrder() == QStringList{"aboutButton", "themeButton", "action_0"};
    })) << barOrder().join(",").toStdString();

    // A new process over the same preferences file draws the same order.
    QProcess restarted;
    // The child gets a copy of the whole environment, as it needs the same display settings to
    // open a window, plus the path of the preferences.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSARY_FRAME_TEST_CONFIG", configDir());
    restarted.setProcessEnvironment(env);
    restarted.setProcessChannelMode(QProcess::ForwardedChannels);
    // The program starts itself with a filter for a single test, and the second flag is needed
    // because gtest skips names that begin with DISABLED_. The name must match that test exactly:
    // gtest also exits with 0 when a filter selects nothing.
    restarted.start(QCoreApplication::applicationFilePath(),
        {"--gtest_filter=FrameWindow.DISABLED_RestartedFrameKeepsTheOrder", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(restarted.waitForFinished(60000));
    EXPECT_EQ(restarted.exitCode(), 0);
}

// A first start with no stored layout, then a logout and login (the frame made anew).
TEST_F(FrameWindow, AFreshInstallOrdersTheButtonsOfAnAsynchronouslyMadeFrame)
{
    // An empty directory of its own, so the child finds no layout stored by other cases. It is
    // removed when this test ends, after the child has finished.
    QTemporaryDir fresh;
    QProcess firstStart;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSARY_FRAME_TEST_CONFIG", fresh.path());
    firstStart.setProcessEnvironment(env);
    firstStart.setProcessChannelMode(QProcess::ForwardedChannels);
    firstStart.start(QCoreApplication::applicationFilePath(),
        {"--gtest_filter=FrameWindow.DISABLED_FirstStartMadeAsynchronously", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(firstStart.waitForFinished(60000));
    EXPECT_EQ(firstStart.exitCode(), 0);
}

// Run only by the test above, in a process of its own over an empty preferences file.
TEST_F(FrameWindow, DISABLED_FirstStartMadeAsynchronously)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet("TESSARY_FRAME_TEST_CONFIG"));
    // Declared before `root`, so the scene is destroyed while the controller still exists.
    SlicedIncubation incubation;
    engine->setIncubationController(&incubation);
    window->resize(1000, 900);
    std::unique_ptr<QQuickItem> root(load(kLoadedFrame));
    ASSERT_NE(root, nullptr);
    const QStringList expected{"themeButton", "action_0", "aboutButton"};
    // The second round runs on a frame made after the first was unloaded. By then the notifier
    // already holds a layout, and the new frame must neither reorder nor duplicate it.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "after logout and login");
        ASSERT_TRUE(waitUntil([&] { return root->property("ready").toBool() && barOrder().size() == 3; }));
        // Leaves time for a late change of the order, which a check made right after the third
        // button appears would miss.
        QTest::qWait(50);
        EXPECT_EQ(barOrder(), expected) << barOrder().join(",").toStdString();
        QStringList stored;
        for (const ui::SolidAppBarActionItem& i : ui::SolidPreferencesNotifier::instance().appBarActions())
            stored << i.id;
        // The notifier uses ids and the bar uses object names: theme_toggle belongs to themeButton
        // and about to aboutButton, while action_0 is the same in both.
        EXPECT_EQ(stored, (QStringList{"theme_toggle", "action_0", "about"}));
        root->setProperty("loaded", false);
        // Lets the event loop run so that the old frame is gone before the next one is started.
        QTest::qWait(50);
        root->setProperty("loaded", true);
    }
}

// Run only by the test above, in a process of its own.
TEST_F(FrameWindow, DISABLED_RestartedFrameKeepsTheOrder)
{
    ASSERT_TRUE(qEnvironmentVariableIsSet("TESSARY_FRAME_TEST_CONFIG"));
    window->resize(1000, 900);
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    // No preference is touched in this process, so an order with About first can only come from
    // the file; the default order starts with the theme button.
    EXPECT_TRUE(waitUntil([&] {
        return barOrder() == QStringList{"aboutButton", "themeButton", "action_0"};
    })) << barOrder().join(",").toStdString();
}

} // namespace
