/*
 * Loads a complete SolidScaffold with three pages into a real window and checks what a user would
 * see, press and hear named by a screen reader. Each test sizes the window, loads the shared QML
 * text, waits for the needed items and then acts on them by object name. Settings go in as QML
 * properties, and results come back as visible items, counters on the frame, signals or values in
 * the preferences store. The fixture registers a fresh store before the frame is loaded, so no
 * choice carries over between tests.
 */
#include "quick_fixture.h"

#include "platform/platform_services.h"
#include "platform/preferences_store.h"

#include "ui_kit/scaffold/solid_scaffold_model.h"

#include <QAccessible>
#include <QSignalSpy>

namespace {

// The two counters let a test read from C++ how often the refresh action and the status notice
// were triggered. Pages are numbered from 0 in menu order, so History is railEntry_2 and
// bottomEntry_2.
const QByteArray kFrame = R"(
import QtQuick
import Tessary.UiKit
SolidScaffold {
    id: frame
    menu: [
        SolidMenuItem { title: "Accounts"; icon: "account_balance"; tooltip: "**Accounts**"; child: pageA },
        SolidMenuItem { title: "Export/Import"; icon: "swap_horiz"; tooltip: "**Export/Import**"; child: pageB },
        SolidMenuItem { title: "History"; icon: "history"; tooltip: "**History**"; child: pageC }
    ]
    appBar: SolidAppBarConfig {
        title: "Tessary"
        actions: [SolidAppBarAction { icon: "refresh"; label: "Refresh from Pod"; onPressed: frame.refreshes++ }]
    }
    statusBar: SolidStatusBarConfig {
        securityKeyStatus: SolidSecurityKeyStatus { title: "Tessary Security Keys" }
    }
    property int refreshes: 0
    property int noticePresses: 0
    onStatusNoticePressed: noticePresses++
    Component { id: pageA; Item { objectName: "pageA" } }
    Component { id: pageB; Item { objectName: "pageB" } }
    Component { id: pageC; Item { objectName: "pageC" } }
}
)";

// A null item counts as not shown, so a negative check passes whether the item is hidden or was
// never created. The size is checked because an item can be visible and still be collapsed to
// nothing.
bool shown(QQuickItem* item)
{
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

} // namespace

class ScaffoldViewTest : public QuickFixture {
protected:
    void SetUp() override
    {
        QuickFixture::SetUp();
        store = tessary::platform::makeMemoryPreferencesStore();
        // Registered before a test loads its frame, which then reads and writes this store.
        tessary::platform::PlatformServices::provide<tessary::platform::PreferencesStore>(store);
    }

    // Searches afresh on each call. Choosing a page removes the previous one, so a pointer kept
    // from before could be stale.
    QQuickItem* item(const char* name) { return findItem(window->contentItem(), QString::fromLatin1(name)); }

    // A pointer that comes to rest on the control before pressing it, as a hand does.
    void press(const char* name)
    {
        QQuickItem* control = item(name);
        ASSERT_NE(control, nullptr) << name;
        const QPoint at = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
        QTest::mouseMove(window.get(), at);
        QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
        // Holds the button for a moment with events running, so the control can react to the press
        // before the release comes.
        QTest::qWait(30);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at);
    }

    std::shared_ptr<tessary::platform::PreferencesStore> store;
};

TEST_F(ScaffoldViewTest, WideAndNarrowFramesShowTheirOwnNavigation)
{
    window->resize(600, 800);
    // The window's content also owns the frame as its QObject parent. Deleting it here first is
    // fine, because a QObject takes itself off its parent's list when destroyed.
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    // Sets the frame's size directly, since the window system may grant the window a different
    // one, and a single pixel decides the layout here.
    frame->setSize(QSizeF(600, 800));
    ASSERT_TRUE(waitUntil([&] { return shown(item("navigationRail")) && shown(item("statusBar")); }));
    EXPECT_FALSE(shown(item("menuButton")));
    EXPECT_FALSE(shown(item("bottomBar")));

    // The window stays as it is; the frame's own width of 599 is what switches the navigation.
    frame->setSize(QSizeF(599, 800));
    ASSERT_TRUE(waitUntil([&] { return shown(item("bottomBar")); }));
    EXPECT_TRUE(shown(item("menuButton")));
    EXPECT_FALSE(shown(item("navigationRail")));
    EXPECT_FALSE(shown(item("statusBar")));
}

TEST_F(ScaffoldViewTest, ChoosingAPageShowsItAndRemembersIt)
{
    window->resize(1000, 800);
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(waitUntil([&] { return item("pageA") != nullptr; }));

    press("railEntry_2");
    ASSERT_TRUE(waitUntil([&] { return item("pageC") != nullptr; }));
    // The old page is gone from the visual tree, not merely hidden behind the new one.
    EXPECT_EQ(item("pageA"), nullptr);
    // Read from the store itself, so this covers the saving as well as the switch.
    EXPECT_EQ(store->getInt("veltrix_last_menu_index"), 2);

    press("action_0");
    EXPECT_EQ(frame->property("refreshes").toInt(), 1);
}

TEST_F(ScaffoldViewTest, IconButtonsAndEntriesCarryTheirNames)
{
    window->resize(1000, 800);
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    // The lookup finds hidden items too. At this width the menu button and the bottom entries are
    // not on show, yet their names are still checked.
    const struct {
        const char* object;
        const char* name;
    } expected[] = {
        {"action_0", "Refresh from Pod"},
        {"themeButton", "Theme"},
        {"menuButton", "Menu"},
        {"railEntry_0", "Accounts"},
        {"railEntry_1", "Export/Import"},
        {"bottomEntry_2", "History"},
        {"serverItem", "localhost"},
    };
    // Gives the server item a fixed address, from which its name becomes the bare host, localhost.
    frame->property("statusBar")
        .value<QObject*>()
        ->property("serverInfo")
        .value<QObject*>()
        ->setProperty("serverUrl", QStringLiteral("http://localhost:3000/"));
    for (const auto& e : expected) {
        SCOPED_TRACE(e.object);
        QQuickItem* control = item(e.object);
        ASSERT_NE(control, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), e.name);
    }
}

TEST_F(ScaffoldViewTest, TheAppsNoticeShowsInTheStatusBarWithItsNameAndAction)
{
    window->resize(1000, 800);
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown(item("statusBar")); }));
    EXPECT_FALSE(shown(item("statusNotice")));

    frame->setProperty("statusNotice", QStringLiteral("1 change not saved — Retry"));
    // The name is separate from the text on show, so a screen reader gets a full sentence instead
    // of the dash and the short wording.
    frame->setProperty("statusNoticeName", QStringLiteral("1 change not saved. Retry saving it"));
    ASSERT_TRUE(waitUntil([&] { return shown(item("statusNotice")); }));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item("statusNotice"));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "1 change not saved. Retry saving it");
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // Triggers the notice first as an assistive tool would and then with the mouse. Both must
    // raise the same signal, so the counter goes to 1 and then 2.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(frame->property("noticePresses").toInt(), 1);
    press("statusNotice");
    EXPECT_EQ(frame->property("noticePresses").toInt(), 2);

    // An empty text takes the notice away again.
    frame->setProperty("statusNotice", QString());
    EXPECT_TRUE(waitUntil([&] { return !shown(item("statusNotice")); }));
}

// The key status the app configures: no item while unknown, its words once known, and the key
// manager's report handed back through keyStatusChanged; the about box takes its icon and size
// from SolidAboutConfig.
TEST_F(ScaffoldViewTest, TheStatusAndAboutSettingsReachTheFrame)
{
    window->resize(1000, 800);
    std::unique_ptr<QQuickItem> frame(load(kFrame));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown(item("statusBar")); }));
    QObject* status = frame->property("statusBar").value<QObject*>()->property("securityKeyStatus").value<QObject*>();
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(shown(item("keyItem"))) << "unknown: no key item";
    status->setProperty("isKeySaved", true);
    ASSERT_TRUE(waitUntil([&] { return shown(item("keyItem")); }));
    EXPECT_EQ(item("keyItem")->property("text").toString(), "Security Key Cached Locally");
    status->setProperty("isKeySaved", false);
    // No wait is needed, as the item is already there and its text binding is updated within the
    // setProperty call.
    EXPECT_EQ(item("keyItem")->property("text").toString(), "Security Key Not Cached");

    // The status is held as a plain QObject, so the signal is named by its text signature and not
    // by a member pointer.
    QSignalSpy told(status, SIGNAL(keyStatusChanged(bool)));
    auto* model = frame->property("model").value<tessary::ui::SolidScaffoldModel*>();
    ASSERT_NE(model, nullptr);
    // Emitted by hand in place of the key manager, to test the path from the model's signal to the
    // one on the app's status object.
    Q_EMIT model->keyStatusReported(true);
    ASSERT_EQ(told.count(), 1);
    EXPECT_TRUE(told.at(0).at(0).toBool());

    QObject* about = frame->property("about").value<QObject*>();
    about->setProperty("applicationName", "Tessary");
    about->setProperty("icon", "account_balance");
    QMetaObject::invokeMethod(frame.get(), "openAbout");
    // Opening may take some time, so this waits until the dialog reports itself as opened.
    QObject* dialog = openPopup("aboutDialog");
    ASSERT_NE(dialog, nullptr);
    QQuickItem* icon = item("aboutIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->property("text").toString(), "account_balance") << "the bank-building icon";
    // The test sets no size, so 64 is the default of SolidAboutConfig arriving in the dialog.
    EXPECT_EQ(icon->property("size").toInt(), 64);
    EXPECT_EQ(dialog->property("title").toString(), "About Tessary");
}
