/*
 * Loads a small QML shell around the failure listener and checks which dialogs it opens for
 * reported write failures. Reports go through the shared SolidWriteFailures instance, which
 * outlives a single test, so each test acknowledges the dialogs it causes and leaves nothing for
 * the next one.
 */
#include "quick_fixture.h"

#include "ui_kit/services/solid_write_failures.h"

#include <QPointer>

using namespace tessary::ui;

namespace {

const QByteArray kShell = R"(
import QtQuick
import Tessary.UiKit
SolidWriteFailureListener {
    Rectangle { objectName: "firstScreen"; anchors.fill: parent; color: "white" }
}
)";

} // namespace

class WriteFailureListenerTest : public QuickFixture {
protected:
    // The text of the open "Save failed" dialog, after which it is closed with OK.
    QString acknowledge()
    {
        QObject* dialog = openPopup("messageDialog");
        // The marker text makes the caller's comparison fail readably, and no null pointer is
        // used.
        if (!dialog)
            return QStringLiteral("<no dialog>");
        EXPECT_EQ(dialog->property("title").toString(), "Save failed");
        const QString text = dialog->property("text").toString();
        // The dialog may be destroyed while it closes; QPointer then turns null, which counts as
        // closed. Waiting for this keeps the next call from picking up the same dialog.
        QPointer<QObject> shown(dialog);
        click(dialog, "okButton");
        waitUntil([&] { return !shown || !shown->property("visible").toBool(); });
        return text;
    }
};

TEST_F(WriteFailureListenerTest, ShowsAFailureReportedBeforeTheFirstFrame)
{
    // Reported before the shell is loaded, so the text has to wait in the instance until a
    // listener comes.
    SolidWriteFailures::instance().report("Could not record the entry in your Pod.\n\nException: offline");
    std::unique_ptr<QQuickItem> shell(load(kShell));
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(acknowledge(), "Could not record the entry in your Pod.\n\nException: offline");
    EXPECT_FALSE(SolidWriteFailures::instance().hasWaiting());
}

TEST_F(WriteFailureListenerTest, ShowsFailuresOneAfterAnotherInOrder)
{
    std::unique_ptr<QQuickItem> shell(load(kShell));
    ASSERT_NE(shell, nullptr);
    // Gives the shell time to show, so these reports meet a running listener, unlike in the test
    // before.
    QTest::qWait(100);
    auto& failures = SolidWriteFailures::instance();
    failures.report("first");
    ASSERT_NE(openPopup("messageDialog"), nullptr);
    failures.report("second");
    failures.report("third");
    QTest::qWait(100);
    EXPECT_EQ(openPopups(), 1) << "one dialog at a time";
    EXPECT_EQ(acknowledge(), "first");
    EXPECT_EQ(acknowledge(), "second");
    EXPECT_EQ(acknowledge(), "third");
    // All three reports are acknowledged, so no further dialog may open.
    EXPECT_EQ(openPopup("messageDialog", std::chrono::milliseconds(300)), nullptr);
}

// What happened stays in words; the technical detail only shows once "Details" is pressed.
TEST_F(WriteFailureListenerTest, KeepsTheDetailBehindDetails)
{
    std::unique_ptr<QQuickItem> shell(load(kShell));
    ASSERT_NE(shell, nullptr);
    SolidWriteFailures::instance().report(
        "Could not save.\n\nCan't reach your pod.", "PodConnectionError: Connection refused");
    QObject* dialog = openPopup("messageDialog");
    ASSERT_NE(dialog, nullptr);
    QQuickItem* details = findItem(window->contentItem(), "messageDialogDetails");
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(details->isVisible());
    click(dialog, "detailsButton");
    EXPECT_TRUE(waitUntil([&] { return details->isVisible(); }));
    EXPECT_EQ(details->property("text").toString(), "PodConnectionError: Connection refused");
    EXPECT_EQ(acknowledge(), "Could not save.\n\nCan't reach your pod.");
}
