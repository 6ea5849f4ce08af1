// Change Pod Password against the shared test pod server, on an account of its own; then the real
// login (the login agent plays the browser) with the new password.
#include "account_api/css_account.h"
#include "auth/dpop/dpop_key_manager.h"
#include "auth/session/auth_data_manager.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "pod/session/login_pod_session.h"
#include "pod/session/login_session.h"
#include "testing/login_agent/login_agent.h"
#include "testing/pod-server/pod_server_fixture.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/scaffold/change_password_popup.h"
#include "ui_kit/tests/gtest_qt.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::ui;
using platform::runSync;
using tessary::testing::LoginAgent;
using tessary::testing::podServer;

namespace {

// The steps build on each other and share one account: a wrong attempt, the real change, a check
// that the old password is refused, then a login with the new one.
TEST(ChangePodPassword, TheNewPasswordLogsInAndTheOldOneNoLonger)
{
    // Stores and auth state are replaced before anything else, so a login or key left from earlier
    // cannot make the login at the end succeed.
    platform::PlatformServices::provide<platform::SecureStore>(platform::makeMemorySecureStore());
    platform::PlatformServices::provide<platform::PreferencesStore>(platform::makeMemoryPreferencesStore());
    auth::AuthDataManager::resetInMemoryState();
    auth::DpopKeyManager::clearInstance();

    const QString server = podServer().baseUrl;
    // Id128 gives 32 hex digits without dashes or braces. Ten of them keep the email and passwords
    // distinct from run to run, so a repeated run does not meet an existing account.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString email = "pw-" + tag + "@tessary.test";
    const QString oldPassword = "old-pass-" + tag;
    const QString newPassword = "new-pass-" + tag;
    const std::optional<QString> podUrl = runSync(pod::createCssAccount(email, oldPassword, "pw" + tag, server));
    ASSERT_TRUE(podUrl.has_value());
    // Created before the first attempt, so the counts below run from zero: 1 after the wrong
    // password, 2 after the right one.
    QSignalSpy messages(&SolidMessages::instance(), &SolidMessages::shown);

    // Builds a fresh card per call, fills its four fields, runs the submit task to its end and
    // returns the flag that the submit sets. Whether the card asked to close goes out through the
    // reference.
    const auto attempt = [&](const QString& current, bool& closed) {
        const auto changed = std::make_shared<bool>(false);
        const std::unique_ptr<SecurityKeyUI> card
            = makeChangePasswordCard(*podUrl + "profile/card#me", server, changed);
        QSignalSpy closes(card.get(), &SecurityKeyUI::closeRequested);
        card->setText(0, email.toUpper()); // the server's record is found whatever the case
        card->setText(1, current);
        card->setText(2, newPassword);
        card->setText(3, newPassword);
        EXPECT_TRUE(card->canSubmit());
        runSync(card->submitTask());
        closed = closes.count() > 0;
        return *changed;
    };
    // Starts as true, so the check for false below only passes if the attempt really wrote it.
    bool closed = true;
    EXPECT_FALSE(attempt("not-the-password", closed));
    EXPECT_FALSE(closed) << "the dialog stays for a second try";
    // ASSERT rather than EXPECT, because the lines after it index into the recorded messages.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Incorrect email or current password!");
    EXPECT_EQ(messages.at(0).at(1).toInt(), 7000);

    EXPECT_TRUE(attempt(oldPassword, closed));
    EXPECT_TRUE(closed);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.at(1).at(0).toString(), "Successfully changed the account password!");
    EXPECT_EQ(messages.at(1).at(1).toInt(), 4000);
    EXPECT_EQ(messages.at(1).at(2).value<SolidMessages::Tone>(), SolidMessages::Tone::success);

    // Calls the account function without the card, so the exception type itself is checked and not
    // just a message text.
    EXPECT_THROW(runSync(pod::changeCssAccountPassword(email, "third-pass", oldPassword, server)),
        pod::CssWrongCredentialsException)
        << "the old password is gone";

    // The test keeps its own shared pointer, since it reads the agent's last error and flow count
    // after handing it over as the launcher.
    const auto agent = std::make_shared<LoginAgent>(LoginAgent::Options{email, newPassword, {}, true});
    platform::PlatformServices::provide<platform::UrlLauncher>(agent);
    const std::optional<pod::LoginResult> login
        = runSync(pod::solidAuthenticate(server, podServer().clientId, QStringList{podServer().redirectUri}));
    ASSERT_TRUE(login.has_value()) << agent->lastError().value_or("no error").toStdString();
    EXPECT_EQ(login->webId, *podUrl + "profile/card#me");
    // One finished flow shows that the login went through the agent.
    EXPECT_EQ(agent->finishedFlows(), 1);
}

TEST(ChangePodPassword, FieldRules)
{
    // All cases share these values. The text under test is passed separately, so a repeat of
    // "same" is accepted although the map holds "other".
    const SecurityKeyUI::Values all{{"account_email", "a@b.c"}, {"current_password", "same"}, {"new_password", "same"},
        {"new_password_repeat", "other"}};
    const struct {
        const char* key;
        const char* text;
        const char* error;
    } cases[] = {
        {"account_email", "", "Please enter your account email address."},
        {"account_email", "ab.c", "Please enter a valid email address."},
        {"account_email", "a@b.c", ""},
        {"current_password", "", "Please enter the current password."},
        {"new_password", "", "Please enter the new password."},
        {"new_password", "same", "New password is identical to current password."},
        {"new_password_repeat", "other", "New passwords do not match."},
        {"new_password_repeat", "same", ""},
    };
    // No error becomes an empty string, so an empty third column in the table means the text is
    // accepted.
    for (const auto& c : cases)
        EXPECT_EQ(changePasswordFieldError(c.key, c.text, all).value_or(QString()), c.error) << c.key << " " << c.text;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object comes first and, as a local, is destroyed last, so it outlives the
    // session and every test.
    QGuiApplication app(argc, argv);
    tessary::pod::PodSession session(tessary::pod::loginSessionSetup());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
