/*
 * Checks the preference sections against a real notifier and window size object that share one
 * in-memory store. The fixture loads the notifier, names the buttons and watches a 900 by 820
 * window; its tests then build a model, edit the working copy and look at what reached the
 * notifier, the store and the window. The cases cover the size field messages, a refused save, a
 * full save read back after a restart, and Default without a save.
 */
#include "ui_kit/preferences/solid_preferences_notifier.h"
#include "ui_kit/preferences/solid_preferences_sections.h"
#include "ui_kit/window/solid_window_size.h"

#include "platform/preferences_store.h"

#include <QWindow>

#include <gtest/gtest.h>

using namespace tessary::ui;
using tessary::platform::makeMemoryPreferencesStore;

namespace {

// The list comes out as theme_toggle, action_0, about, the starting order that the index numbers
// in the tests rely on.
SolidAppBarActionItems defaults()
{
    return AppBarActions::restoredDefaults(
        AppBarActions::known(true, {QStringLiteral("Refresh from Pod")}, {QStringLiteral("refresh")}));
}

QStringList ids(const SolidAppBarActionItems& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item.id;
    return out;
}

class Sections : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Initialised before the buttons are given, the order the notifier needs to keep a stored
        // layout.
        notifier.initialize();
        notifier.setAppBarActions(defaults());
        window.resize(900, 820);
        windowSize.watch(&window);
    }

    // Declared first because the notifier and the window size object are built from it, and
    // members are built in declaration order.
    std::shared_ptr<tessary::platform::PreferencesStore> store = makeMemoryPreferencesStore();
    SolidPreferencesNotifier notifier{store};
    SolidWindowSize windowSize{store};
    QWindow window;
};

TEST(SolidPreferencesSections, SizeFieldMessages)
{
    const struct {
        const char* text;
        // 1e9999 is too large for a double and so counts as no number; 99 and 100 sit on either
        // side of the limit.
        const char* error;
    } cases[] = {{"", "A number is needed"}, {"  ", "A number is needed"}, {"abc", "A number is needed"},
        {"99", "At least 100"}, {"0", "At least 100"}, {"100", ""}, {" 1280 ", ""}, {"1e9999", "A number is needed"}};
    for (const auto& c : cases)
        EXPECT_EQ(SolidPreferencesSectionsModel::sizeError(QString::fromLatin1(c.text)), c.error) << c.text;
}

TEST_F(Sections, AWrongSizeRefusesTheSaveAndStoresNothing)
{
    SolidPreferencesSectionsModel sections(notifier, windowSize);
    EXPECT_EQ(sections.widthText(), "900") << "no stored size: the window's own";
    EXPECT_EQ(sections.heightText(), "820");
    // Index 2 is about, changed in the working copy alone; the refused save must leave the
    // notifier's entry visible.
    sections.toggleVisible(2);
    sections.setWidthText("99");
    sections.setHeightText("");
    EXPECT_FALSE(sections.save());
    EXPECT_EQ(sections.widthError(), "At least 100");
    EXPECT_EQ(sections.heightError(), "A number is needed");
    EXPECT_TRUE(notifier.appBarActions().at(2).isVisible) << "nothing stored on a refused save";
    EXPECT_FALSE(windowSize.hasSaved());
    sections.setWidthText("990");
    EXPECT_EQ(sections.widthError(), "") << "an edit clears its error";
    // The width edit must not clear the height's error.
    EXPECT_EQ(sections.heightError(), "A number is needed");
}

TEST_F(Sections, SaveStoresTheLayoutMenuAndSize)
{
    SolidPreferencesSectionsModel sections(notifier, windowSize);
    sections.move(2, 0); // about first
    // The indices now follow the moved order about, theme_toggle, action_0, so this changes
    // theme_toggle and the next line hides action_0.
    sections.toggleOverflow(1);
    sections.toggleVisible(2);
    sections.setMenuInBottomBar(false);
    sections.setWidthText("1000");
    sections.setHeightText("850");
    sections.setRemembering(false);
    ASSERT_TRUE(sections.save());
    EXPECT_EQ(ids(notifier.appBarActions()), (QStringList{"about", "theme_toggle", "action_0"}));
    EXPECT_TRUE(notifier.appBarActions().at(1).showInOverflow);
    EXPECT_FALSE(notifier.appBarActions().at(2).isVisible);
    EXPECT_FALSE(notifier.menuInBottomBarForScaffold());
    EXPECT_EQ(window.size(), QSize(1000, 850));
    // The chosen size is stored even with remembering off.
    EXPECT_EQ(windowSize.saved(), std::optional<QSizeF>(QSizeF(1000, 850)));
    EXPECT_FALSE(windowSize.remembering());
    for (const char* key : {"veltrix_light_mode_enabled", "veltrix_dark_mode_enabled", "veltrix_system_mode_enabled",
             "veltrix_smart_toggle"})
        EXPECT_EQ(store->getBool(key), true) << key;

    // Read back by a fresh notifier (a restart) once the frame names its buttons.
    SolidPreferencesNotifier restarted(store);
    // The buttons are not known yet, so the stored layout is held and merged by the next call.
    restarted.initialize();
    restarted.setAppBarActions(defaults());
    EXPECT_EQ(restarted.appBarActions(), notifier.appBarActions());
    EXPECT_FALSE(restarted.menuInBottomBarForScaffold());
}

// Default acts at once on the window size; the layout and menu choice wait for Save, so Cancel
// (dropping the working copy) leaves them as stored.
TEST_F(Sections, DefaultForgetsTheSizeAtOnceAndLeavesTheRestToSave)
{
    windowSize.setRemembering(false);
    ASSERT_TRUE(windowSize.resize(QSize(1100, 900)));
    SolidAppBarActionItems stored = defaults();
    // Gives action_0, about, theme_toggle; the button hidden below is therefore action_0.
    stored.move(0, 2);
    AppBarActions::renumber(stored);
    stored[0].isVisible = false;
    notifier.setAppBarActions(stored);
    notifier.setMenuInBottomBar(false);

    SolidPreferencesSectionsModel sections(notifier, windowSize);
    EXPECT_EQ(sections.widthText(), "1100") << "the stored size";
    // Leaves an error on the width field for restoreDefault to clear.
    sections.setWidthText("5");
    ASSERT_FALSE(sections.save());
    sections.restoreDefault();
    // The model has the default order again while the notifier keeps the stored one, as the last
    // checks show.
    EXPECT_EQ(ids(sections.working()), (QStringList{"theme_toggle", "action_0", "about"}));
    EXPECT_TRUE(sections.menuInBottomBar());
    EXPECT_TRUE(sections.remembering());
    EXPECT_EQ(sections.widthError(), "");
    EXPECT_EQ(sections.widthText(), "5") << "the fields keep their text";
    EXPECT_FALSE(windowSize.hasSaved()) << "forgotten at once";
    EXPECT_TRUE(windowSize.remembering());
    // Cancel: nothing more is stored.
    EXPECT_EQ(notifier.appBarActions(), stored);
    EXPECT_FALSE(notifier.menuInBottomBarForScaffold());
}

} // namespace
