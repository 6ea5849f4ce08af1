#include "ui_kit/scaffold/solid_scaffold_model.h"

#include "platform/preferences_store.h"

#include <gtest/gtest.h>

using tessary::ui::SolidScaffoldModel;

namespace {

const QString kWebId = QStringLiteral("https://pod.example:8443/alice/profile/card#me");

} // namespace

TEST(SolidScaffoldModel, LayoutFollowsTheWidth)
{
    struct Case {
        qreal width;
        std::optional<bool> bottomBarChoice;
        bool wide, oneRow, bottomBar, drawerPages;
        int statusHeight;
    };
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
    const Case cases[] = {{{}, 0}, {2, 2}, {3, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(-99));
        auto store = tessary::platform::makeMemoryPreferencesStore();
        if (c.stored)
            store->setInt(SolidScaffoldModel::lastIndexKey, *c.stored);
        SolidScaffoldModel model(store);
        model.setPageCount(3);
        EXPECT_EQ(model.selectedIndex(), c.selected);
    }

    auto store = tessary::platform::makeMemoryPreferencesStore();
    SolidScaffoldModel first(store);
    first.setPageCount(3);
    first.selectPage(1);
    first.selectPage(7); // no such page: ignored
    EXPECT_EQ(first.selectedIndex(), 1);
    SolidScaffoldModel next(store);
    next.setPageCount(3);
    EXPECT_EQ(next.selectedIndex(), 1);
}

TEST(SolidScaffoldModel, StatusTextsFollowTheLoginAndKeyState)
{
    SolidScaffoldModel model(tessary::platform::makeMemoryPreferencesStore());
    model.setDefaultServer(QStringLiteral("http://localhost:3000/"));
    EXPECT_FALSE(model.loginKnown());
    EXPECT_FALSE(model.loggedIn());

    model.setWebId(QString());
    EXPECT_TRUE(model.loginKnown());
    EXPECT_EQ(model.loginText(), "Not Logged In");
    EXPECT_EQ(model.serverUrl(), "http://localhost:3000/");
    EXPECT_EQ(model.serverText(), "localhost");
    EXPECT_EQ(model.menuIcon(), "menu");
    EXPECT_EQ(model.displayName(), "Not logged in");
    EXPECT_TRUE(model.loginTooltip().startsWith("**Login Status**\n\nYou are currently **not** logged in"));
    EXPECT_TRUE(model.loginTooltip().endsWith("users/Pods. Tap here to log in."));
    EXPECT_EQ(model.loginTileTooltip(),
              "**Not Logged In**\n\nYou are not connected to a Solid Pod. Tap to log in and access your data.");

    model.setWebId(kWebId);
    EXPECT_EQ(model.loginText(), "Logged In");
    EXPECT_EQ(model.serverUrl(), "https://pod.example:8443");
    EXPECT_EQ(model.serverText(), "pod.example/alice");
    EXPECT_EQ(model.menuIcon(), "waves");
    EXPECT_EQ(model.displayName(), "alice");
    EXPECT_TRUE(model.loginTooltip().endsWith("Tap here to log out from the\nSolid Server " + kWebId + "."));
    EXPECT_TRUE(model.serverTooltip().startsWith("**Pod**\n\nhttps://pod.example:8443 - this is your selected"));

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
    };
    const Case cases[] = {
        {"dark", false, "light_mode", "**Theme**\n\nCurrently **Dark Mode** is active."},
        {"dark", true, "dark_mode", "**Theme**\n\nCurrently **Dark Mode** is active."},
        {"light", false, "light_mode", "**Theme**\n\nCurrently **Light Mode** is active."},
        {"light", true, "dark_mode", "**Theme**\n\nCurrently **Light Mode** is active."},
        {"system", false, "dark_mode", "**Theme**\n\nCurrently **System Mode** is active."},
        {"system", true, "light_mode", "**Theme**\n\nCurrently **System Mode** is active."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.platformDark ? " on dark" : " on light"));
        SolidScaffoldModel model(tessary::platform::makeMemoryPreferencesStore());
        model.setThemeMode(QString::fromLatin1(c.mode));
        model.setPlatformDark(c.platformDark);
        EXPECT_EQ(model.themeIcon(), c.icon);
        EXPECT_TRUE(model.themeTooltip().startsWith(QString::fromUtf8(c.tipStart))) << model.themeTooltip().toStdString();
    }
}

TEST(SolidScaffoldModel, WebIdsShowAsHostAndUser)
{
    struct Case {
        const char* text;
        const char* display;
        const char* server;
    };
    const Case cases[] = {
        {"https://pod.example/alice/profile/card#me", "pod.example/alice", "https://pod.example"},
        {"http://localhost:3000/bob/profile/card#me", "localhost/bob", "http://localhost:3000"},
        {"https://alice.pod.example/profile/card#me", "alice.pod.example/profile", "https://alice.pod.example"},
        {"https://pod.example:443/", "pod.example", "https://pod.example"},
        {"not a web id", "not a web id", "not a web id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SolidScaffoldModel::formatForDisplay(QString::fromLatin1(c.text)), c.display);
        EXPECT_EQ(SolidScaffoldModel::serverOf(QString::fromLatin1(c.text)), c.server);
    }
}

TEST(SolidScaffoldModel, TipsLoseTheirIndentSoMarkdownDoesNotTurnThemIntoCode)
{
    EXPECT_EQ(SolidScaffoldModel::tipForDisplay("\n    **Title**\n\n    first line\n      second\n\n    "),
              "**Title**\n\nfirst line\nsecond");
}
