// The login page's flow against the shared test pod server: the login agent plays the browser and
// the real authorization-code flow runs through the loopback port. The key prompt, the Register
// dialog and the network diagnosis are the page's hooks; everything else is real.
#include "auth/dpop/dpop_key_manager.h"
#include "auth/session/auth_data_manager.h"
#include "auth/session/auth_session.h"
#include "auth/session/solid_auth_session_store.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/keys/key_storage.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/session/login_pod_session.h"
#include "pod/session/login_session.h"
#include "testing/login_agent/login_agent.h"
#include "testing/pod-server/pod_server_fixture.h"
#include "ui_kit/login/restored_start.h"
#include "ui_kit/login/solid_login_model.h"
#include "ui_kit/login_services/login_status_notifier.h"
#include "ui_kit/navigation/solid_app_flow.h"
#include "ui_kit/navigation/solid_messages.h"
#include "ui_kit/tests/gtest_qt.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::ui;
using platform::runSync;
using tessary::testing::LoginAgent;
using tessary::testing::podServer;

namespace {

// The one key shared by initialise(), which sets the pod up with it, and the stay-signed-in test,
// which later hands it to KeyManager. The two uses must agree, as the second login there works on
// the pod the first use created.
const QString kKey = QStringLiteral("liam's flow key 7");

// The services, the login state, the screen and the hooks used here are process-wide, so a test
// would inherit what the one before it left. The fixture gives each test fresh in-memory stores
// and its own app directory on the shared pod server, and puts the hooks back afterwards.
class LoginFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stores are provided before the resets below, so that whatever those read or clear
        // belongs to this test's stores and not to the previous test's.
        store = platform::makeMemorySecureStore();
        platform::PlatformServices::provide<platform::SecureStore>(store);
        platform::PlatformServices::provide<platform::PreferencesStore>(platform::makeMemoryPreferencesStore());
        // The login is also held in static memory, which outlives a store. Without this reset a
        // test could begin logged in although its store is empty.
        auth::AuthDataManager::resetInMemoryState();
        auth::DpopKeyManager::clearInstance();
        runSync(pod::KeyManager::clear());
        useAgent();
        SolidAppFlow::instance().showLogin();
        SolidLoginStatusNotifier::instance().markLoggedOut();
        // Called for its side effect: taking the flag also clears it, so a prompt declined in an
        // earlier test is not seen in this one.
        SolidLoginStatusNotifier::instance().takeKeyPromptDeclined();

        SolidLoginHooks& hooks = SolidLoginModel::hooks();
        // Copied before the first change, because hooks() hands out a reference to the shared
        // object. The lambdas below capture this fixture and would point at a destroyed object if
        // they stayed installed after the test.
        saved = hooks;
        // Stands in for the key dialog: it counts the calls and answers at once with keyAnswer,
        // which a test sets to false to play a user who declines.
        hooks.askForKey = [this]() -> QCoro::Task<bool> {
            ++keyPrompts;
            co_return keyAnswer;
        };
        // The fixed answer lets a test build the expected text with connectionFailureMessage and
        // the same status. The recorded addresses show whether the page asked for a diagnosis, and
        // for which server.
        hooks.diagnose = [this](QString address) -> QCoro::Task<NetworkStatus> {
            diagnosed << address;
            co_return NetworkStatus::reachable;
        };
        hooks.showSecureStorageError = [this](QPointer<QQuickItem>, QString error) -> QCoro::Task<void> {
            storageErrors << error;
            co_return;
        };
        // Eight characters of a random UUID, giving a name such as login-flow-1a2b3c4d. The
        // account is shared by the tests, so a new directory is what makes its pod look untouched
        // by this app.
        appDir = QStringLiteral("login-flow-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        // Created last, so it records the messages from here on and none from the resets above.
        spy = std::make_unique<QSignalSpy>(&SolidMessages::instance(), &SolidMessages::shown);
    }

    void TearDown() override { SolidLoginModel::hooks() = saved; }

    // The account's email and password overwrite those in extra, so a caller uses extra just for
    // other options, such as tamperRedirect. The agent is a new object and replaces the launcher
    // in use, so its opened addresses and finished flows are counted afresh.
    void useAgent(LoginAgent::Options extra = {})
    {
        const auto& account = podServer().account(QStringLiteral("liam"));
        extra.email = account.email;
        extra.password = account.password;
        agent = std::make_shared<LoginAgent>(extra);
        platform::PlatformServices::provide<platform::UrlLauncher>(agent);
    }

    // Builds the page's model without any QML, setting by name the properties a page would
    // otherwise set. The client id, redirect address and server come from the same fixture, since
    // an authorization server accepts a login request just for a client and redirect address it
    // knows.
    std::unique_ptr<SolidLoginModel> page()
    {
        auto model = std::make_unique<SolidLoginModel>();
        model->setProperty("appDirectory", appDir);
        model->setProperty("oidcClientId", podServer().clientId);
        model->setProperty("redirectUris", QStringList{podServer().redirectUri});
        model->setDefaultServer(podServer().baseUrl);
        return model;
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        // One entry per emitted signal, with the text as its first argument. Most checks look for
        // a text in this list and do not compare the whole list, so further messages do not
        // disturb them.
        for (const QList<QVariant>& call : *spy)
            texts << call.first().toString();
        return texts;
    }

    // The pod's folders and files, all of them or all but `except`.
    void initialise(const QString& except = {})
    {
        // Needs a login, as the structure test reads the pod. The default folder and file lists
        // take no directory, so the active session is told which one to use before they are built.
        pod::PodSession::active().setAppDirName(appDir);
        // Just what is missing gets created, so a second call completes the first: after a call
        // that left out permissions-log.ttl, a plain initialise() adds that file and leaves the
        // rest as it is.
        const pod::StructureTestResult missing
            = runSync(pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles()));
        QStringList files;
        // The slash makes the whole file name count: with permissions-log.ttl as the exception,
        // logs/permissions-log.ttl is left out, while a name such as old-permissions-log.ttl would
        // still be created. Folders are not filtered.
        for (const QString& file : missing.files)
            if (except.isEmpty() || !file.endsWith(QLatin1Char('/') + except))
                files << file;
        runSync(pod::initPod(kKey, missing.folders, files));
    }

    // Uses the page's own function, so the expected messages follow whatever name the test program
    // runs under.
    QString appName() const { return appNameForMessages(QCoreApplication::applicationName()); }

    // Kept besides being provided as a service, so that a test can look at the stored entries
    // directly.
    std::shared_ptr<platform::SecureStore> store;
    std::shared_ptr<LoginAgent> agent;
    SolidLoginHooks saved;
    int keyPrompts = 0;
    bool keyAnswer = true;
    QStringList diagnosed;
    QStringList storageErrors;
    QString appDir;
    // Held by pointer because a spy is bound to its signal when constructed, and that happens in
    // SetUp.
    std::unique_ptr<QSignalSpy> spy;
};

// One pod is taken from empty to complete, and then through two restarts. The blocks build on each
// other: the pod's files, the saved login and the running counts carry over, so they cannot be
// reordered or run alone.
TEST_F(LoginFlow, EachStateOfThePodLeadsToItsScreen)
{
    const auto& liam = podServer().account(QStringLiteral("liam"));

    // An empty server field logs in to the default server; the pod has nothing of this app yet.
    auto model = page();
    model->setServerText(QString());
    runSync(model->performLogin());
    EXPECT_EQ(agent->finishedFlows(), 1);
    ASSERT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::setup);
    QVariantMap info = SolidAppFlow::instance().setupInfo();
    EXPECT_FALSE(info.value("updateMode").toBool());
    // The names listed are the missing files. One of the key files is enough to show that the
    // setup screen was given the result of the structure test.
    EXPECT_TRUE(info.value("result").toMap().value("fileNames").toStringList().contains("enc-keys.ttl"));
    EXPECT_TRUE(
        shownTexts().contains("The Pod is not initialised for the " + appName() + " app. Setting up your Pod..."));
    // The WebID is stored although the setup has not been completed: it depends on the login, not
    // on the state of the pod.
    EXPECT_EQ(platform::preferences()->getString("veltrix_last_webid"), std::optional<QString>(liam.webId));
    EXPECT_EQ(SolidLoginStatusNotifier::instance().webId(), liam.webId);
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(keyPrompts, 0);

    // Keys there, the log missing: update mode, and the saved login is used without the browser.
    initialise(QStringLiteral("permissions-log.ttl"));
    // Back to the login screen first; otherwise the setup screen left by the block above would
    // satisfy the next screen check by itself. The spy is cleared for the same reason.
    SolidAppFlow::instance().showLogin();
    spy->clear();
    runSync(model->performLogin());
    // Still the one address from the first login, so the browser was not used again.
    EXPECT_EQ(agent->openedUrls().size(), 1);
    ASSERT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::setup);
    info = SolidAppFlow::instance().setupInfo();
    EXPECT_TRUE(info.value("updateMode").toBool());
    // An exact comparison: the file left out by initialise() is the single one reported, which is
    // what separates an update from a first setup.
    EXPECT_EQ(info.value("result").toMap().value("fileNames").toStringList(), QStringList{"permissions-log.ttl"});
    EXPECT_TRUE(shownTexts().contains("Logged in with your previously saved session."));
    EXPECT_TRUE(shownTexts().contains("The Pod needs updating for the " + appName() + " app."));

    // Everything there: the key prompt, then the app. A declined prompt is remembered for the app.
    initialise();
    SolidAppFlow::instance().showLogin();
    keyAnswer = false;
    runSync(model->performLogin());
    EXPECT_EQ(keyPrompts, 1);
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::app);
    // Reading the flag this way also clears it, so the next line finds it false. The app thus
    // learns of a declined prompt once.
    EXPECT_TRUE(SolidLoginStatusNotifier::instance().takeKeyPromptDeclined());
    EXPECT_FALSE(SolidLoginStatusNotifier::instance().keyPromptDeclined());
    EXPECT_TRUE(runSync(pod::isPodStructureInitialised()));

    // The next start restores the login and opens the app without asking for anything.
    auth::AuthDataManager::resetInMemoryState();
    SolidAppFlow::instance().showLogin();
    // A new model with the in-memory login cleared plays a new process. The stores are still those
    // from SetUp, so what the earlier logins saved is there to be restored.
    auto restarted = page();
    runSync(restarted->pageStart(nullptr));
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::app);
    // Unchanged from the declined prompt above: a restored start does not repeat the question.
    EXPECT_EQ(keyPrompts, 1);
    EXPECT_EQ(agent->openedUrls().size(), 1);
    EXPECT_TRUE(restarted->startupDone());
    EXPECT_TRUE(restarted->autoLoginChecking()); // the page is leaving: it keeps its progress indicator

    // Nothing stored: the page waits on its card.
    runSync(pod::deleteLogIn());
    auth::AuthDataManager::resetInMemoryState();
    SolidAppFlow::instance().showLogin();
    auto empty = page();
    runSync(empty->pageStart(nullptr));
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::login);
    EXPECT_FALSE(empty->showProgress());
    EXPECT_EQ(empty->serverText(), podServer().baseUrl);
}

// The same incomplete pod leads to different ends. A login made by the user goes on to the setup
// screen, while one restored at start-up is given up and the user is asked to log in.
TEST_F(LoginFlow, ARestoredLoginToAnIncompletePodIsDroppedWithAMessage)
{
    auto model = page();
    runSync(model->performLogin());
    ASSERT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::setup);
    SolidAppFlow::instance().showLogin();
    // Clears the memory but not the store, so pageStart finds a saved login to restore. Without a
    // saved login the page would just wait, and the message below would not appear.
    auth::AuthDataManager::resetInMemoryState();
    spy->clear();
    auto restarted = page();
    runSync(restarted->pageStart(nullptr));
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::login);
    EXPECT_TRUE(
        shownTexts().contains("Your Pod directory structure is not initialised or is incomplete. Please log in to "
                              "initialise your Pod."));
    // The login itself is gone, not merely the screen changed.
    EXPECT_FALSE(runSync(auth::isUserLoggedIn()));
    EXPECT_FALSE(restarted->showProgress());
}

// An origin includes the port, so a login saved for the pod server does not count for another
// port, even on the same host.
TEST_F(LoginFlow, ALoginOnAnotherOriginIsDiscardedBeforeTheBrowserLogin)
{
    auto model = page();
    runSync(model->performLogin());
    ASSERT_TRUE(runSync(auth::isUserLoggedIn()));
    SolidAppFlow::instance().showLogin();
    spy->clear();

    // Nothing listens there: the browser login fails, and the diagnosis says why.
    model->setServerText(QStringLiteral(" http://localhost:1/ "));
    runSync(model->performLogin());
    // The new login failed, and the old one is gone as well: it was discarded first and is not
    // kept to fall back on.
    EXPECT_FALSE(runSync(auth::isUserLoggedIn()));
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::login);
    // The typed address had a blank on either side. The diagnosis and the message get it without
    // them.
    EXPECT_EQ(diagnosed, QStringList{"http://localhost:1/"});
    EXPECT_TRUE(shownTexts().contains(connectionFailureMessage(
        "Unable to authenticate with http://localhost:1/.", "http://localhost:1/", NetworkStatus::reachable)));
    EXPECT_FALSE(model->busy());
}

TEST_F(LoginFlow, AStructureTestThatFailsShowsTheDiagnosis)
{
    // No login: the structure test cannot run.
    auto model = page();
    // Enters the flow after the point where performLogin would have logged in, which is the
    // simplest way to make the structure test fail while the server is running.
    runSync(model->proceedWithPodSetup(podServer().baseUrl));
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::login);
    EXPECT_EQ(diagnosed, QStringList{podServer().baseUrl});
    EXPECT_TRUE(shownTexts().contains(
        connectionFailureMessage("Unable to check your Pod.", podServer().baseUrl, NetworkStatus::reachable)));
}

TEST_F(LoginFlow, CancelStopsTheLoginQuietlyAndTheNextLoginWorks)
{
    auto model = page();
    // The user presses Cancel while the browser shows the provider's page.
    struct Cancelling : platform::UrlLauncher {
        SolidLoginModel* model;
        // Reports that a browser was opened but sends no answer to the loopback port, so the login
        // is left waiting and the cancel is what ends it.
        bool openUrl(const QUrl&) override
        {
            // The delay lets openUrl return and the login begin to wait; cancelling inside this
            // call would test an earlier moment. The timer can fire because runSync keeps the
            // event loop going, and the model is still alive since performLogin has not returned
            // by then.
            QTimer::singleShot(300, [m = model] { m->cancelLogin(); });
            return true;
        }
    };
    auto cancelling = std::make_shared<Cancelling>();
    cancelling->model = model.get();
    platform::PlatformServices::provide<platform::UrlLauncher>(cancelling);
    runSync(model->performLogin());
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::login);
    EXPECT_FALSE(model->busy());
    // A cancel is the user's own choice, so it leads neither to a diagnosis nor to a message that
    // the login failed.
    EXPECT_TRUE(diagnosed.isEmpty());
    EXPECT_TRUE(shownTexts().filter("Unable").isEmpty()) << shownTexts().join('|').toStdString();
    QTcpServer port;
    // Listening here succeeds just if the cancelled login has closed its own listener. Were the
    // port still held, the next login could not receive its redirect.
    EXPECT_TRUE(port.listen(QHostAddress::LocalHost, 4400)) << port.errorString().toStdString();
    // Given back at once, as the login below needs the same port.
    port.close();

    useAgent();
    runSync(model->performLogin());
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::setup);
}

TEST_F(LoginFlow, APortTakenByAnotherProgramIsNamed)
{
    // Holds the loopback port until the end of the test, so the login cannot listen for its
    // redirect.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 4400));
    auto model = page();
    runSync(model->performLogin());
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::login);
    // The port is claimed before the browser opens. In the other order the user would log in, and
    // the redirect with the code would reach the other program.
    EXPECT_TRUE(agent->openedUrls().isEmpty());
    EXPECT_FALSE(shownTexts().filter("Another program on this computer is using port 4400").isEmpty())
        << shownTexts().join('|').toStdString();
}

// A refusal the login can name is said in its words, not guessed at from the network.
TEST_F(LoginFlow, ADeniedConsentOrNoBrowserIsSaidInWords)
{
    struct NoBrowser : platform::UrlLauncher {
        bool openUrl(const QUrl&) override { return false; }
    };
    // Turns the server's successful redirect into the OAuth error answer for a refused consent:
    // code=abc&state=s becomes state=s&error=access_denied. The state is kept, because the client
    // uses it to match an answer to its request.
    const auto denyConsent = [](QUrl url) {
        QUrlQuery query(url);
        query.removeAllQueryItems("code");
        query.removeAllQueryItems("iss");
        query.addQueryItem("error", "access_denied");
        url.setQuery(query);
        return url;
    };
    const struct {
        const char* what;
        bool browser;
        const char* words;
    } cases[] = {
        {"consent denied", true, "The login was cancelled in the browser."},
        {"no browser", false, "No browser could be opened for the login."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoginAgent::Options options;
        options.tamperRedirect = denyConsent;
        // Done in both cases to begin with a new agent. In the second case NoBrowser then replaces
        // it as the launcher, so the altered redirect plays no part there.
        useAgent(options);
        if (!c.browser)
            platform::PlatformServices::provide<platform::UrlLauncher>(std::make_shared<NoBrowser>());
        spy->clear();
        diagnosed.clear();
        auto model = page();
        runSync(model->performLogin());
        EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::login);
        const QStringList said = shownTexts().filter(QString::fromLatin1(c.words));
        // Exactly one message carries the words: the reason is neither missing nor said twice.
        ASSERT_EQ(said.size(), 1) << shownTexts().join('|').toStdString();
        EXPECT_TRUE(said.first().startsWith("Unable to authenticate with ")) << said.first().toStdString();
        EXPECT_TRUE(diagnosed.isEmpty());
        EXPECT_FALSE(model->busy());
    }
}

TEST_F(LoginFlow, WithoutStaySignedInTheNextStartForgetsTheLoginAndTheKey)
{
    {
        auto model = page();
        // The box starts ticked, so one toggle unticks it. The choice is stored at once, before
        // any login, as the next line shows.
        model->toggleStaySignedIn();
        EXPECT_EQ(platform::preferences()->getBool("veltrix_stay_signed_in"), std::optional<bool>(false));
        runSync(model->performLogin());
        ASSERT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::setup);
        initialise();
        // Follows initialise(), so the pod already holds the key files made with this same key.
        runSync(pod::KeyManager::setSecurityKey(kKey));
        SolidAppFlow::instance().showLogin();
        runSync(model->performLogin());
        ASSERT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::app);
        EXPECT_EQ(agent->finishedFlows(), 2); // each login with the box unticked goes through the browser
        // The login leaves this mark for the next start. The stored login and key remain usable
        // until then and are removed when a page starts and finds the mark.
        EXPECT_EQ(platform::preferences()->getBool("veltrix_clear_session_on_startup"), std::optional<bool>(true));
        // Shows that there is a stored key to forget; without this the check after the restart
        // could pass on an empty store.
        ASSERT_TRUE(runSync(store->contains(pod::KeyStorage::kSecurityKeyEntry)));
    }
    auth::AuthDataManager::resetInMemoryState();
    runSync(pod::KeyManager::clear(true));
    SolidAppFlow::instance().showLogin();
    auto restarted = page();
    runSync(restarted->pageStart(nullptr));
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::login);
    EXPECT_FALSE(runSync(store->contains(QString::fromLatin1(auth::AuthDataManager::storageKey))));
    EXPECT_FALSE(runSync(store->contains(pod::KeyStorage::kSecurityKeyEntry)));
    // The tokens are looked up through their own store type, since the entry checked above is just
    // one part of what a login leaves behind.
    auto tokens = auth::createSolidTokenStore();
    for (const QString& key : {QStringLiteral("ormond_issuer_uri"), QStringLiteral("ormond_rsa_private"),
             QStringLiteral("ormond_rsa_public"), QStringLiteral("oidc_tokens")})
        EXPECT_FALSE(runSync(tokens->contains(key))) << key.toStdString();
    // The preference is an optional, so this checks that no value exists at all: the mark is
    // removed once acted on, not set to false. A stored false would fail here.
    EXPECT_FALSE(platform::preferences()->getBool("veltrix_clear_session_on_startup"));
}

// A restored login to a pod set up before: the key files and the first screen's documents leave
// together, nothing is asked for twice, and the structure check waits until the app has started.
TEST_F(LoginFlow, ARestoredStartAsksOnceForEverythingAndChecksTheStructureAfter)
{
    // Two logins prepare the pod: the first makes it possible to create the files, and the second
    // finds them complete and opens the app.
    auto model = page();
    runSync(model->performLogin());
    initialise();
    SolidAppFlow::instance().showLogin();
    runSync(model->performLogin());
    ASSERT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::app);

    // The next start, in a session of its own that notes every request it signs.
    QStringList sent;
    pod::PodSessionSetup setup = pod::loginSessionSetup(appDir);
    // The capture copies the original signer before the assignment replaces it, so the wrapper
    // calls the original and not itself. Entries have the form of the method, a blank and the
    // address. The list is captured by reference and is declared before the setup and the session,
    // so it outlives both.
    setup.signer = [&sent, signer = setup.signer](QUrl url, QByteArray method) {
        sent << QString::fromLatin1(method) + QLatin1Char(' ') + url.toString();
        return signer(url, method);
    };
    // Not passed to anything below: constructing it makes it the active session, which is how the
    // page's requests come to be recorded.
    pod::PodSession counted(setup);
    auth::AuthDataManager::resetInMemoryState();
    SolidAppFlow::instance().showLogin();
    auto restarted = page();
    // Given relative to the app directory, as the expected address further down shows.
    restarted->setProperty("firstReads", QStringList{QStringLiteral("data/accounts.ttl")});
    runSync(restarted->pageStart(nullptr));
    ASSERT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::app);
    const QString app = pod::getDirUrl(appDir);
    // What the app reads first takes the answers already asked for.
    runSync(pod::checkResourceStatus(pod::getFileUrl(pod::getEncKeyPath())));
    (void)runSync(pod::fetchResource(app + QStringLiteral("data/accounts.ttl")));
    // A copy, so that the requests of the structure check further down do not enter the comparison
    // of what was sent at the start.
    const QStringList atStart = sent;
    for (const QString& first : {QStringLiteral("encryption/enc-keys.ttl"), QStringLiteral("encryption/ind-keys.ttl"),
             QStringLiteral("encryption/key-change.ttl"), QStringLiteral("data/accounts.ttl")})
        EXPECT_TRUE(atStart.contains(QStringLiteral("GET ") + app + first)) << first.toStdString();
    // The logs folder is not among the first reads, so a request for it would mean that the
    // structure check had already begun.
    for (const QString& request : atStart)
        EXPECT_FALSE(request.contains(QStringLiteral("/logs/")))
            << "the structure check ran first: " << request.toStdString();

    // Runs the check that the start put off. The request for the log file below proves that it
    // took place, and the screen stays on the app because the pod is complete.
    runSync(finishRestoredStart());
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::app);
    EXPECT_TRUE(sent.contains(QStringLiteral("GET ") + app + QStringLiteral("logs/permissions-log.ttl")));
    // Covers the start, the app's first reads and the check together: the check reuses the answers
    // for files already fetched. The method is part of an entry, so a GET and a HEAD of one
    // address count separately.
    for (const QString& request : sent)
        EXPECT_EQ(sent.count(request), 1) << "asked twice: " << request.toStdString();
    // Once the start is over, a read asks the pod again.
    (void)runSync(pod::fetchResource(app + QStringLiteral("data/accounts.ttl")));
    // One request from the start and one from the read just made: the kept answers are no longer
    // used after finishRestoredStart, so later reads see changes in the pod.
    EXPECT_EQ(sent.count(QStringLiteral("GET ") + app + QStringLiteral("data/accounts.ttl")), 2);
}

// A key file gone since the pod was found complete: the start's own reads see it, and the login
// ends as a start that checked first ends it.
TEST_F(LoginFlow, ARestoredStartThatFindsAKeyFileMissingDropsTheLogin)
{
    auto model = page();
    runSync(model->performLogin());
    initialise();
    SolidAppFlow::instance().showLogin();
    runSync(model->performLogin());
    ASSERT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::app);
    // Makes sure the pod counted as complete before the file goes; otherwise the test would repeat
    // the case of a pod that was not set up.
    ASSERT_TRUE(runSync(pod::isPodStructureInitialised()));
    // Removes the file while the saved login stays as it was, so the restored start sets out as
    // for a complete pod and meets the gap when it reads its key files.
    runSync(pod::deleteResource(pod::getFileUrl(pod::getIndKeyPath()), pod::ResourceContentType::any));

    auth::AuthDataManager::resetInMemoryState();
    SolidAppFlow::instance().showLogin();
    spy->clear();
    auto restarted = page();
    runSync(restarted->pageStart(nullptr));
    EXPECT_EQ(SolidAppFlow::instance().screen(), SolidAppFlow::Screen::login);
    EXPECT_TRUE(
        shownTexts().contains("Your Pod directory structure is not initialised or is incomplete. Please log in to "
                              "initialise your Pod."));
    // The result matches that of a pod never set up: the message is shown and the login is
    // dropped, so the next step is a login by the user.
    EXPECT_FALSE(runSync(auth::isUserLoggedIn()));
}

} // namespace

// The order matters. GoogleTest takes its own flags out of the arguments before Qt sees them, and
// the application object exists before the session, timers and sockets that need its event loop.
// The session is declared last and so destroyed first. It names no app directory, because each
// test has its own.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    tessary::pod::PodSession session(tessary::pod::loginSessionSetup());
    return RUN_ALL_TESTS();
}
