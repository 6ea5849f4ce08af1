/*
 * Checks the logic behind the scaffold without loading any QML: the model's layout and texts, the
 * app bar's button list, the preferences notifier and the settings types. Models are built on
 * fresh in-memory stores, given state through their setters and read back through their getters.
 * Some hand-overs between model and notifier need the event loop, which settle runs. The theme
 * notifier, the platform services and Qt's message handler are shared by the whole process, so
 * tests that swap a login or launcher service, or the handler, put the former one back at the end.
 */
#include "ui_kit/scaffold/solid_scaffold_model.h"

#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "ui_kit/login_services/theme_notifier.h"
#include "ui_kit/preferences/solid_preferences_notifier.h"
#include "ui_kit/scaffold/app_bar_actions.h"
#include "ui_kit/scaffold/scaffold_config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tessary::ui;
using tessary::platform::makeMemoryPreferencesStore;

namespace {

// The port, the path and the fragment all count: the server address keeps the port, the short
// server text drops it, and the profile link loses the "me" after the hash.
const QString kWebId = QStringLiteral("https://pod.example:8443/alice/profile/card#me");

// Stands in for the platform's colour scheme. The answer is set once and is never empty, so system
// mode gives the same result on any machine.
class FixedScheme : public ColorSchemeSource {
public:
    explicit FixedScheme(bool dark) : _dark(dark) { }
    std::optional<bool> prefersDark() const override { return _dark; }

private:
    bool _dark;
};

// The frame's default buttons: theme, one refresh action, about.
SolidAppBarActionItems frameDefaults()
{
    // Labels and icons are matched by position, so the first of each belongs to the button with
    // the id action_0.
    return AppBarActions::known(true, {QStringLiteral("Refresh from Pod")}, {QStringLiteral("refresh")});
}

QStringList ids(const SolidAppBarActionItems& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item.id;
    return out;
}

QList<int> orders(const SolidAppBarActionItems& items)
{
    QList<int> out;
    for (const auto& item : items)
        out << item.order;
    return out;
}

// Several passes, because an event handled in one pass can post another that is handled in the
// next.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(SolidScaffoldModel, LayoutFollowsTheWidth)
{
    struct Case {
        qreal width;
        std::optional<bool> bottomBarChoice;
        bool wide, oneRow, bottomBar, drawerPages;
        int statusHeight;
    };
    // The limits are tested on both sides. Width 600 is wide and 599 is not; 800 puts the status
    // bar in one row of height 40, while 799 still takes 56. An unset bottom bar choice counts as
    // true, and at 1280 a stored false changes nothing. The drawer lists the pages exactly in the
    // rows where the bottom bar is absent.
    const Case cases[] = {
        {600, {}, true, false, false, true, 56},
        {599, {}, false, false, true, false, 56},
        {599, false, false, false, false, true, 56},
        {599, true, false, false, true, false, 56},
        {800, {}, true, true, false, true, 40},
        {799, {}, true, false, false, true, 56},
        {1280, false, true, true, false, true, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto store = tessary::platform::makeMemoryPreferencesStore();
        // The choice is in the store before the model exists, so the result does not hang on when
        // the model reads it.
        if (c.bottomBarChoice)
            store->setBool(SolidScaffoldModel::bottomBarKey, *c.bottomBarChoice);
        SolidScaffoldModel model(store);
        model.setPageCount(3);
        model.setWidth(c.width);
        EXPECT_EQ(model.wide(), c.wide);
        EXPECT_EQ(model.statusBarOneRow(), c.oneRow);
        EXPECT_EQ(model.showBottomBar(), c.bottomBar);
        EXPECT_EQ(model.drawerListsPages(), c.drawerPages);
        EXPECT_EQ(model.statusBarHeight(), c.statusHeight);
    }
    // Without pages there is no bottom bar to show.
    SolidScaffoldModel empty(tessary::platform::makeMemoryPreferencesStore());
    empty.setWidth(400);
    EXPECT_FALSE(empty.showBottomBar());
}

TEST(SolidScaffoldModel, SelectedPageIsRememberedAndAStoredIndexOutOfRangeIgnored)
{
    struct Case {
        std::optional<qint64> stored;
        int selected;
    };
    // With three pages the valid indexes are 0 to 2. A stored 2 is therefore kept, while 3 and -1
    // fall back to the first page, as does an empty store.
    const Case cases[] = {{{}, 0}, {2, 2}, {3, 0}, {-1, 0}};
    for (const Case& c : cases) {
        // The -99 is just a label in the failure message for the case with nothing stored.
        SCOPED_TRACE(c.stored.value_or(-99));
        auto store = tessary::platform::makeMemoryPreferencesStore();
        if (c.stored)
            store->setInt(SolidScaffoldModel::lastIndexKey, *c.stored);
        SolidScaffoldModel model(store);
        // The range of a stored index can be judged only once the number of pages is known, so the
        // selection is read after this call.
        model.setPageCount(3);
        EXPECT_EQ(model.selectedIndex(), c.selected);
    }

    auto store = tessary::platform::makeMemoryPreferencesStore();
    SolidScaffoldModel first(store);
    first.setPageCount(3);
    first.selectPage(1);
    first.selectPage(7); // no such page: ignored
    EXPECT_EQ(first.selectedIndex(), 1);
    // A second model on the same store stands for the next start of the app. It finds page 1,
    // which shows that selectPage wrote the choice and that the rejected 7 did not overwrite it.
    SolidScaffoldModel next(store);
    next.setPageCount(3);
    EXPECT_EQ(next.selectedIndex(), 1);
}

TEST(SolidScaffoldModel, StatusTextsFollowTheLoginAndKeyState)
{
    SolidScaffoldModel model(tessary::platform::makeMemoryPreferencesStore());
    model.setDefaultServer(QStringLiteral("http://localhost:3000/"));
    // Not known and logged out are two states: before the first setWebId loggedIn is already
    // false, but loginKnown is false as well.
    EXPECT_FALSE(model.loginKnown());
    EXPECT_FALSE(model.loggedIn());

    // An empty WebID is an answer, namely logged out, so from here on the login state is known.
    model.setWebId(QString());
    EXPECT_TRUE(model.loginKnown());
    EXPECT_EQ(model.loginText(), "Not Logged In");
    // While logged out the default server is shown as it was given, and its short text is the bare
    // host without scheme, port or slash.
    EXPECT_EQ(model.serverUrl(), "http://localhost:3000/");
    EXPECT_EQ(model.serverText(), "localhost");
    EXPECT_EQ(model.menuIcon(), "menu");
    EXPECT_EQ(model.displayName(), "Not logged in");
    EXPECT_TRUE(model.loginTooltip().startsWith("**Login Status**\n\nYou are currently **not** logged in"));
    EXPECT_TRUE(model.loginTooltip().endsWith("users/Pods. Click here to log in."));
    EXPECT_EQ(model.loginTileTooltip(),
        "**Not Logged In**\n\nYou are not connected to a Solid Pod. Click to log in and access your data.");

    model.setWebId(kWebId);
    EXPECT_EQ(model.loginText(), "Logged In");
    // Once logged in, the server comes from the WebID and replaces the default. The address is
    // scheme, host and port; the short text is the host and the first part of the path, here
    // pod.example/alice.
    EXPECT_EQ(model.serverUrl(), "https://pod.example:8443");
    EXPECT_EQ(model.serverText(), "pod.example/alice");
    EXPECT_EQ(model.menuIcon(), "waves");
    // Without a profile name the first part of the WebID's path, alice, serves as the name.
    EXPECT_EQ(model.displayName(), "alice");
    // The profile's name comes first once there is one.
    model.setProfileName(QStringLiteral("  Alice Liddell "));
    EXPECT_EQ(model.displayName(), "Alice Liddell");
    // An empty name counts as none, so the name from the WebID returns.
    model.setProfileName(QString());
    EXPECT_EQ(model.displayName(), "alice");
    EXPECT_TRUE(model.loginTooltip().endsWith("Click here to log out from the\nSolid Server " + kWebId + "."));
    EXPECT_TRUE(model.serverTooltip().startsWith("**Pod**\n\nhttps://pod.example:8443 - this is your selected"));
    // A pod the app cannot reach takes the place of "Logged In" until it answers again.
    EXPECT_TRUE(model.loginHealthy());
    model.setPodProblem(QStringLiteral("Can't reach pod.example:8443"));
    EXPECT_EQ(model.loginText(), "Can't reach pod.example:8443");
    EXPECT_FALSE(model.loginHealthy());
    // An empty problem text clears the state, and the login text goes back to what the WebID
    // implies.
    model.setPodProblem(QString());
    EXPECT_EQ(model.loginText(), "Logged In");

    // No key state has been set yet, and the model words that the same as a key that is not saved.
    EXPECT_EQ(model.keyText(), "Security Key Not Cached");
    EXPECT_EQ(model.keyIcon(), "key_off");
    model.setKeySaved(true);
    EXPECT_EQ(model.keyText(), "Security Key Cached Locally");
    EXPECT_EQ(model.keyIcon(), "key");
    EXPECT_TRUE(model.keyTileTooltip().startsWith("**Security Key Cached**"));
    EXPECT_TRUE(model.keyTooltip().startsWith("**Security Key Manager**\n\nYour security key is essential"));
}

TEST(SolidScaffoldModel, ThemeButtonShowsWhatATapSelects)
{
    struct Case {
        const char* mode;
        bool platformDark;
        const char* icon;
        const char* tipStart;
        const char* menuText;
    };
    // Two rules are laid out here. The menu text names the opposite of the mode, or in system mode
    // the opposite of the platform's scheme. The icon matches the platform's scheme while a mode
    // is set by hand, and is its opposite in system mode: dark mode on a light platform gives
    // light_mode, system mode on a light platform gives dark_mode.
    const Case cases[] = {
        {"dark", false, "light_mode", "**Theme**\n\nCurrently **Dark Mode** is active.", "Switch to Light Mode"},
        {"dark", true, "dark_mode", "**Theme**\n\nCurrently **Dark Mode** is active.", "Switch to Light Mode"},
        {"light", false, "light_mode", "**Theme**\n\nCurrently **Light Mode** is active.", "Switch to Dark Mode"},
        {"light", true, "dark_mode", "**Theme**\n\nCurrently **Light Mode** is active.", "Switch to Dark Mode"},
        {"system", false, "dark_mode", "**Theme**\n\nCurrently **System Mode** is active.", "Switch to Dark Mode"},
        {"system", true, "light_mode", "**Theme**\n\nCurrently **System Mode** is active.", "Switch to Light Mode"},
    };
    tessary::platform::PlatformServices::provide<tessary::platform::PreferencesStore>(makeMemoryPreferencesStore());
    SolidThemeNotifier& theme = SolidThemeNotifier::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.platformDark ? " on dark" : " on light"));
        // The scheme and the mode are set before the model is built, so its first reading already
        // belongs to this case.
        theme.setColorSchemeSource(std::make_unique<FixedScheme>(c.platformDark));
        theme.setThemeMode(QString::fromLatin1(c.mode));
        SolidPreferencesNotifier prefs(makeMemoryPreferencesStore());
        SolidScaffoldModel model(makeMemoryPreferencesStore(), &prefs);
        // The frame reads the one theme notifier; nothing of its own can drift from it.
        EXPECT_EQ(model.themeMode(), QString::fromLatin1(c.mode));
        EXPECT_EQ(model.themeIcon(), c.icon);
        EXPECT_EQ(model.themeMenuText(), c.menuText);
        EXPECT_TRUE(model.themeTooltip().startsWith(QString::fromUtf8(c.tipStart)))
            << model.themeTooltip().toStdString();
    }
    // The notifier outlives this test, so the mode goes back to system for whatever runs next.
    theme.setThemeMode(QStringLiteral("system"));
}

TEST(AppBarActions, BootstrapAndMergeKeepTheUsersLayout)
{
    const SolidAppBarActionItems defaults = frameDefaults();
    // Nothing stored: the defaults by position, about far behind.
    const SolidAppBarActionItems fresh = AppBarActions::bootstrap({}, defaults);
    EXPECT_EQ(ids(fresh), (QStringList{"theme_toggle", "action_0", "about"}));
    EXPECT_EQ(orders(fresh), (QList<int>{0, 1, 999999}));

    // A stored list without "about": kept as it is, about appended one above the highest order.
    SolidAppBarActionItems stored = AppBarActions::fromJson(
        R"([{"id":"action_0","order":5,"showInOverflow":true},{"id":"theme_toggle","order":7,"isVisible":false},)"
        R"({"id":"gone_button","order":50}])",
        defaults);
    ASSERT_EQ(ids(stored), (QStringList{"action_0", "theme_toggle"})) << "an unknown id is dropped";
    EXPECT_EQ(stored[0].label, "Refresh from Pod") << "a missing label takes the known one";
    EXPECT_EQ(stored[0].icon, "refresh");
    EXPECT_TRUE(stored[0].showInOverflow);
    EXPECT_TRUE(stored[0].isVisible) << "a missing isVisible is true";
    EXPECT_FALSE(stored[1].isVisible);
    EXPECT_FALSE(stored[1].showInOverflow) << "a missing showInOverflow is false";
    const SolidAppBarActionItems grown = AppBarActions::bootstrap(stored, defaults);
    EXPECT_EQ(ids(grown), (QStringList{"action_0", "theme_toggle", "about"}));
    // The highest order left is 7, so about gets 8. The dropped gone_button had 50 and no longer
    // counts, or about would have received 51.
    EXPECT_EQ(orders(grown), (QList<int>{5, 7, 8}));
    // Running bootstrap again must change nothing, otherwise the layout would shift each time it
    // is applied.
    EXPECT_EQ(AppBarActions::bootstrap(grown, defaults), grown) << "a complete list is left alone";

    // Held-back text merged into the defaults: each takes its stored choices, sorted by order.
    const SolidAppBarActionItems merged = AppBarActions::mergeStored(
        AppBarActions::parseUnchecked(R"([{"id":"about","order":-1},{"id":"action_0","order":3,"isVisible":false}])"),
        fresh);
    // The stored orders are -1 for about and 3 for action_0. theme_toggle has no stored entry and
    // keeps its 0 from the defaults, which gives -1, 0, 3.
    EXPECT_EQ(ids(merged), (QStringList{"about", "theme_toggle", "action_0"}));
    EXPECT_FALSE(merged[2].isVisible);

    // A round trip through the stored text keeps every choice.
    EXPECT_EQ(AppBarActions::fromJson(AppBarActions::toJson(grown), defaults), grown);
    EXPECT_TRUE(AppBarActions::fromJson("not json", defaults).isEmpty());
    // This is valid JSON but an object and not an array, and it yields an empty list just as
    // broken text does.
    EXPECT_TRUE(AppBarActions::fromJson(R"({"id":"about"})", defaults).isEmpty());
}

TEST(AppBarActions, DefaultOrders)
{
    // An action's order is 100 plus the number in its id, so action_12 gives 112. With the number
    // missing or unreadable it counts as 0, and an id of no known kind gets 200, between the
    // actions and about.
    const struct {
        const char* id;
        int order;
    } cases[] = {{"theme_toggle", 0}, {"action_0", 100}, {"action_12", 112}, {"action_", 100}, {"action_x", 100},
        {"about", 900}, {"other", 200}};
    for (const auto& c : cases)
        EXPECT_EQ(AppBarActions::defaultOrder(QString::fromLatin1(c.id)), c.order) << c.id;

    SolidAppBarActionItems shuffled = frameDefaults();
    // Reversed, the list starts with about, which is then hidden, followed by action_0, which is
    // sent to the overflow menu. The reset has to undo the sequence and both flags.
    std::reverse(shuffled.begin(), shuffled.end());
    shuffled[0].isVisible = false;
    shuffled[1].showInOverflow = true;
    const SolidAppBarActionItems reset = AppBarActions::restoredDefaults(shuffled);
    EXPECT_EQ(ids(reset), (QStringList{"theme_toggle", "action_0", "about"}));
    // The orders come out as plain positions 0, 1, 2; the values 0, 100 and 900 from the table
    // above agree with the sequence but are not what is written.
    EXPECT_EQ(orders(reset), (QList<int>{0, 1, 2}));
    for (const auto& item : reset)
        EXPECT_TRUE(item.isVisible && !item.showInOverflow) << item.id.toStdString();
}

// The notifier holds back a layout read before the frame named its buttons, and merges it once
// the frame hands over its first list.
TEST(SolidPreferencesNotifier, HeldBackLayoutMergesWhenTheDefaultsArrive)
{
    auto store = makeMemoryPreferencesStore();
    // The text hides about and moves it to the front, and it also names x, a button the frame does
    // not have. No button is known yet when it is read, so nothing can be matched to it.
    store->setString("veltrix_appbar_actions", R"([{"id":"about","order":-5,"isVisible":false},{"id":"x","order":1}])");
    SolidPreferencesNotifier prefs(store);
    prefs.initialize();
    EXPECT_TRUE(prefs.holdsStoredText());
    // The list stays empty while the text is held, so a reader cannot mistake the unmerged layout
    // for the final one.
    EXPECT_TRUE(prefs.appBarActions().isEmpty());
    EXPECT_TRUE(prefs.menuInBottomBarForScaffold()) << "absent reads as true";

    SolidScaffoldModel model(store, &prefs);
    model.setActionLabels({"Refresh from Pod"});
    model.setActionIcons({"refresh"});
    // The button list reaches the notifier through the event loop, so the merge can be checked
    // only after this.
    settle();
    EXPECT_FALSE(prefs.holdsStoredText());
    EXPECT_EQ(ids(prefs.knownDefaults()), (QStringList{"theme_toggle", "action_0", "about"}));
    // about comes first with its stored -5, before theme_toggle at 0 and action_0 at 1, and x is
    // gone.
    EXPECT_EQ(ids(prefs.appBarActions()), (QStringList{"about", "theme_toggle", "action_0"}));
    EXPECT_FALSE(prefs.appBarActions().first().isVisible);
    // The frame draws what the user chose: about hidden.
    model.setWidth(1000);
    settle();
    QStringList shown;
    for (const QVariant& b : model.barButtons())
        shown << b.toMap().value("id").toString();
    EXPECT_EQ(shown, (QStringList{"theme_toggle", "action_0"}));
    // Read back from the store and not from the notifier, to show that the merged layout was also
    // saved.
    const auto stored
        = AppBarActions::fromJson(store->getString("veltrix_appbar_actions").value_or(""), frameDefaults());
    EXPECT_EQ(ids(stored), (QStringList{"about", "theme_toggle", "action_0"}));

    prefs.setMenuInBottomBar(false);
    EXPECT_EQ(store->getBool("veltrix_menu_in_bottom_bar"), false);
    // No value means no choice: the key is removed from the store, and an absent key reads as true
    // again.
    prefs.setMenuInBottomBar(std::nullopt);
    EXPECT_FALSE(store->getBool("veltrix_menu_in_bottom_bar").has_value());
}

TEST(SolidScaffoldModel, NarrowWindowsMoveOverflowButtonsIntoTheMenu)
{
    tessary::platform::PlatformServices::provide<tessary::platform::PreferencesStore>(makeMemoryPreferencesStore());
    auto store = makeMemoryPreferencesStore();
    SolidPreferencesNotifier prefs(store);
    SolidScaffoldModel model(store, &prefs);
    model.setActionLabels({"Refresh from Pod"});
    settle();
    SolidAppBarActionItems layout = prefs.appBarActions();
    // Everything except the theme button is marked for the overflow menu, so the two widths below
    // must give different bars.
    for (auto& item : layout)
        item.showInOverflow = item.id != "theme_toggle";
    prefs.setAppBarActions(layout);
    settle();
    const auto listIds = [](const QVariantList& list) {
        QStringList out;
        for (const QVariant& v : list)
            out << v.toMap().value("id").toString();
        return out;
    };
    // At 600 the marks have no effect and all three buttons stay in the bar; one pixel less moves
    // the two marked ones into the menu.
    model.setWidth(600);
    EXPECT_EQ(listIds(model.barButtons()), (QStringList{"theme_toggle", "action_0", "about"}));
    EXPECT_TRUE(model.overflowItems().isEmpty()) << "no overflow menu on wide windows";
    model.setWidth(599);
    EXPECT_EQ(listIds(model.barButtons()), (QStringList{"theme_toggle"}));
    const QVariantList menu = model.overflowItems();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0].toMap().value("text").toString(), "Refresh from Pod");
    // The test sets labels but no icons, so this icon is the one the model supplies for the action
    // by itself.
    EXPECT_EQ(menu[0].toMap().value("icon").toString(), "refresh");
    EXPECT_EQ(menu[1].toMap().value("text").toString(), "About");
}

TEST(SolidScaffoldModel, ProfileMenuAndVersionTexts)
{
    SolidPreferencesNotifier prefs(makeMemoryPreferencesStore());
    SolidScaffoldModel model(makeMemoryPreferencesStore(), &prefs);
    EXPECT_TRUE(model.accountEntriesShown()) << "shown while the login state is not known";
    EXPECT_FALSE(model.backupAvailable());
    // An empty WebID settles the state as logged out, and from then on the account entries are
    // hidden.
    model.setWebId(QString());
    EXPECT_FALSE(model.accountEntriesShown());
    model.setWebId(kWebId);
    EXPECT_TRUE(model.accountEntriesShown());
    EXPECT_EQ(model.profileTooltip(),
        "**Profile**\n\nClick to manage your profile, the Pod user interface related "
        "settings and activities, and the Pod session.");
    model.setProfileName("Alice");
    EXPECT_TRUE(model.profileTooltip().startsWith("**Profile**\n\nSigned in as Alice. Click to manage"));
}

TEST(SolidScaffoldModel, TipsLoseTheirIndentSoMarkdownDoesNotTurnThemIntoCode)
{
    EXPECT_EQ(SolidScaffoldModel::tipForDisplay("\n    **Title**\n\n    first line\n      second\n\n    "),
        "**Title**\n\nfirst line\nsecond");
}

namespace {

// A keyring that cannot be read, as a locked one.
class LockedStore : public tessary::platform::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        throw tessary::platform::SecureStoreError(
            ("secure store read of " + key + " failed (4, KeyringLocked)").toStdString());
        // Never reached, but the co_return makes this function a coroutine. The exception is
        // therefore kept in the task and thrown where the task is awaited, not at the call.
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<bool> contains(QString) override { co_return false; }
    QCoro::Task<void> remove(QString) override { co_return; }
    // A namespaced view is locked too, so a reader that goes through one fails in the same way.
    std::shared_ptr<SecureStore> inNamespace(const QString&) override { return std::make_shared<LockedStore>(); }
};

// Qt's message handler is a plain function pointer that can carry no state, so the lines are kept
// in a static list that tests clear before use.
QStringList& warnings()
{
    static QStringList lines;
    return lines;
}

// While this handler is installed, messages of other kinds are dropped and the warnings are
// collected but not printed.
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings() << text;
}

// Waits up to three seconds, handling events between looks, because the reads are asynchronous and
// the warning may come after the call has returned. The match is on the start of the line, so the
// error's details may differ.
bool warned(const QString& start)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        for (const QString& line : warnings())
            if (line.startsWith(start))
                return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return false;
}

} // namespace

// Each place that reads the login state says which it was when the keyring cannot be read, and
// the frame reads the failure as logged out.
TEST(SolidScaffoldModel, FailedLoginReadsAreLoggedInTheWordsOfTheirPlace)
{
    using tessary::platform::PlatformServices;
    using tessary::platform::SecureStore;
    // Null when no store was registered, which at the end means removing ours instead of putting
    // one back.
    const std::shared_ptr<SecureStore> kept
        = PlatformServices::has<SecureStore>() ? PlatformServices::get<SecureStore>() : nullptr;
    // The locked store is in place before the model is built, so no read can reach a real keyring.
    PlatformServices::provide<SecureStore>(std::make_shared<LockedStore>());
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    SolidScaffoldModel model(makeMemoryPreferencesStore());
    const struct {
        const char* line;
        std::function<void()> read;
    } places[] = {
        {"Error loading current webId: ", [&] { model.loadWebId(); }},
        {"Error checking login status in overflow menu: ", [&] { model.recheckLoginFromOverflow(0); }},
        {"ProfileMenuChip: login status check failed: ", [&] { model.recheckLoginFromProfileMenu(0); }},
    };
    for (const auto& place : places) {
        // Cleared for each place, so that a line left by the one before cannot satisfy this check.
        warnings().clear();
        // Logged in first, so that loggedIn being false afterwards is the work of the failed read.
        model.setWebId(kWebId);
        place.read();
        // The second part is how the LockedStore's message begins, which shows that the cause is
        // passed on behind the words of the place.
        EXPECT_TRUE(warned(QString::fromLatin1(place.line) + "secure store read of")) << place.line;
        EXPECT_FALSE(model.loggedIn()) << place.line;
        EXPECT_TRUE(model.loginKnown());
    }
    // The checks above are all EXPECT, so a failed one still gets here. An ASSERT would return
    // early and leave the handler and the locked store in place for later tests.
    qInstallMessageHandler(previous);
    if (kept)
        PlatformServices::provide<SecureStore>(kept);
    else
        PlatformServices::remove<SecureStore>();
}

TEST(SolidScaffoldModel, TheProfileCardOpensInTheBrowserOrSaysWhyNot)
{
    using tessary::platform::PlatformServices;
    using tessary::platform::UrlLauncher;
    // Records the addresses it is given and answers with works, so one object serves both the
    // success and the failure case.
    struct Launcher : UrlLauncher {
        bool works = true;
        QList<QUrl> opened;
        bool openUrl(const QUrl& url) override
        {
            opened << url;
            return works;
        }
    };
    const std::shared_ptr<UrlLauncher> kept
        = PlatformServices::has<UrlLauncher>() ? PlatformServices::get<UrlLauncher>() : nullptr;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    SolidScaffoldModel model(makeMemoryPreferencesStore());
    model.setWebId(kWebId);

    warnings().clear();
    PlatformServices::remove<UrlLauncher>();
    model.openProfileCard();
    // Compared at once, without waiting: openProfileCard logs before it returns.
    EXPECT_EQ(warnings(), QStringList{"Error launching profile URL: no URL launcher registered"});

    auto launcher = std::make_shared<Launcher>();
    PlatformServices::provide<UrlLauncher>(launcher);
    warnings().clear();
    model.openProfileCard();
    // The "me" of the WebID is cut off but the hash stays, so card#me is opened as card#.
    EXPECT_EQ(launcher->opened, QList<QUrl>{QUrl("https://pod.example:8443/alice/profile/card#")});
    EXPECT_TRUE(warnings().isEmpty());
    // The warnings were just seen to be empty, so the single line expected below comes from this
    // refused launch.
    launcher->works = false;
    model.openProfileCard();
    EXPECT_EQ(warnings(), QStringList{"Cannot launch URL: https://pod.example:8443/alice/profile/card#"});

    qInstallMessageHandler(previous);
    if (kept)
        PlatformServices::provide<UrlLauncher>(kept);
    else
        PlatformServices::remove<UrlLauncher>();
}

// The settings types' defaults and rules: the server of a WebID, the key status's three states,
// the tabs made of the pages.
TEST(ScaffoldSettings, DefaultsAndRules)
{
    const auto fromWebId = SolidServerInfo::fromWebId(kWebId);
    EXPECT_EQ(fromWebId->serverUrl(), "https://pod.example:8443");
    EXPECT_EQ(fromWebId->shownText(), "pod.example/alice");
    EXPECT_EQ(SolidServerInfo::textFor("http://localhost:3000/", ""), "localhost");
    // A given text wins; without one the text is made from the address, as in the line above.
    EXPECT_EQ(SolidServerInfo::textFor("http://localhost:3000/", "My pod"), "My pod");

    SolidSecurityKeyStatus status;
    QSignalSpy changed(&status, &SolidSecurityKeyStatus::changed);
    EXPECT_FALSE(status.known());
    // An invalid QVariant stands for unknown, which is already the state, so no signal is sent.
    status.setKeySaved(QVariant());
    EXPECT_EQ(changed.count(), 0) << "still unknown";
    status.setKeySaved(false);
    EXPECT_TRUE(status.known());
    EXPECT_FALSE(status.saved());
    status.setKeySaved(true);
    EXPECT_TRUE(status.saved());
    // One signal for unknown to false and one for false to true. The first shows that unknown and
    // not saved are different states, though saved is false in both.
    EXPECT_EQ(changed.count(), 2);

    SolidMenuItem accounts;
    accounts.setProperty("title", "Accounts");
    accounts.setProperty("icon", "account_balance");
    accounts.setProperty("tooltip", "**Accounts**");
    // A plain QObject in the menu list is skipped without an error, so two entries give one tab.
    QObject stranger;
    const QVariantList tabs = SolidNavTab::fromMenu({&accounts, &stranger});
    ASSERT_EQ(tabs.size(), 1) << "only pages become tabs";
    const auto tab = tabs.at(0).value<SolidNavTab>();
    EXPECT_EQ(tab.title, "Accounts");
    EXPECT_EQ(tab.icon, "account_balance");
    EXPECT_EQ(tab.tooltip, "**Accounts**");

    EXPECT_EQ(SolidAboutConfig().property("iconSize").toInt(), 64);
    // These are the values an app gets when it sets nothing itself.
    EXPECT_TRUE(SolidVersionConfig().property("shown").toBool());
    EXPECT_TRUE(SolidThemeToggleConfig().property("enabled").toBool());
    SolidAppBarConfig bar;
    ASSERT_NE(bar.version(), nullptr);
    EXPECT_TRUE(bar.actionList().isEmpty());
}
