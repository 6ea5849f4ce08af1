#include "quick_fixture.h"

#include "ui_kit/controls/busy_arc.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QElapsedTimer>
#include <QQuickStyle>

using namespace std::chrono_literals;

namespace {

QString accessibleName(QObject* object)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

} // namespace

// Under the Material style the app runs with: the kit must override what that style would draw.
class ControlsTest : public QuickFixture {
protected:
    static void SetUpTestSuite()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QAccessible::setActive(true);
    }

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
        EXPECT_EQ(button->property("font").value<QFont>().capitalization(), QFont::MixedCase) << kind;
        EXPECT_EQ(accessibleName(button), "Keep editing") << kind;
        EXPECT_GE(button->height(), 40) << kind;
    }
    EXPECT_EQ(accessibleName(item(root.get(), "icon")), "Refresh") << "an icon button is named by its tip";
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
    const qreal heightWithSupport = amount->height();
    amount->setProperty("errorText", "Not a number");
    EXPECT_FALSE(item(amount, "supportingText")->isVisible()) << "the error replaces the supporting text";
    EXPECT_TRUE(item(amount, "amountError")->isVisible());
    EXPECT_EQ(item(amount, "amountError")->property("text").toString(), "Not a number");
    EXPECT_EQ(amount->height(), heightWithSupport) << "no jump when the error appears";

    QQuickItem* secretInput = item(root.get(), "secretInput");
    ASSERT_NE(secretInput, nullptr);
    EXPECT_EQ(secretInput->property("echoMode").toInt(), 2 /* TextInput.Password */);
    QAccessibleInterface* secretIface = QAccessible::queryAccessibleInterface(secretInput);
    ASSERT_NE(secretIface, nullptr);
    EXPECT_TRUE(secretIface->state().passwordEdit);
    QQuickItem* secret = item(root.get(), "secret");
    click(secret, "passwordEye");
    EXPECT_EQ(secretInput->property("echoMode").toInt(), 0) << "the eye shows the password";
    click(secret, "passwordEye");
    EXPECT_EQ(secretInput->property("echoMode").toInt(), 2) << "and hides it again";

    // Tab goes from field to field, past the eye.
    secretInput->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(item(root.get(), "nextInput")->hasActiveFocus());

    QQuickItem* lockedInput = item(root.get(), "lockedInput");
    ASSERT_NE(lockedInput, nullptr);
    EXPECT_TRUE(item(item(root.get(), "locked"), "readOnlyLock")->isVisible());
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
    QTest::qWait(50);
    EXPECT_EQ(type->height(), item(root.get(), "amountInput")->height());
    EXPECT_EQ(type->y() + type->baselineOffset(), amount->y() + amount->baselineOffset());
    EXPECT_EQ(type->y(), amount->y()) << "the boxes line up when the baselines do";
    EXPECT_EQ(accessibleName(type), "Type");
}

TEST_F(ControlsTest, DateFieldIsReachedByTabAndOpensThePickerWithSpace)
{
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
    const auto tips = [&] {
        const QList<QObject*> all = root->findChildren<QObject*>();
        return std::count_if(all.begin(), all.end(), [](QObject* o) { return o->inherits("QQuickToolTip"); });
    };
    EXPECT_EQ(tips(), 0) << "no tip is made before the pointer comes to it";
    QElapsedTimer rested;
    rested.start();
    QTest::mouseMove(window.get(), QPoint(680, 120));
    QQuickItem* text = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        text = findItem(window->contentItem(), QStringLiteral("toolTipText"));
        return text && text->isVisible() && text->width() > 0;
    }, 2500ms));
    // Qt's coarse timers may fire up to 5% early.
    EXPECT_GE(rested.elapsed(), 900) << "the tip waits for the pointer to rest a second";
    EXPECT_EQ(tips(), 1);
    QTest::qWait(100);
    const QRectF tip = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    const QRectF aim = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    EXPECT_TRUE(tip.left() < aim.right() && tip.right() > aim.left()) << "overlaps the target's columns: " << tip.left() << "–" << tip.right();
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
    auto* popupItem = dialog->property("contentItem").value<QQuickItem*>()->parentItem();
    EXPECT_EQ(accessibleName(popupItem), "Delete entry?");
    QQuickItem* confirm = findItem(window->contentItem(), "confirmButton");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->property("kind").toString(), "danger");
    QQuickItem* cancel = findItem(window->contentItem(), "cancelButton");
    ASSERT_NE(cancel, nullptr);
    EXPECT_LT(cancel->mapToScene({0, 0}).x(), confirm->mapToScene({0, 0}).x()) << "the confirming button comes last";
}

// The spinner turns smoothly: between two frames a millisecond apart neither end of the arc jumps,
// across the grow and shrink phases and the turn's wrap alike, and the arc spans 10° to 300°.
TEST(BusyArcTest, ArcMovesWithoutJumpsWithinItsSpan)
{
    using tessary::ui::busyArcAngles;
    const auto apart = [](double a, double b) {
        const double d = std::fmod(std::abs(a - b), 360.0);
        return std::min(d, 360.0 - d);
    };
    double shortest = 360, longest = 0;
    tessary::ui::BusyArcAngles last = busyArcAngles(0);
    for (qint64 ms = 1; ms <= 13000; ++ms) {
        const tessary::ui::BusyArcAngles now = busyArcAngles(ms);
        ASSERT_LT(apart(now.start, last.start), 1.5) << "start at " << ms << " ms";
        ASSERT_LT(apart(now.start + now.span, last.start + last.span), 1.5) << "end at " << ms << " ms";
        shortest = std::min(shortest, now.span);
        longest = std::max(longest, now.span);
        last = now;
    }
    EXPECT_NEAR(shortest, 10, 0.5);
    EXPECT_NEAR(longest, 300, 0.5);
}

TEST(BusyArcTest, FramesComeAtTheDisplaysRateOrAtMostSixtyASecond)
{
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
    const auto animating = [arc] { return arc->property("animating").toBool(); };
    EXPECT_TRUE(animating());
    root->setProperty("shown", false);
    EXPECT_FALSE(animating()) << "hidden by its parent";
    root->setProperty("shown", true);
    EXPECT_TRUE(animating());
    window->hide();
    EXPECT_FALSE(animating()) << "its window hidden";
    window->show();
    EXPECT_TRUE(waitUntil(animating));
    root->setProperty("busy", false);
    EXPECT_FALSE(animating()) << "stopped";
}
