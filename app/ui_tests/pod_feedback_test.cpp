/*
 * Checks what the user is told after a pod save or a pod refresh, and that a screen which has gone
 * gets no dialog. The operations run as coroutines while the test works on the message dialog:
 * openPopup finds it, acknowledge() reads and closes it, and the operation can then complete. A
 * fake store decides whether saves fail, and small lambdas play the refresh.
 */
#include "quick_fixture.h"

#include "app/elements/pod_feedback.h"
#include "task_outcome.h"
#include "ui_kit/theme/solid_theme.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include <stdexcept>

using namespace tessary;
using namespace std::chrono_literals;

namespace {

// The accounts document store: answers the given error text, or succeeds.
class FakeStore : public AccountsStore {
public:
    std::optional<QString> error;
    int saves = 0;

    QCoro::Task<AccountsLoad> loadAccounts() override { co_return AccountsLoad::of(QList<Account>()); }
    // The error is looked at after the pause, so the text set at that moment decides the result.
    QCoro::Task<SaveResult> saveAccounts(QList<Account>) override
    {
        ++saves;
        co_await QCoro::sleepFor(1ms);
        // A copy: g++ 12 moves from a member named in co_return.
        if (error)
            co_return SaveFailure{SaveFailure::Kind::refused, *error, {}};
        co_return std::nullopt;
    }
};

const QByteArray kScreen = "import QtQuick\nItem {}\n";

} // namespace

class PodFeedbackTest : public QuickFixture {
protected:
    // The open message dialog's title and text, then closes it with OK.
    std::pair<QString, QString> acknowledge()
    {
        QObject* dialog = openPopup("messageDialog");
        // Without a dialog the returned title matches no expected one, so the caller's comparison
        // fails and no null is read.
        if (!dialog)
            return {"<no dialog>", {}};
        std::pair<QString, QString> shown{dialog->property("title").toString(), dialog->property("text").toString()};
        // Closing may hide the dialog or destroy it. The guard turns null in the second case, so
        // the wait below handles both and the next search cannot pick up this dialog.
        QPointer<QObject> guard(dialog);
        click(dialog, "okButton");
        waitUntil([&] { return !guard || !guard->property("visible").toBool(); });
        return shown;
    }
};

TEST_F(PodFeedbackTest, SaveOperationsReportFailuresTheirOwnWay)
{
    auto store = std::make_shared<FakeStore>();
    AppProvider state(store);
    std::unique_ptr<QQuickItem> screen(load(kScreen));

    bool done = false;
    QString error;
    auto quiet = keepOutcome(savePodOrError(screen.get(), state), done, error);
    EXPECT_TRUE(waitUntil([&] { return done; }));
    // Absence can only be shown by waiting, here for 200 ms.
    EXPECT_EQ(openPopup("messageDialog", 200ms), nullptr) << "a save that succeeds shows nothing";
    // waitFor runs the event loop until the task ends and passes its exception on, so a failure
    // would show here.
    EXPECT_NO_THROW(QCoro::waitFor(savePodOrThrow(state)));

    store->error = "HTTP 500";
    // Still true from the first save; without the reset the later wait would pass at once.
    done = false;
    auto shown = keepOutcome(savePodOrError(screen.get(), state), done, error);
    EXPECT_EQ(acknowledge(),
        std::make_pair(QString("Save failed"),
            QString(
                "Could not save to your Pod.\n\nYour pod did not take the change. It is kept here and will be saved with your next one.")));
    EXPECT_TRUE(waitUntil([&] { return done; })) << "completes once the dialog is closed";
    EXPECT_TRUE(error.isEmpty()) << "never raises";

    QString raised;
    bool thrown = false;
    // This variant takes no screen, so the failure can only come back as an exception.
    auto throwing = keepOutcome(savePodOrThrow(state), thrown, raised);
    EXPECT_TRUE(waitUntil([&] { return !raised.isEmpty(); }));
    EXPECT_EQ(raised, "HTTP 500") << "the detail, never an \"Exception: \" prefix";
    // Two saves that succeeded and two that failed, one of each through either function.
    EXPECT_EQ(store->saves, 4);
}

TEST_F(PodFeedbackTest, RefreshSaysWhatItFound)
{
    struct Case {
        const char* name;
        int outcome; // 1 changed, 0 unchanged, -1 fails
        QString title, text, icon, role;
    };
    // The unchanged case comes twice, so that a repeated result is seen to open its dialog again.
    const Case cases[] = {
        {"unchanged", 0, "Already up to date", "Your data is already up to date with your Pod. No changes were found.",
            "check_circle", "primary"},
        {"unchanged again", 0, "Already up to date",
            "Your data is already up to date with your Pod. No changes were found.", "check_circle", "primary"},
        {"changed", 1, "Data updated", "Your data has been updated from changes made in your Pod outside this app.",
            "cloud_download", "success"},
        {"fails", -1, "Refresh failed", "Could not refresh from your Pod.\n\nAccessFailedException: HTTP 503", "error",
            "error"},
    };
    const ui::SolidTheme lightScheme;
    std::unique_ptr<QQuickItem> screen(load(kScreen));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The captured outcome lives in the lambda object and not in the coroutine, so the lambda
        // object that is called must stay alive past the pause.
        auto refresh = [outcome = c.outcome]() -> QCoro::Task<bool> {
            co_await QCoro::sleepFor(1ms);
            if (outcome < 0)
                throw std::runtime_error("AccessFailedException: HTTP 503");
            co_return outcome == 1;
        };
        auto task = handlePodRefresh(screen.get(), refresh);
        QObject* dialog = openPopup("messageDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->property("icon").toString(), c.icon);
        // The icon takes the light scheme's colour for its role, not a fixed one.
        EXPECT_EQ(
            dialog->property("iconColor").value<QColor>(), lightScheme.property(c.role.toLatin1()).value<QColor>());
        // Also closes the dialog, so the next case starts without one.
        EXPECT_EQ(acknowledge(), std::make_pair(c.title, c.text));
    }

    // A screen that went away meanwhile gets no dialog.
    auto slow = []() -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(50ms);
        co_return true;
    };
    auto task = handlePodRefresh(screen.get(), slow);
    // The screen goes while the refresh is still in its 50 ms pause. The 300 ms wait below lasts
    // well beyond that, so a dialog would have had time to open.
    screen.reset();
    EXPECT_EQ(openPopup("messageDialog", 300ms), nullptr);
}
