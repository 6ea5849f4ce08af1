// The login page in a window (no server): what it shows after start-up, names and tab order for
// the desktop's accessibility interface, completion while typing, layout by width, the busy dialog.
#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "ui_kit/login/secure_storage_notice.h"
#include "ui_kit/login/solid_login_model.h"
#include "ui_kit/login_services/auth_handler.h"
#include "ui_kit/login_services/busy_dialog.h"
#include "ui_kit/login_services/login_status_notifier.h"
#include "ui_kit/login_services/theme_notifier.h"
#include "ui_kit/navigation/solid_app_flow.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/security_key/security_key_manager.h"
#include "ui_kit/tests/quick_fixture.h"
#include "ui_kit/tests/task_outcome.h"

#include <QAccessible>
#include <QQuickStyle>
#include <QSignalSpy>

using namespace tessary;
using namespace tessary::ui;

namespace {

// Loads the real QML page into the fixture's window with empty in-memory stores, so that start-up
// finds no login to restore and settles on the card. The tests act through clicks and keys where
// they can, and use the model to check the state behind the page.
class LoginPage : public QuickFixture {
protected:
    // Runs once, before any page is loaded: Qt Quick Controls fixes its style when the controls
    // are first imported, and a later call has no effect. Accessibility is switched on by hand, as
    // no screen reader does so in a test run.
    static void SetUpTestSuite()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QAccessible::setActive(true);
    }

    void SetUp() override
    {
        QuickFixture::SetUp();
        // The stores come before the page, because its start-up reads the preferences and the
        // saved login as soon as it is loaded.
        platform::PlatformServices::provide<platform::PreferencesStore>(platform::makeMemoryPreferencesStore());
        platform::PlatformServices::provide<platform::SecureStore>(platform::makeMemorySecureStore());
        saved = SolidLoginModel::hooks();
        // Records the server that Register was pressed for and answers false in place of opening
        // the dialog, so no test waits on it.
        SolidLoginModel::hooks().openRegister = [this](QPointer<QQuickItem>, QString server) -> QCoro::Task<bool> {
            registeredOn << server;
            co_return false;
        };
        // The doubled backslash leaves an escape for QML to read, so the title has two lines.
        page = load("import QtQuick\nimport Tessary.UiKit\nSolidLogin { title: \"Tessary\\nMonitor\"; "
                    "defaultServer: \"http://localhost:3000/\" }");
        ASSERT_NE(page, nullptr);
        model = page->property("model").value<SolidLoginModel*>();
        ASSERT_NE(model, nullptr);
        // Start-up runs asynchronously and hides the card behind the progress indicator. Waiting
        // here lets the tests use the controls at once. A failed assertion in SetUp also keeps
        // GoogleTest from running the test body with null pointers.
        ASSERT_TRUE(waitUntil([&] { return !model->showProgress(); }));
    }

    // The hook captures this fixture, so it is taken out before the fixture goes away.
    void TearDown() override
    {
        SolidLoginModel::hooks() = saved;
        QuickFixture::TearDown();
    }

    QQuickItem* item(const char* name) { return findItem(page, QString::fromLatin1(name)); }
    // Gives a readable placeholder when there is no interface, so a comparison fails with a clear
    // text and the test does not crash on a null pointer.
    static QString accessibleName(QObject* target)
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target);
        return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
    }

    QQuickItem* page = nullptr;
    SolidLoginModel* model = nullptr;
    SolidLoginHooks saved;
    QStringList registeredOn;
};

} // namespace

TEST_F(LoginPage, ControlsAreNamedAndTabbedInReadingOrder)
{
    EXPECT_TRUE(item("loginCard")->isVisible());
    EXPECT_FALSE(item("loginProgress")->isVisible());
    // Object names on the left, which the tests search by, and on the right the names that
    // assistive tools read out. The two are independent, so a new label on a control needs a
    // change here while a new object name breaks the lookup.
    const struct {
        const char* object;
        const char* name;
    } names[] = {
        {"serverInputInput", "Solid Server"},
        {"loginButton", "Login"},
        {"registerButton", "Register"},
        {"themeButton", "Theme"},
        {"serverListButton", "Servers"},
        {"staySignedIn", "Stay signed in"},
        {"tryAnotherWebId", "Try another WebID"},
    };
    for (const auto& n : names) {
        QQuickItem* target = item(n.object);
        ASSERT_NE(target, nullptr) << n.object;
        EXPECT_EQ(accessibleName(target), n.name) << n.object;
    }
    EXPECT_TRUE(item("versionText")->property("text").toString().startsWith("Version "));

    // From Login the focus goes to Register and then straight to the server field, so the theme
    // and server-list buttons are not stops on the way.
    item("loginButton")->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(item("registerButton")->hasActiveFocus());
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(item("serverInputInput")->hasActiveFocus());
}

// The kit's own settings: this app's page has Login and Register only; Info and Continue appear
// when their styles ask, Continue only where the page may be left without a login, and every
// shown button takes its label and colours from its style and its place in the Tab order.
TEST_F(LoginPage, ButtonsFollowTheirStylesAndSkipLogin)
{
    // The item is still found on the page, merely hidden. A button left out altogether would make
    // the lookup, and so this check, fail differently.
    EXPECT_FALSE(item("infoButton")->isVisible());
    EXPECT_FALSE(item("continueButton")->isVisible());
    EXPECT_EQ(item("loginButton")->property("text").toString(), "Login");
    EXPECT_EQ(item("registerButton")->property("text").toString(), "Register");

    const QByteArray settings = R"(
import QtQuick
import Tessary.UiKit
SolidLogin {
    title: "Tessary"
    defaultServer: "http://localhost:3000/"
    loginButtonStyle: LoginButtonStyle { label: "Sign in"; background: "#123456"; foreground: "#fedcba" }
    changeKeyButtonStyle: ChangeKeyButtonStyle { label: "New key" }
    infoButtonStyle: InfoButtonStyle { visible: true }
    continueButtonStyle: ContinueButtonStyle { visible: true }
    messageConfig: SnackbarConfig { durationMs: 4500 }
    loginTheme: SolidLoginTheme { light: SolidLoginPalette { background: "#ffeedd" } }
}
)";
    // Both runs use the same QML, and skipLoginEnabled is passed in as the initial value. Whatever
    // differs between them therefore comes from that one property.
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip login enabled" : "waits for a login");
        QQuickItem* other = load(settings, {{"skipLoginEnabled", skip}});
        ASSERT_NE(other, nullptr);
        auto* otherModel = other->property("model").value<SolidLoginModel*>();
        ASSERT_TRUE(waitUntil([&] { return !otherModel->showProgress(); }));
        // Searches within the second page. The fixture's own page is still loaded and has items
        // with the same object names, so item() would find the wrong ones.
        const auto in = [&](const char* name) { return findItem(other, QString::fromLatin1(name)); };
        EXPECT_EQ(in("loginButton")->property("text").toString(), "Sign in");
        EXPECT_EQ(accessibleName(in("loginButton")), "Sign in");
        EXPECT_EQ(in("loginButton")->property("containerColor").value<QColor>(), QColor("#123456"));
        EXPECT_EQ(in("loginButton")->property("contentColor").value<QColor>(), QColor("#fedcba"));
        EXPECT_TRUE(in("infoButton")->isVisible());
        EXPECT_EQ(in("infoButton")->property("text").toString(), "Info");
        // The style asks for the button in both runs, but it appears just in the one that may skip
        // the login. The style alone is not enough.
        EXPECT_EQ(in("continueButton")->isVisible(), skip);
        EXPECT_EQ(otherModel->continueShown(), skip);
        EXPECT_EQ(SolidAuthHandler::instance().changeKeyButtonStyle()->label(), "New key")
            << "kept for the key manager once the page has gone";

        // Three presses of Tab from Login. With Continue shown they reach Continue, Register and
        // Info; without it the hidden button is passed over, and the third press gets as far as
        // the server field.
        in("loginButton")->forceActiveFocus();
        QStringList order;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(window.get(), Qt::Key_Tab);
            order << window->activeFocusItem()->objectName();
        }
        EXPECT_EQ(order,
            skip ? QStringList({"continueButton", "registerButton", "infoButton"})
                 : QStringList({"registerButton", "infoButton", "serverInputInput"}));

        QSignalSpy shown(&SolidMessages::instance(), &SolidMessages::shown);
        // No duration is given, so the signal's second argument must come from the page's
        // messageConfig, which here says 4500.
        SolidMessages::instance().show("Saved.");
        ASSERT_EQ(shown.count(), 1);
        EXPECT_EQ(shown.at(0).at(1).toInt(), 4500) << "the configured duration when none is named";
        // Sets the mode explicitly, because the configured colour belongs to the light palette and
        // would not show under a dark one.
        SolidThemeNotifier::instance().setThemeMode("light");
        EXPECT_EQ(
            other->property("palette").value<QObject*>()->property("background").value<QColor>(), QColor("#ffeedd"));

        // Starts from the login screen in both runs, since the first check of a run must not find
        // the app already open.
        SolidAppFlow::instance().showLogin();
        // Where the button is hidden there is nothing to click, so the model is called directly.
        // This shows that the rule is kept by the model and not merely by hiding the button.
        if (skip)
            click(other, "continueButton");
        else
            otherModel->continueToApp();
        // The wait ends as soon as the app opens, so the run that expects it can allow 4000 ms.
        // The other run expects nothing to happen and has to sit out its whole limit, which is why
        // that is just 300 ms.
        EXPECT_EQ(waitUntil([] { return SolidAppFlow::instance().screen() == SolidAppFlow::Screen::app; },
                      std::chrono::milliseconds(skip ? 4000 : 300)),
            skip)
            << "without a login Continue opens the app only where allowed";
        // Removed before the next run, so that two pages of this test do not share the window and
        // the Tab order.
        delete other;
    }
    // The page handed these settings to objects that outlive it. Without the defaults put back,
    // later tests would get the 4500 ms duration and the New key label.
    SolidMessages::instance().configure(SnackbarConfig());
    SolidAuthHandler::instance().configureChangeKeyButton(ChangeKeyButtonStyle());
}

TEST_F(LoginPage, TypingCompletesAKnownServerWithTheTailSelected)
{
    QQuickItem* input = item("serverInputInput");
    EXPECT_EQ(input->property("text").toString(), "http://localhost:3000/");
    input->forceActiveFocus();
    // Selects the default address, so the first key typed replaces it and is not added to its end.
    QMetaObject::invokeMethod(input, "selectAll");
    typeText("https://solidc");
    EXPECT_EQ(input->property("text").toString(), "https://solidcommunity.net/");
    // The typed text ends in solidc, and the completion supplies the rest, from ommunity onwards.
    // Keeping that part selected means the next key overwrites it, so a user can go on typing a
    // different address.
    EXPECT_EQ(input->property("selectedText").toString(), "ommunity.net/");
    EXPECT_EQ(model->serverText(), "https://solidcommunity.net/");

    click(page, "registerButton");
    // Register works with the completed address, not with the part typed so far.
    EXPECT_EQ(registeredOn, QStringList{"https://solidcommunity.net/"});
}

TEST_F(LoginPage, TheCardGivesThePictureRoomOnlyWhenWide)
{
    QQuickItem* picture = item("loginImage");
    window->resize(1280, 800);
    // The page gets its size explicitly besides the window, as it was loaded at a size of its own.
    // At 1280 wide the picture takes seven twelfths, about 746.7.
    page->setSize(QSizeF(1280, 800));
    EXPECT_FALSE(model->narrow());
    EXPECT_DOUBLE_EQ(picture->width(), 1280.0 * 7 / 12);
    // The window stays at 1280 while the page shrinks, so this also shows that the layout follows
    // the page's width. Here the picture takes the full 560 and no longer shares the width with
    // the card.
    page->setSize(QSizeF(560, 800));
    EXPECT_TRUE(model->veryNarrow());
    EXPECT_DOUBLE_EQ(picture->width(), 560.0);
    EXPECT_DOUBLE_EQ(item("loginCard")->x(), 28.0);
    EXPECT_GE(item("loginCard")->height(), 500.0);
}

TEST_F(LoginPage, TheThemeButtonTogglesTheMode)
{
    // The notifier is shared by the tests, so the mode is set before the click; the result depends
    // on it. From light, one click leads to system.
    SolidThemeNotifier::instance().setThemeMode("light");
    click(page, "themeButton");
    EXPECT_EQ(SolidThemeNotifier::instance().mode(), "system");
}

TEST_F(LoginPage, TheBusyDialogsCancelClosesItAndRunsTheCancel)
{
    // Keeps the copied text in memory, so the check does not depend on the desktop's clipboard and
    // leaves the user's own content alone.
    struct MemoryClipboard : platform::Clipboard {
        QString value;
        QString text() const override { return value; }
        void setText(const QString& text) override { value = text; }
    };
    auto clipboard = std::make_shared<MemoryClipboard>();
    platform::PlatformServices::provide<platform::Clipboard>(clipboard);
    bool cancelled = false;
    // A guarded pointer, which turns null if the dialog object is destroyed, so the check below
    // tells a dialog that is there from one that is gone.
    QPointer<SolidBusyDialog> busy
        = SolidBusyDialog::show(page, QStringLiteral("Logging in..."), [&] { cancelled = true; });
    ASSERT_TRUE(busy);
    QObject* popup = openPopup("busyDialog");
    ASSERT_NE(popup, nullptr);
    // Qt Quick places popups in the window's overlay and not inside the page, so the search starts
    // from the window's content.
    const auto inDialog = [&](const char* name) { return findItem(window->contentItem(), QString::fromLatin1(name)); };
    // Asks for a width as well as visibility, since an item in a collapsed layout can count as
    // visible while taking up no room.
    const auto shown = [](QQuickItem* i) { return i && i->isVisible() && i->width() > 0; };
    EXPECT_FALSE(shown(inDialog("busyCopyLinkButton"))) << "no address before the login has waited";
    // A click outside does not close it.
    clickOutside();
    EXPECT_TRUE(popup->property("visible").toBool());

    // The login page's address, to open by hand when no browser came up.
    const QString address = "http://localhost:3000/.oidc/auth?client_id=x&state=y";
    // The dialog is already open when the address arrives, so the link and its button have to
    // appear in place.
    busy->offerLink(address);
    ASSERT_TRUE(waitUntil([&] { return shown(inDialog("busyCopyLinkButton")); }));
    EXPECT_EQ(inDialog("busyLink")->property("text").toString(), address);
    QTest::qWait(50); // the dialog re-centres on its new height
    click(popup, "busyCopyLinkButton");
    EXPECT_EQ(clipboard->value, address);
    EXPECT_EQ(inDialog("busyCopyLinkButton")->property("text").toString(), "Link copied");
    // Taken out again so that later tests do not write to this test's clipboard.
    platform::PlatformServices::remove<platform::Clipboard>();

    click(popup, "busyCancelButton");
    EXPECT_TRUE(cancelled);
    // The callback has run by the time the click returns, but the popup may need a moment to
    // close, so this part is waited for.
    EXPECT_TRUE(waitUntil([&] { return openPopups() == 0; }));
}

TEST_F(LoginPage, TheLogoutDialogAsksThenLogsOutToTheLoginScreen)
{
    // With a WebID the question names the first part of its path as the user and the host without
    // the port. An empty WebID leaves nothing to name, so the application's name is used.
    EXPECT_EQ(logoutQuestion("http://localhost:3000/liam/profile/card#me", "Tessary"), "Log out liam from localhost?");
    EXPECT_EQ(logoutQuestion("", "Tessary"), "Log out from the remote Solid Server for Tessary?");

    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "Log out" : "Cancel");
        // Begins each run in the app, so that after Cancel the unchanged screen can be told from a
        // move to the login.
        SolidAppFlow::instance().showApp();
        QSignalSpy loggedOut(&SolidAuthHandler::instance(), &SolidAuthHandler::loggedOut);
        // Optional, because false is a valid answer: an empty value means that the dialog is still
        // open.
        std::optional<bool> result;
        QString error;
        // The running task is held in a variable while the dialog waits for its answer, and result
        // is filled in when it ends.
        auto running = keepOutcome(logoutPopup(page), result, error);
        QObject* dialog = openPopup("confirmDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->property("title").toString(), "Log out");
        EXPECT_EQ(
            dialog->property("text").toString(), "Log out from the remote Solid Server for " + displayAppName() + "?");
        click(dialog, confirm ? "confirmButton" : "cancelButton");
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, confirm);
        // The signal goes out for a confirmed logout alone, so its listeners are not told of a
        // question that was cancelled.
        EXPECT_EQ(loggedOut.count(), confirm ? 1 : 0);
        EXPECT_EQ(SolidAppFlow::instance().screen(), confirm ? SolidAppFlow::Screen::login : SolidAppFlow::Screen::app);
    }
}

TEST_F(LoginPage, LoginRequiredLeadsToTheLoginScreenOnlyWhenChosen)
{
    for (const bool logIn : {false, true}) {
        SCOPED_TRACE(logIn ? "Log In" : "Cancel");
        SolidAppFlow::instance().showApp();
        // Stays empty until a button is pressed, which lets the test show that the click outside
        // gave no answer at all, as opposed to a false one.
        std::optional<bool> result;
        QString error;
        auto running = keepOutcome(showLoginRequiredAndHandle(page), result, error);
        QObject* dialog = openPopup("confirmDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->property("title").toString(), "Login Required");
        EXPECT_EQ(
            dialog->property("text").toString(), "Please log in to your Pod first before caching the security key.");
        clickOutside();
        EXPECT_FALSE(result.has_value()); // a click outside does not close it
        click(dialog, logIn ? "confirmButton" : "cancelButton");
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, logIn);
        EXPECT_EQ(SolidAppFlow::instance().screen(), logIn ? SolidAppFlow::Screen::login : SolidAppFlow::Screen::app);
    }
}

// The key manager's Cache without a login asks the Login Required question: Cancel keeps the
// manager open, Log In closes it and opens the login screen.
TEST_F(LoginPage, CachingTheKeyWithoutALoginAsksToLogInFirst)
{
    for (const bool logIn : {false, true}) {
        SCOPED_TRACE(logIn ? "Log In" : "Cancel");
        SolidAppFlow::instance().showApp();
        SolidSecurityKeyManager manager("Tessary Security Keys", page);
        // The manager does not close itself but asks to be closed, so the request is what the test
        // counts.
        QSignalSpy closes(&manager, &SolidSecurityKeyManager::closeRequested);
        bool done = false;
        QString error;
        auto running = keepOutcome(manager.cacheTask(), done, error);
        QObject* dialog = openPopup("confirmDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->property("title").toString(), "Login Required");
        click(dialog, logIn ? "confirmButton" : "cancelButton");
        ASSERT_TRUE(waitUntil([&] { return done; }));
        // Turning down the login is an ordinary end of the task and not an error.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(closes.count(), logIn ? 1 : 0);
        EXPECT_EQ(SolidAppFlow::instance().screen(), logIn ? SolidAppFlow::Screen::login : SolidAppFlow::Screen::app);
        // Nothing is expected to open, so the search runs for its full limit; 200 ms keeps that
        // short. The key would be of no use without a login, so the question about the login comes
        // first and ends the task either way.
        EXPECT_EQ(openPopup("cacheKeyDialog", std::chrono::milliseconds(200)), nullptr) << "no key asked for";
    }
}

TEST_F(LoginPage, TheSnapKeyringDialogGivesItsCommandToSelectAndCopy)
{
    struct MemoryClipboard : platform::Clipboard {
        QString value;
        QString text() const override { return value; }
        void setText(const QString& text) override { value = text; }
    };
    auto clipboard = std::make_shared<MemoryClipboard>();
    platform::PlatformServices::provide<platform::Clipboard>(clipboard);
    // Holds both signs that the notice depends on: the refusal by AppArmor and the name of the
    // desktop's secret service.
    const QString error
        = "secure store read failed (7, NoSecretService): denied by AppArmor for org.freedesktop.Secret.Service";
    // The notice needs all its conditions at once. The right error with an empty snap name gives
    // none, and neither does a refusal by AppArmor that does not mention the keyring. Both leave
    // the caller without a command to offer.
    EXPECT_FALSE(snapKeyringNotice(error, "")) << "not a snap";
    EXPECT_FALSE(snapKeyringNotice("denied by AppArmor", "tessary")) << "not the keyring";
    const auto notice = snapKeyringNotice(error, "tessary");
    ASSERT_TRUE(notice);

    bool done = false;
    QString failure;
    auto task = keepOutcome(showSnapKeyringDialog(page, *notice), done, failure);
    QObject* dialog = openPopup("snapKeyringDialog");
    ASSERT_NE(dialog, nullptr);
    QQuickItem* command = findItem(window->contentItem(), "snapCommand");
    ASSERT_NE(command, nullptr);
    // The command is built from the snap name passed above, so tessary appears in it before the
    // colon.
    EXPECT_EQ(command->property("text").toString(), "sudo snap connect tessary:password-manager-service");
    // Read-only but selectable: the command cannot be altered by accident, yet can still be copied
    // by hand if the button does not help.
    EXPECT_TRUE(command->property("readOnly").toBool());
    EXPECT_TRUE(command->property("selectByMouse").toBool());
    EXPECT_EQ(accessibleName(findItem(window->contentItem(), "copyCommandButton")), "Copy");

    QQuickItem* copied = findItem(window->contentItem(), "snapCommandNotice");
    ASSERT_NE(copied, nullptr);
    // Checked before the click, so that the notice seen afterwards is known to come from it.
    EXPECT_FALSE(copied->isVisible());
    click(dialog, "copyCommandButton");
    EXPECT_EQ(clipboard->value, "sudo snap connect tessary:password-manager-service");
    EXPECT_TRUE(copied->isVisible());
    EXPECT_EQ(copied->property("text").toString(), "Command copied.");
    // The 30 seconds are an upper limit and not a delay; the wait ends once the notice has gone.
    // It must come after the checks above, which need the notice still on show.
    EXPECT_TRUE(waitUntil([&] { return !copied->isVisible(); }, std::chrono::seconds(30)))
        << "the notice goes by itself";

    click(dialog, "okButton");
    // The task ends with the OK button and not with the copying, so the dialog stays open for a
    // user who wants to read the command again.
    EXPECT_TRUE(waitUntil([&] { return done; }));
    platform::PlatformServices::remove<platform::Clipboard>();
}
