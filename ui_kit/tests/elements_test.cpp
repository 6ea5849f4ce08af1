/*
 * Checks the controls of the UI kit at two levels. The plain tests call C++ helpers directly with
 * fixed input and expected output: key commands on a text, the limits of the date range, titles of
 * tips. The tests on ElementsTest load a small QML scene into the fixture's window, drive it with
 * simulated keys and clicks or by invoking its functions, and read the outcome back through QML
 * properties. Outcomes that arrive later, after a timer or an animation, are polled with waitUntil
 * instead of being read at once.
 */
#include "quick_fixture.h"

#include "ui_kit/elements/date_picker_range.h"
#include "ui_kit/elements/emacs_keys.h"
#include "ui_kit/elements/tips.h"
#include "ui_kit/navigation/solid_messages.h"

#include <QAccessible>
#include <QSignalSpy>

using namespace tessary::ui;
using namespace std::chrono_literals;

// emacsEdit answers with a range to remove, a text to insert there and the new caret. The test
// applies that answer to a copy of the text and compares both the copy and the caret with the row.
TEST(EmacsKeys, EditsTextAndMovesTheCaret)
{
    // The offsets in the table count from here: the first line is 0 to 9 with its break at 10, the
    // second 11 to 26 with its break at 27, and "end" is 28 to 30, so 31 is the end of the text.
    // The words of the second line start at 11, 18 and 23.
    const QString text = "first line\nsecond word here\nend";
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        int cursor;
        QString after; // text after the edit
        int caret;
    };
    const auto C = Qt::ControlModifier;
    const auto M = Qt::AltModifier;
    // Some rows traced: C-n from 25 leaves column 14, but "end" has three characters, so the caret
    // stops at 31. C-k at 5 removes " line" and keeps the break; at 10 nothing is left before the
    // break, so the break itself goes. M-d at 17 starts on a space and removes it along with the
    // word, 17 to 22.
    const Case cases[] = {
        {"C-a to line start", Qt::Key_A, C, 15, text, 11},
        {"C-e to line end", Qt::Key_E, C, 13, text, 27},
        {"C-f", Qt::Key_F, C, 3, text, 4},
        {"C-b at start stays", Qt::Key_B, C, 0, text, 0},
        {"C-n keeps the column", Qt::Key_N, C, 3, text, 14},
        {"C-n to a shorter line", Qt::Key_N, C, 25, text, 31},
        {"C-n on the last line stays", Qt::Key_N, C, 29, text, 29},
        {"C-p keeps the column", Qt::Key_P, C, 14, text, 3},
        {"C-p on the first line stays", Qt::Key_P, C, 4, text, 4},
        {"C-d deletes forward", Qt::Key_D, C, 0, text.mid(1), 0},
        {"C-h deletes backward", Qt::Key_H, C, 5, "firs line\nsecond word here\nend", 4},
        {"C-k kills to the line end", Qt::Key_K, C, 5, "first\nsecond word here\nend", 5},
        {"C-k at the end kills the break", Qt::Key_K, C, 10, "first linesecond word here\nend", 10},
        {"M-f to the word end", Qt::Key_F, M, 11, text, 17},
        {"M-b to the word start", Qt::Key_B, M, 20, text, 18},
        {"M-d deletes a word", Qt::Key_D, M, 17, "first line\nsecond here\nend", 17},
    };
    for (const auto& c : cases) {
        const auto edit = emacsEdit(c.key, c.mods, text, c.cursor, {});
        // Ends the test when there is no edit, as the lines below dereference it.
        ASSERT_TRUE(edit.has_value()) << c.name;
        QString after = text;
        // For a command that only moves the caret these two steps must give the same text again,
        // which is what its row expects.
        after.remove(edit->removeFrom, edit->removeTo - edit->removeFrom);
        after.insert(edit->removeFrom, edit->insert);
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(edit->cursor, c.caret) << c.name;
    }
    EXPECT_FALSE(emacsEdit(Qt::Key_Q, Qt::ControlModifier, text, 0, {})) << "not a command: left to the field";
    EXPECT_FALSE(emacsEdit(Qt::Key_A, Qt::NoModifier, text, 0, {})) << "plain typing";
}

TEST(DatePickerRange, OffersTwoThousandToAYearAhead)
{
    DatePickerRange range;
    // A fixed "now" keeps the test independent of the day it runs on. The last day is the same
    // date one year on, 10 March 2027; the 18:30 must not shift it.
    range.setNow(QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
    EXPECT_EQ(range.first(), QDate(2000, 1, 1));
    EXPECT_EQ(range.last(), QDate(2027, 3, 10));
    EXPECT_FALSE(range.selectable(QDate(1999, 12, 31)));
    EXPECT_TRUE(range.selectable(QDate(2000, 1, 1)));
    EXPECT_TRUE(range.selectable(QDate(2027, 3, 10)));
    EXPECT_FALSE(range.selectable(QDate(2027, 3, 11)));
    EXPECT_EQ(range.openingMonth(QDate(1990, 5, 5)), QDate(2000, 1, 1)) << "out-of-range days open inside it";
    // Months count from 1 here. January 2000 holds the first day and March 2027 the last, so there
    // is nothing before the one or after the other.
    EXPECT_FALSE(range.hasMonthBefore(2000, 1));
    EXPECT_TRUE(range.hasMonthBefore(2000, 2));
    EXPECT_TRUE(range.hasMonthAfter(2027, 2));
    EXPECT_FALSE(range.hasMonthAfter(2027, 3));
    EXPECT_EQ(range.localMidnight(QDate(2025, 7, 5)), QDateTime(QDate(2025, 7, 5), QTime(0, 0)));
    // Comparing two QDateTime values compares moments, so a UTC midnight would pass above where
    // local time equals UTC. The time spec is therefore checked on its own.
    EXPECT_EQ(range.localMidnight(QDate(2025, 7, 5)).timeSpec(), Qt::LocalTime);
}

TEST(DatePickerRange, KeyboardAndYearMovesStayInsideTheRange)
{
    DatePickerRange range;
    range.setNow(QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
    EXPECT_EQ(range.movedDays(QDate(2025, 12, 31), 1), QDate(2026, 1, 1));
    EXPECT_EQ(range.movedDays(QDate(2000, 1, 3), -7), QDate(2000, 1, 1)) << "stops at the first day";
    EXPECT_EQ(range.movedDays(QDate(2027, 3, 8), 7), QDate(2027, 3, 10)) << "stops at the last day";
    EXPECT_EQ(range.movedMonths(QDate(2025, 3, 31), -1), QDate(2025, 2, 28)) << "a shorter month ends the move";
    // A month before 20 January 2000 is 20 December 1999, outside the range. The result is the
    // first day, not the 20th of the first month.
    EXPECT_EQ(range.movedMonths(QDate(2000, 1, 20), -1), QDate(2000, 1, 1));
    EXPECT_EQ(range.inYear(QDate(2024, 2, 29), 2003), QDate(2003, 2, 28));
    EXPECT_EQ(range.inYear(QDate(2025, 11, 5), 2027), QDate(2027, 3, 10)) << "past the last day";
    const QVariantList years = range.years();
    // 2000 to 2027 with both ends is 28 years. The size is asserted first because front() and
    // back() need a list that is not empty.
    ASSERT_EQ(years.size(), 28);
    EXPECT_EQ(years.front().toInt(), 2000);
    EXPECT_EQ(years.back().toInt(), 2027);
}

TEST(Tips, TitleIsTheFirstBoldRunOrTheFirstLine)
{
    // Titles come without markdown marks and without leading blank lines. The second text has two
    // bold runs and the first one wins; the third has none, so its first line with text is taken,
    // without the asterisks and without "more". An empty text has an empty title.
    const struct {
        const char* markdown;
        const char* title;
    } cases[] = {
        {"\n**Record**\n\nRecord interest credited.", "Record"},
        {"**Since 1 Jul**\n\nThe change, **not** the total.", "Since 1 Jul"},
        {"\n\n*Monthly* estimate\nmore", "Monthly estimate"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tips::title(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.title)) << c.markdown;
}

// Holds the picker's scene for the helpers, which work in sequence: loadPicker fills pickerRoot,
// openPickerAt forgets the last pick and opens the popup, waitForPick waits for the next one,
// pickedDay reads it. loadPicker has to succeed first, since the others dereference pickerRoot.
class ElementsTest : public QuickFixture {
protected:
    // A date picker whose `picked` day lands in the root's `pickedDay`.
    QObject* loadPicker()
    {
        pickerRoot.reset(load(R"(
import QtQuick
import Tessary.UiKit
Item {
    property var pickedDay: null
    property alias picker: picker
    SolidDatePicker { id: picker; onPicked: (day) => pickedDay = day }
}
)"));
        return pickerRoot ? pickerRoot->property("picker").value<QObject*>() : nullptr;
    }
    bool openPickerAt(QObject* picker, QDate day)
    {
        // Without this, waitForPick would return at once on the day picked in an earlier opening
        // of the same test.
        pickerRoot->setProperty("pickedDay", QVariant());
        // The argument is passed as a QVariant because that is how the meta-object lists an
        // untyped parameter of a QML function. The 9:00 should not come back: the tests expect
        // midnight of the picked day.
        QMetaObject::invokeMethod(picker, "openAt", Q_ARG(QVariant, QVariant(QDateTime(day, QTime(9, 0)))));
        return openPopup("datePicker") != nullptr;
    }
    bool waitForPick()
    {
        return waitUntil([&] { return !pickerRoot->property("pickedDay").isNull(); });
    }
    QDateTime pickedDay() const { return pickerRoot->property("pickedDay").toDateTime(); }

    void TearDown() override
    {
        pickerRoot.reset(); // before the window that it lives in
        QuickFixture::TearDown();
    }

    std::unique_ptr<QQuickItem> pickerRoot;
};

TEST_F(ElementsTest, NoteFieldTakesTheEmacsKeys)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Item { NoteField { objectName: "note"; width: 300; text: "one two\nthree" } }
)"));
    auto* note = root->findChild<QQuickItem*>("note");
    ASSERT_NE(note, nullptr);
    // Keys sent to the window go to the item with active focus, so the note has to take it before
    // the first key.
    note->forceActiveFocus();
    note->setProperty("cursorPosition", 4);
    // The caret at 4 stands before "two", so C-k takes that word and leaves the line break.
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(note->property("text").toString(), "one \nthree");
    // The line now ends at 4, so the caret stays there, and C-y puts "two" back in its old place.
    // The killed text has to outlast the command in between.
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(note->property("text").toString(), "one two\nthree") << "C-y yanks the killed text";
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_X);
    // Had C-a selected everything, the typed x would have replaced the whole text and left "x"
    // alone.
    EXPECT_EQ(note->property("text").toString(), "xone two\nthree") << "C-a is line start, not select-all";
}

TEST_F(ElementsTest, DatePickerHandsOverLocalMidnightOfTheClickedDay)
{
    QObject* picker = loadPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(openPickerAt(picker, QDate(2025, 3, 14)));
    // Day cells are named by year, month and day, with the month counted from 1.
    click(picker, "day_2025_3_21");
    ASSERT_TRUE(waitForPick());
    EXPECT_EQ(pickedDay(), QDateTime(QDate(2025, 3, 21), QTime(0, 0)));

    // January 2000: the days of December 1999 shown in the grid cannot be picked.
    ASSERT_TRUE(openPickerAt(picker, QDate(2000, 1, 3)));
    auto* previous = picker->findChild<QQuickItem*>("previousMonthButton");
    ASSERT_NE(previous, nullptr);
    EXPECT_FALSE(previous->isEnabled());
    click(picker, "day_1999_12_31");
    // A pick that must not happen gives nothing to wait for, so a wrong one gets 100 ms to arrive
    // before the check.
    QTest::qWait(100);
    EXPECT_TRUE(pickerRoot->property("pickedDay").isNull());
}

TEST_F(ElementsTest, DatePickerWorksFromTheKeyboardAndJumpsYears)
{
    QObject* picker = loadPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(openPickerAt(picker, QDate(2025, 3, 31)));
    QQuickItem* day = findItem(window->contentItem(), "day_2025_3_31");
    ASSERT_NE(day, nullptr);
    EXPECT_GE(day->width(), 40);
    // From 31 March: a day on, a week on, a month back, a day back; then Enter picks.
    for (int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_Left})
        QTest::keyClick(window.get(), Qt::Key(key));
    // The keys lead from 31 March to 1 April, 8 April, 8 March and 7 March, so the path crosses
    // the end of a month and comes back.
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitForPick());
    EXPECT_EQ(pickedDay(), QDateTime(QDate(2025, 3, 7), QTime(0, 0)));

    // The year selector: a click on a year, or arrows (a row is three years) and Enter; the day is kept.
    ASSERT_TRUE(openPickerAt(picker, QDate(2025, 3, 14)));
    // Opens the year selector from the title and returns true only when the cell for 2024 can be
    // seen, as the steps that follow click it or move on from it.
    const auto chooseYear = [&] {
        click(picker, "monthTitle");
        return waitUntil([&] {
            QQuickItem* year = findItem(window->contentItem(), "year_2024");
            return year && year->isVisible();
        });
    };
    ASSERT_TRUE(chooseYear());
    QTest::qWait(50);
    click(picker, "year_2024");
    EXPECT_EQ(picker->property("shownYear").toInt(), 2024);
    // shownMonth counts from 0, unlike the names of the day cells: 2 is March, so the month has
    // survived the change of year.
    EXPECT_EQ(picker->property("shownMonth").toInt(), 2);
    ASSERT_TRUE(chooseYear());
    // The arrows start from the shown year, 2024. Seven rows of three years up make 2024 - 21 =
    // 2003.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(window.get(), Qt::Key_Up);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(picker->property("shownYear").toInt(), 2003);
    // Return on a year changes what is shown; the day itself is picked by this further key.
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(waitForPick());
    EXPECT_EQ(pickedDay(), QDateTime(QDate(2003, 3, 14), QTime(0, 0)));
}

TEST_F(ElementsTest, TipShowsAfterTheRestingSecond)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Item {
    Rectangle {
        width: 200; height: 60
        MarkdownTip { objectName: "tip"; text: "**Balance after**\n\nThe balance this entry will produce." }
    }
}
)"));
    auto* tip = root->findChild<QQuickItem*>("tip");
    ASSERT_NE(tip, nullptr);
    // The middle of the 200 by 60 rectangle that holds the tip. The later move to (500, 400) is
    // well outside it.
    QTest::mouseMove(window.get(), QPoint(100, 30));
    QTest::qWait(500);
    EXPECT_FALSE(tip->property("shown").toBool()) << "not before a second";
    // With the 500 ms already waited, the tip has to appear within about two seconds of the
    // pointer coming to rest.
    EXPECT_TRUE(waitUntil([&] { return tip->property("shown").toBool(); }, 1500ms));
    QTest::mouseMove(window.get(), QPoint(500, 400));
    EXPECT_TRUE(waitUntil([&] { return !tip->property("shown").toBool(); }));
}

TEST_F(ElementsTest, FloatingMessageClosesAfterItsDuration)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Item { FloatingMessages { objectName: "messages" } }
)"));
    auto* messages = root->findChild<QQuickItem*>("messages");
    ASSERT_NE(messages, nullptr);
    QMetaObject::invokeMethod(messages, "show", Q_ARG(QVariant, "Saved"), Q_ARG(QVariant, 300),
        Q_ARG(QVariant, int(tessary::ui::SolidMessages::Tone::success)), Q_ARG(QVariant, "OK"));
    EXPECT_EQ(messages->property("current").toString(), "Saved");
    // A success is told apart by its colour, not only its words.
    QObject* theme = engine->singletonInstance<QObject*>(qmlTypeId("Tessary.UiKit", 1, 0, "SolidTheme"));
    auto* surface = root->findChild<QQuickItem*>("floatingMessageSurface");
    ASSERT_TRUE(theme && surface);
    EXPECT_EQ(surface->property("color"), theme->property("successContainer"));
    // Half of the 300 ms duration: the message must still be there, and only later does `current`
    // become empty.
    QTest::qWait(150);
    EXPECT_EQ(messages->property("current").toString(), "Saved");
    EXPECT_TRUE(waitUntil([&] { return messages->property("current").toString().isEmpty(); }, 1000ms));
}

// The close button is named for assistive technology and reached and pressed by keys alone; the
// keyboard then goes back to the field it left.
TEST_F(ElementsTest, FloatingMessageClosesByItsCloseButtonFromTheKeyboard)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Item {
    TextInput { objectName: "field"; width: 200; height: 30; focus: true; activeFocusOnTab: true }
    FloatingMessages { objectName: "messages" }
}
)"));
    auto* messages = root->findChild<QQuickItem*>("messages");
    auto* field = root->findChild<QQuickItem*>("field");
    ASSERT_TRUE(messages && field);
    // The duration of a minute keeps the timer out of the test: when `current` empties below, the
    // key has closed the message.
    QMetaObject::invokeMethod(messages, "show", Q_ARG(QVariant, "Logged in with your previously saved session."),
        Q_ARG(QVariant, 60000), Q_ARG(QVariant, int(SolidMessages::Tone::plain)), Q_ARG(QVariant, ""));
    auto* close = root->findChild<QQuickItem*>("floatingMessageClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(close)->text(QAccessible::Name), "Close");
    ASSERT_TRUE(waitUntil([&] { return close->isVisible(); }));
    // The field takes the focus first, so that its return can be checked after closing. The window
    // must be active as well, or no item in it receives the keyboard focus.
    field->forceActiveFocus();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F6);
    ASSERT_TRUE(close->hasActiveFocus()) << "F6 reaches the close button";
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return messages->property("current").toString().isEmpty(); }));
    EXPECT_TRUE(field->hasActiveFocus());

    // A second message, met with the keyboard back in the field, shows that Escape on the close
    // button closes it just as Return does.
    QMetaObject::invokeMethod(messages, "show", Q_ARG(QVariant, "Command copied."), Q_ARG(QVariant, 60000),
        Q_ARG(QVariant, int(SolidMessages::Tone::plain)), Q_ARG(QVariant, "OK"));
    QTest::keyClick(window.get(), Qt::Key_F6);
    ASSERT_TRUE(close->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return messages->property("current").toString().isEmpty(); }));
}

// The app's messageConfig: a plain message in its colours and default duration, without the close
// button when it asks so.
TEST_F(ElementsTest, FloatingMessagesFollowTheMessageConfig)
{
    SnackbarConfig config;
    config.setProperty("textColor", QColor("#000000"));
    config.setProperty("backgroundColor", QColor("#fff8e1"));
    config.setProperty("durationMs", 5000);
    config.setProperty("showCloseIcon", false);
    SolidMessages::instance().configure(config);
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Item { FloatingMessages { objectName: "messages" } }
)"));
    auto* messages = root->findChild<QQuickItem*>("messages");
    ASSERT_NE(messages, nullptr);
    // The configured duration is checked here on the property, because the message below is shown
    // with a duration of its own.
    EXPECT_EQ(messages->property("defaultDuration").toInt(), 5000);
    QMetaObject::invokeMethod(messages, "show", Q_ARG(QVariant, "Command copied."), Q_ARG(QVariant, 60000),
        Q_ARG(QVariant, int(SolidMessages::Tone::plain)), Q_ARG(QVariant, "OK"));
    auto* surface = root->findChild<QQuickItem*>("floatingMessageSurface");
    auto* close = root->findChild<QQuickItem*>("floatingMessageClose");
    ASSERT_TRUE(surface && close);
    EXPECT_EQ(surface->property("color").value<QColor>(), QColor("#fff8e1"));
    EXPECT_EQ(root->findChild<QObject*>("floatingMessage")->property("foreground").value<QColor>(), QColor("#000000"));
    EXPECT_FALSE(close->isVisible());
    // The SolidMessages instance is shared by the whole process, so the default configuration is
    // put back for the tests that run after this one.
    SolidMessages::instance().configure(SnackbarConfig());
}

TEST_F(ElementsTest, BannerAndOverlayFollowTheirInputs)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Item {
    property alias banner: banner
    property alias overlay: overlay
    MessageBanner { id: banner; width: 400; message: "Exported 3 accounts." }
    StartupOverlay { id: overlay; y: 100; width: 400; height: 300; Rectangle { anchors.fill: parent } }
}
)"));
    auto* banner = root->property("banner").value<QQuickItem*>();
    auto* overlay = root->property("overlay").value<QQuickItem*>();
    ASSERT_TRUE(banner && overlay);
    QObject* theme = engine->singletonInstance<QObject*>(qmlTypeId("Tessary.UiKit", 1, 0, "SolidTheme"));
    ASSERT_NE(theme, nullptr);
    // A banner that is not told otherwise reports a success; setting isError must change both its
    // background and its text colour on the same object.
    EXPECT_EQ(banner->property("color"), theme->property("secondaryContainer"));
    EXPECT_EQ(banner->findChild<QObject*>("messageBannerIcon")->property("text").toString(), "check_circle");
    banner->setProperty("isError", true);
    EXPECT_EQ(banner->property("color"), theme->property("errorContainer"));
    EXPECT_EQ(banner->property("foreground"), theme->property("onErrorContainer"));

    auto* cover = overlay->findChild<QQuickItem*>("startupCover");
    auto* text = overlay->findChild<QQuickItem*>("startupText");
    // The text is null where the overlay is hidden, and is not compared then. One overlay goes
    // through the phases in order, so the cover has to appear for "unlocking", stay for "loading"
    // and go away at "ready".
    const struct {
        const char* phase;
        bool covered;
        const char* text;
    } phases[] = {{"idle", false, nullptr}, {"unlocking", true, "Unlocking your Pod…"},
        {"loading", true, "Loading your accounts…"}, {"ready", false, nullptr}};
    for (const auto& p : phases) {
        overlay->setProperty("phase", p.phase);
        EXPECT_EQ(cover->isVisible(), p.covered) << p.phase;
        if (p.text) {
            EXPECT_EQ(text->property("text").toString(), QString::fromUtf8(p.text)) << p.phase;
        }
    }
}
