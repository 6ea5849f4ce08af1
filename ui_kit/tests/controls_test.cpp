/*
 * Loads small QML scenes into the fixture's window and checks the kit's controls from outside: by
 * keys, clicks and pointer moves, by their accessible interfaces, and by properties read back.
 * Handlers in the scenes count what happened in properties of the root item, which the tests then
 * compare. Items are found by objectName, and a control's inner parts may take their names from
 * it, as amountInput does from amount. The style is chosen once, before a scene is loaded. The
 * busy arc's angles and frame times are plain functions, tested without a window.
 */
#include "quick_fixture.h"

#include "ui_kit/controls/busy_arc.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QElapsedTimer>
#include <QQuickStyle>

using namespace std::chrono_literals;

namespace {

// Asks the accessibility layer and not a QML property, so it sees what a screen reader would. An
// object without an interface gives a marker text, which makes the comparison fail readably
// instead of crashing on a null pointer.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// Runs an action the way assistive technology does, over the item's accessible interface.
void doAccessibleAction(QObject* object, const QString& action)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's next
    // checks still run. The action's name is looked up first because an action the control does
    // not offer would otherwise just have no effect.
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action))
        << iface->actionInterface()->actionNames().join(',').toStdString();
    iface->actionInterface()->doAction(action);
}

} // namespace

// Under the Material style the app runs with: the kit must override what that style would draw.
class ControlsTest : public QuickFixture {
protected:
    // Qt Quick Controls takes its style when the first control is loaded and cannot change it
    // later, so this is done for the whole suite and not in each test. Accessibility is switched
    // on by hand, since no assistive tool is connected to do it.
    static void SetUpTestSuite()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QAccessible::setActive(true);
    }

    // Reports a missing item by its name. An ASSERT cannot be used in a function that returns a
    // value, so the test goes on and null may come back.
    QQuickItem* item(QQuickItem* root, const char* name)
    {
        QQuickItem* found = findItem(root, QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(ControlsTest, ButtonsKeepTheirLabelsAsWrittenAndAreNamedByThem)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Column {
    Repeater {
        model: ["filled", "tonal", "outlined", "text", "danger"]
        M3Button { objectName: modelData; kind: modelData; text: "Keep editing" }
    }
    IconButton { objectName: "icon"; iconName: "refresh"; tip: "Refresh" }
}
)"));
    for (const char* kind : {"filled", "tonal", "outlined", "text", "danger"}) {
        QQuickItem* button = item(root.get(), kind);
        ASSERT_NE(button, nullptr);
        // MixedCase draws the text as it was written; another capitalization would change how
        // "Keep editing" looks without changing the text property.
        EXPECT_EQ(button->property("font").value<QFont>().capitalization(), QFont::MixedCase) << kind;
        EXPECT_EQ(accessibleName(button), "Keep editing") << kind;
        EXPECT_GE(button->height(), 40) << kind;
    }
    EXPECT_EQ(accessibleName(item(root.get(), "icon")), "Refresh") << "an icon button is named by its tip";
}

TEST_F(ControlsTest, AccessibleActionsDoWhatAClickDoes)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Column {
    property int buttonClicks: 0
    property int iconClicks: 0
    property int switchClicks: 0
    M3Button { objectName: "button"; text: "Login"; onClicked: buttonClicks++ }
    M3Button { objectName: "off"; text: "Save"; enabled: false; onClicked: buttonClicks++ }
    IconButton { objectName: "icon"; iconName: "refresh"; tip: "Refresh"; onClicked: iconClicks++ }
    M3Switch { objectName: "switch"; text: "Dark"; onClicked: switchClicks++ }
    M3CheckBox { objectName: "check"; text: "Remember" }
}
)"));
    const QString pressAction = QAccessibleActionInterface::pressAction();
    const QString toggleAction = QAccessibleActionInterface::toggleAction();
    doAccessibleAction(item(root.get(), "button"), pressAction);
    // Compared with exactly 1, so an action that reached the button by two routes and clicked it
    // twice would be noticed.
    EXPECT_EQ(root->property("buttonClicks").toInt(), 1) << "one press, one click";
    // This button adds to the same counter as the enabled one, so a press that got through would
    // make it 2.
    doAccessibleAction(item(root.get(), "off"), pressAction);
    EXPECT_EQ(root->property("buttonClicks").toInt(), 1) << "a disabled button ignores the press";
    doAccessibleAction(item(root.get(), "icon"), pressAction);
    EXPECT_EQ(root->property("iconClicks").toInt(), 1);

    QQuickItem* toggle = item(root.get(), "switch");
    // Toggling must do both things a click does: change checked and run onClicked. A control that
    // only set the property would leave switchClicks at 0.
    doAccessibleAction(toggle, toggleAction);
    EXPECT_TRUE(toggle->property("checked").toBool());
    EXPECT_EQ(root->property("switchClicks").toInt(), 1);
    doAccessibleAction(toggle, pressAction);
    EXPECT_FALSE(toggle->property("checked").toBool()) << "Press toggles a switch as a click does";
    QQuickItem* check = item(root.get(), "check");
    doAccessibleAction(check, toggleAction);
    EXPECT_TRUE(check->property("checked").toBool());
    // The interface keeps its own idea of the state, so it is read as well as the QML property:
    // this is the one a screen reader announces.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(check)->state().checked);
}

TEST_F(ControlsTest, TextFieldShowsErrorsLocksAndPasswords)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Column {
    width: 300
    M3TextField { objectName: "amount"; width: 300; label: "Amount"; supportingText: "In AUD" }
    M3TextField { objectName: "secret"; width: 300; label: "Password"; password: true; text: "hunter2" }
    M3TextField { objectName: "next"; width: 300; label: "Next" }
    M3TextField { objectName: "locked"; width: 300; label: "Currency"; text: "AUD"; readOnly: true }
}
)"));
    QQuickItem* amount = item(root.get(), "amount");
    QQuickItem* amountInput = item(root.get(), "amountInput");
    ASSERT_TRUE(amount && amountInput);
    EXPECT_EQ(accessibleName(amountInput), "Amount");
    EXPECT_EQ(item(amount, "supportingText")->property("text").toString(), "In AUD");
    // Measured while the supporting text shows. The error takes over its place, so the field must
    // keep this height or everything below it in a form would shift.
    const qreal heightWithSupport = amount->height();
    amount->setProperty("errorText", "Not a number");
    EXPECT_FALSE(item(amount, "supportingText")->isVisible()) << "the error replaces the supporting text";
    EXPECT_TRUE(item(amount, "amountError")->isVisible());
    EXPECT_EQ(item(amount, "amountError")->property("text").toString(), "Not a number");
    EXPECT_EQ(amount->height(), heightWithSupport) << "no jump when the error appears";

    QQuickItem* secret = item(root.get(), "secret");
    QQuickItem* secretInput = item(root.get(), "secretInput");
    ASSERT_NE(secretInput, nullptr);
    EXPECT_EQ(secretInput->property("echoMode").toInt(), 2 /* TextInput.Password */);
    QAccessibleInterface* secretIface = QAccessible::queryAccessibleInterface(secretInput);
    ASSERT_NE(secretIface, nullptr);
    EXPECT_TRUE(secretIface->state().passwordEdit);
    EXPECT_EQ(secretIface->role(), QAccessible::EditableText);
    EXPECT_EQ(secretIface->text(QAccessible::Name), "Password") << "a password field is named by its label";
    ASSERT_NE(secretIface->parent(), nullptr);
    // The link has to hold in both directions. A tool that walks the tree downwards needs the
    // parent to list the field; an index of -1 would mean that it knows its parent but cannot be
    // reached from there.
    EXPECT_GE(secretIface->parent()->indexOfChild(secretIface), 0) << "and is found below its parent";
    // The interface fetched above is kept on purpose: its name must follow the label as it
    // changes, without being asked for afresh.
    secret->setProperty("label", "Security Key");
    EXPECT_EQ(secretIface->text(QAccessible::Name), "Security Key");
    doAccessibleAction(secretInput, QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(secretInput->hasActiveFocus());
    click(secret, "passwordEye");
    EXPECT_EQ(secretInput->property("echoMode").toInt(), 0) << "the eye shows the password";
    click(secret, "passwordEye");
    EXPECT_EQ(secretInput->property("echoMode").toInt(), 2) << "and hides it again";

    // Tab goes from field to field, past the eye.
    secretInput->forceActiveFocus();
    // The eye belongs to the secret field and would be the next stop if it took focus by Tab, and
    // nextInput would then not have it.
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(item(root.get(), "nextInput")->hasActiveFocus());

    QQuickItem* lockedInput = item(root.get(), "lockedInput");
    ASSERT_NE(lockedInput, nullptr);
    EXPECT_TRUE(item(item(root.get(), "locked"), "readOnlyLock")->isVisible());
    // Keys are sent to the window, which passes them to the focused item. Without focus here the
    // text would stay the same whether the field was locked or not.
    lockedInput->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_X);
    EXPECT_EQ(lockedInput->property("text").toString(), "AUD");
}

TEST_F(ControlsTest, FieldAndDropDownShareHeightAndBaseline)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import QtQuick.Layouts
import Tessary.UiKit
RowLayout {
    M3ComboBox { objectName: "type"; Layout.alignment: Qt.AlignBaseline; label: "Type"; model: ["Deposit", "Interest"] }
    M3TextField { objectName: "amount"; Layout.alignment: Qt.AlignBaseline; label: "Amount"; text: "12.50"; supportingText: "In AUD" }
}
)"));
    QQuickItem* type = item(root.get(), "type");
    QQuickItem* amount = item(root.get(), "amount");
    ASSERT_TRUE(type && amount);
    // Qt Quick lays items out shortly before a frame and not while loading, so positions are read
    // only after the event loop has run.
    QTest::qWait(50);
    // Compared with the input inside the field, because the field as a whole also has room for the
    // supporting text.
    EXPECT_EQ(type->height(), item(root.get(), "amountInput")->height());
    // A baseline offset counts from the item's own top, so y is added to bring both into the row's
    // coordinates.
    EXPECT_EQ(type->y() + type->baselineOffset(), amount->y() + amount->baselineOffset());
    EXPECT_EQ(type->y(), amount->y()) << "the boxes line up when the baselines do";
    EXPECT_EQ(accessibleName(type), "Type");
}

TEST_F(ControlsTest, DateFieldIsReachedByTabAndOpensThePickerWithSpace)
{
    // JavaScript counts months from 0, so new Date(2025, 6, 5) is the same 5 July that dateText
    // shows.
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import QtQuick.Layouts
import Tessary.UiKit
RowLayout {
    M3TextField { objectName: "amount"; label: "Amount" }
    M3DateField { objectName: "date"; dateText: "5 Jul 2025"; date: new Date(2025, 6, 5) }
}
)"));
    QQuickItem* date = item(root.get(), "date");
    ASSERT_NE(date, nullptr);
    item(root.get(), "amountInput")->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(date->hasActiveFocus()) << "Tab goes on from the field beside it";
    EXPECT_EQ(accessibleName(date), "Date");
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_NE(openPopup("datePicker"), nullptr);
}

TEST_F(ControlsTest, TipOpensNextToItsTarget)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Item {
    Rectangle {
        objectName: "target"
        x: 620; y: 100; width: 120; height: 40
        MarkdownTip {
            text: "**Since 1 Jul**\n\nThe change of the balance since the start of the financial year, a long enough text to wrap over several lines of the tip."
        }
    }
}
)"));
    QQuickItem* target = item(root.get(), "target");
    ASSERT_NE(target, nullptr);
    // Counts the tips below the root at the time of the call. The class is Qt's private one, so it
    // is recognised by name through inherits() and not by a cast.
    const auto tips = [&] {
        const QList<QObject*> all = root->findChildren<QObject*>();
        return std::count_if(all.begin(), all.end(), [](QObject* o) { return o->inherits("QQuickToolTip"); });
    };
    EXPECT_EQ(tips(), 0) << "no tip is made before the pointer comes to it";
    QElapsedTimer rested;
    // Started before the pointer moves, so the measured time cannot come out shorter than the
    // tip's real delay.
    rested.start();
    // The middle of the target: 620 + 120 / 2 = 680 across and 100 + 40 / 2 = 120 down.
    QTest::mouseMove(window.get(), QPoint(680, 120));
    QQuickItem* text = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            // A popup's items are placed in the window's overlay and not under root, so the search
            // starts from the window. Being visible is not enough: a width above 0 shows that the
            // text has been laid out and can be measured.
            text = findItem(window->contentItem(), QStringLiteral("toolTipText"));
            return text && text->isVisible() && text->width() > 0;
        },
        2500ms));
    // Qt's coarse timers may fire up to 5% early.
    EXPECT_GE(rested.elapsed(), 900) << "the tip waits for the pointer to rest a second";
    EXPECT_EQ(tips(), 1);
    QTest::qWait(100);
    // The tip and its target have different parents, so both are mapped to the scene before they
    // are compared. With the target covering 620 to 740 across and ending at 140, the text must
    // share some of those columns, start between 140 and 180 and stay inside the window's right
    // edge.
    const QRectF tip = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    const QRectF aim = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    EXPECT_TRUE(tip.left() < aim.right() && tip.right() > aim.left())
        << "overlaps the target's columns: " << tip.left() << "–" << tip.right();
    EXPECT_GE(tip.top(), aim.bottom());
    EXPECT_LT(tip.top() - aim.bottom(), 40);
    EXPECT_LE(tip.right(), window->width());
}

TEST_F(ControlsTest, DialogIsNamedByItsTitleAndConfirmsInTheErrorColourWhenDestructive)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Item {
    property alias dialog: dialog
    ConfirmDialog { id: dialog; title: "Delete entry?"; text: "Delete it?"; confirmLabel: "Delete"; destructive: true }
}
)"));
    QObject* dialog = root->property("dialog").value<QObject*>();
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_NE(openPopup("confirmDialog"), nullptr);
    // A dialog is a popup object and not an item. The accessible name belongs to the item that Qt
    // wraps around its content, which is the content item's parent.
    auto* popupItem = dialog->property("contentItem").value<QQuickItem*>()->parentItem();
    EXPECT_EQ(accessibleName(popupItem), "Delete entry?");
    QQuickItem* confirm = findItem(window->contentItem(), "confirmButton");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->property("kind").toString(), "danger");
    QQuickItem* cancel = findItem(window->contentItem(), "cancelButton");
    ASSERT_NE(cancel, nullptr);
    // Compared in scene coordinates, so it holds however the buttons are nested.
    EXPECT_LT(cancel->mapToScene({0, 0}).x(), confirm->mapToScene({0, 0}).x()) << "the confirming button comes last";
}

TEST_F(ControlsTest, DialogKeysEnterPressesTheDefaultAndEscapeAsksTheGuard)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
Item {
    property alias dialog: dialog
    property int saves: 0
    property int cancels: 0
    property int escapes: 0
    M3Dialog {
        id: dialog
        title: "Record"
        closePolicy: Popup.NoAutoClose
        defaultButton: save
        onCancelRequested: escapes++
        contentItem: ColumnLayout {
            M3TextField { objectName: "amount"; label: "Amount" }
            NoteField { objectName: "note"; label: "Note" }
        }
        buttons: [
            M3Button { objectName: "cancel"; kind: "text"; text: "Cancel"; onClicked: cancels++ },
            M3Button { id: save; objectName: "save"; text: "Save"; onClicked: saves++ }
        ]
    }
}
)"));
    QObject* dialog = root->property("dialog").value<QObject*>();
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "open");
    QQuickItem* amount = nullptr;
    // The lambda stores the item it finds and also waits for it to be visible, since the dialog's
    // content need not be on view as soon as open() returns. Keys sent earlier could miss the
    // field.
    ASSERT_TRUE(
        waitUntil([&] { return (amount = findItem(window->contentItem(), "amountInput")) && amount->isVisible(); }));
    QQuickItem* note = findItem(window->contentItem(), "note");
    QQuickItem* save = findItem(window->contentItem(), "save");
    QQuickItem* cancel = findItem(window->contentItem(), "cancel");
    ASSERT_TRUE(note && save && cancel);
    const auto count = [&](const char* name) { return root->property(name).toInt(); };

    amount->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(count("saves"), 1) << "Return in a field presses the default button";
    // The keypad's Enter is a different key code from Return. The button is enabled again
    // afterwards because the note's checks below need it to count.
    save->setEnabled(false);
    QTest::keyClick(window.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(count("saves"), 1) << "not while it is disabled";
    save->setEnabled(true);

    // The note: Tab leaves it both ways; Ctrl+Tab and Ctrl+Return type into it.
    note->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_A);
    QTest::keyClick(window.get(), Qt::Key_B);
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
    // Two letters, a tab and a line break, one for each key sent. The same text is expected again
    // after the plain Tab, which proves that it only moved the focus.
    EXPECT_EQ(note->property("text").toString(), "ab\t\n");
    EXPECT_EQ(count("saves"), 1) << "Ctrl+Return is the note's";
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_FALSE(note->hasActiveFocus()) << "Tab leaves the note";
    EXPECT_EQ(note->property("text").toString(), "ab\t\n") << "without typing a tab";
    note->forceActiveFocus();
    // Qt delivers Shift+Tab as a key of its own, Backtab with Shift held, so that is what has to
    // be sent.
    QTest::keyClick(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(amount->hasActiveFocus()) << "Shift+Tab goes back to the field before";
    note->forceActiveFocus();
    // Plain Return goes past the note to the default button, taking saves from 1 to 2, while
    // Ctrl+Return above was typed and left it at 1.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(count("saves"), 2) << "Return in the note is the dialog's";

    // A focused button comes before the default one: cancels goes to 1 and saves must stay at 2,
    // so the key is not handled twice.
    cancel->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(count("cancels"), 1) << "Return presses the focused button, not the default";
    EXPECT_EQ(count("saves"), 2);

    // Popup.NoAutoClose keeps the popup from closing itself on Escape, so the key only raises
    // cancelRequested. The handler in this scene merely counts, which is why the dialog must still
    // be visible.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(count("escapes"), 1) << "Escape goes to the dialog's guard";
    EXPECT_TRUE(dialog->property("visible").toBool()) << "which decides whether it closes";
}

// The spinner turns smoothly: between two frames a millisecond apart neither end of the arc jumps,
// across the grow and shrink phases and the turn's wrap alike, and the arc spans 10° to 300°.
TEST(BusyArcTest, ArcMovesWithoutJumpsWithinItsSpan)
{
    using tessary::ui::busyArcAngles;
    // The shorter way round the circle between two angles: 359 and 1 are 358 apart, which becomes
    // 360 - 358 = 2. Without this the step past a full turn would count as a jump.
    const auto apart = [](double a, double b) {
        const double d = std::fmod(std::abs(a - b), 360.0);
        return std::min(d, 360.0 - d);
    };
    double shortest = 360, longest = 0;
    tessary::ui::BusyArcAngles last = busyArcAngles(0);
    for (qint64 ms = 1; ms <= 13000; ++ms) {
        const tessary::ui::BusyArcAngles now = busyArcAngles(ms);
        ASSERT_LT(apart(now.start, last.start), 1.5) << "start at " << ms << " ms";
        // The end is start plus span. Both ends are checked because a leap of the start that the
        // span made up for would leave the end still, and a leap of the span alone would not show
        // at the start.
        ASSERT_LT(apart(now.start + now.span, last.start + last.span), 1.5) << "end at " << ms << " ms";
        shortest = std::min(shortest, now.span);
        longest = std::max(longest, now.span);
        last = now;
    }
    // The limits must be reached as well as kept: an arc with a fixed span of 100° would pass the
    // checks for jumps but fail here.
    EXPECT_NEAR(shortest, 10, 0.5);
    EXPECT_NEAR(longest, 300, 0.5);
}

TEST(BusyArcTest, FramesComeAtTheDisplaysRateOrAtMostSixtyASecond)
{
    // The time is 1000 / rate rounded up, so frames never come faster than the rate: 60 gives 16.7
    // and so 17, 30 gives 33.3 and so 34, and 50 gives exactly 20. A rate of 144 is held to 60,
    // and 0 or a negative rate counts as 60 too.
    const struct {
        qreal refreshRate;
        int frameMs;
    } cases[] = {{60, 17}, {30, 34}, {50, 20}, {144, 17}, {0, 17}, {-1, 17}};
    for (const auto& c : cases)
        EXPECT_EQ(tessary::ui::busyArcFrameMs(c.refreshRate), c.frameMs) << c.refreshRate;
}

// Frames are drawn only while the spinner runs and is on view.
TEST_F(ControlsTest, BusyIndicatorDrawsOnlyWhileRunningAndOnView)
{
    std::unique_ptr<QQuickItem> root(load(R"(
import QtQuick
import Tessary.UiKit
Item {
    property bool busy: true
    property bool shown: true
    Item {
        visible: shown
        M3BusyIndicator { objectName: "spinner"; running: busy }
    }
}
)"));
    QQuickItem* arc = item(root.get(), "busyArc");
    ASSERT_NE(arc, nullptr);
    // Reads the property anew on each call, so it serves both the direct checks and the wait
    // further down.
    const auto animating = [arc] { return arc->property("animating").toBool(); };
    EXPECT_TRUE(animating());
    // busy stays true here; only the item around the spinner is hidden. The arc must therefore go
    // by whether it can really be seen and not just by its own running flag.
    root->setProperty("shown", false);
    EXPECT_FALSE(animating()) << "hidden by its parent";
    root->setProperty("shown", true);
    EXPECT_TRUE(animating());
    window->hide();
    EXPECT_FALSE(animating()) << "its window hidden";
    window->show();
    // Hiding counts at once, but a window shown again may take a while to come back on view, so
    // this check waits.
    EXPECT_TRUE(waitUntil(animating));
    // Comes after the spinner is seen animating again, as otherwise a false result could still be
    // due to the hidden window.
    root->setProperty("busy", false);
    EXPECT_FALSE(animating()) << "stopped";
}
