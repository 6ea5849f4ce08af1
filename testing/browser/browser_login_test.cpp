// The login as a browser meets it: chromium on the pod server's login and consent pages, the app's
// loopback listener answering the redirect with how the login ended.
#include "auth/dpop/dpop_key_manager.h"
#include "auth/session/auth_data_manager.h"
#include "auth/solid_auth_manager.h"
#include "auth/tests/auth_test_support.h"
#include "platform/platform_services.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::auth;
using tessary::auth::testing::run;
using tessary::testing::podServer;

namespace {

// Opens the authorization address in chromium and lets the script play the user.
class Chromium : public platform::UrlLauncher {
public:
    // The choice is what the script does about the consent, "authorize" or "cancel" in these
    // tests. The stray address is optional, and when empty it is left off the command line
    // altogether.
    Chromium(QString choice, QString stray) : _choice(std::move(choice)), _stray(std::move(stray)) { }

    // Returns as soon as the script has started, without waiting for it to end. The login must go
    // back to its event loop to answer the redirect that the script will cause, so waiting here
    // would block both sides.
    bool openUrl(const QUrl& url) override
    {
        const auto& nora = podServer().account(QStringLiteral("nora"));
        // The script's error output goes straight to the test's own, which keeps standard output
        // free for the one JSON document that pages() parses.
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral(TESSARY_BROWSER_SCRIPT), url.toString(QUrl::FullyEncoded), nora.email,
            nora.password, _choice};
        if (!_stray.isEmpty())
            args << _stray;
        _process.start(QStringLiteral("node"), args);
        return _process.waitForStarted(10000);
    }

    // What the browser showed on the app's port, once the script is done.
    QJsonArray pages()
    {
        // The loop runs meanwhile: the app's listener still has the last page to send.
        QElapsedTimer clock;
        clock.start();
        // Waiting is bounded at two minutes, with events handled in slices of up to 50 ms.
        // Blocking on the process instead would stop the listener from sending the page the script
        // is waiting for.
        while (_process.state() != QProcess::NotRunning && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // This check does not end the function. After a time-out or output that is not JSON the
        // result is an empty array, which the callers' size check then catches.
        EXPECT_EQ(_process.state(), QProcess::NotRunning);
        const QJsonObject result = QJsonDocument::fromJson(_process.readAllStandardOutput()).object();
        EXPECT_FALSE(result.contains("error")) << result.value("error").toString().toStdString();
        return result.value("pages").toArray();
    }

private:
    QString _choice;
    QString _stray;
    QProcess _process;
};

// Each test starts logged out: the secure store is replaced and the login data and DPoP key held
// in memory are dropped, so an earlier test's session cannot stand in for a real login.
class BrowserLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessary::auth::testing::ensureApp();
        platform::PlatformServices::provide<platform::SecureStore>(platform::makeMemorySecureStore());
        AuthDataManager::resetInMemoryState();
        DpopKeyManager::clearInstance();
    }

    // Must be called before authenticate(), which opens its address through the registered
    // launcher. The same object is returned so that the test can ask it for the pages afterwards.
    std::shared_ptr<Chromium> useChromium(QString choice, QString stray = {})
    {
        auto chromium = std::make_shared<Chromium>(std::move(choice), std::move(stray));
        platform::PlatformServices::provide<platform::UrlLauncher>(chromium);
        return chromium;
    }

    SolidAuthManager manager() const
    {
        SolidOidcConfig config;
        config.oidcClientId = podServer().clientId;
        config.redirectUri = QUrl(podServer().redirectUri);
        return SolidAuthManager(config);
    }

    QString webId() const { return podServer().account(QStringLiteral("nora")).webId; }
};

} // namespace

TEST_F(BrowserLogin, AStrayRedirectIsTurnedAwayAndTheRealOneSaysLoggedIn)
{
    auto chromium = useChromium(QStringLiteral("authorize"),
        QUrl(podServer().redirectUri).resolved(QUrl("?code=forged&state=forged")).toString());
    SolidAuthManager login = manager();
    const SolidAuthData data = run(login.authenticate(webId()));
    EXPECT_EQ(data.webId, webId());

    const QJsonArray pages = chromium->pages();
    // An assertion, since the indexing below needs both pages. The stray one comes first, and the
    // login succeeding shows that it did not use up the listener.
    ASSERT_EQ(pages.size(), 2);
    const QJsonObject stray = pages[0].toObject();
    EXPECT_EQ(stray.value("status").toInt(), 400);
    EXPECT_EQ(stray.value("heading").toString(), "Not this login");
    EXPECT_EQ(stray.value("favicon").toInt(), 404);
    const QJsonObject real = pages[1].toObject();
    EXPECT_EQ(real.value("status").toInt(), 200);
    EXPECT_EQ(real.value("heading").toString(), "Login finished");
    EXPECT_EQ(real.value("text").toString(), "You are logged in. You can close this window and return to Tessary.");
    EXPECT_TRUE(real.value("dark").toBool()); // the page follows the browser's dark preference
}

TEST_F(BrowserLogin, ARefusedConsentIsToldInWords)
{
    auto chromium = useChromium(QStringLiteral("cancel"));
    SolidAuthManager login = manager();
    QString error;
    try {
        run(login.authenticate(webId()));
    } catch (const std::exception& e) {
        // If the login wrongly succeeds, the text stays empty and the check on its ending fails,
        // so no separate failure is needed in the try block.
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.endsWith("The login was cancelled in the browser.")) << error.toStdString();

    const QJsonArray pages = chromium->pages();
    ASSERT_EQ(pages.size(), 1);
    const QJsonObject page = pages[0].toObject();
    // The refusal is a genuine answer to this login, so the page itself is served normally, unlike
    // the stray redirect's 400.
    EXPECT_EQ(page.value("status").toInt(), 200);
    EXPECT_EQ(page.value("heading").toString(), "Login failed");
    const QString text = page.value("text").toString();
    EXPECT_TRUE(text.startsWith("Tessary could not complete the login: ")) << text.toStdString();
    // Spaces in a redirect's query may be sent as plus signs, so one left in the text would mean
    // the server's description was shown undecoded.
    EXPECT_FALSE(text.contains('+')) << text.toStdString();
    EXPECT_TRUE(text.contains("cancel", Qt::CaseInsensitive) || text.contains("refused")) << text.toStdString();
}
