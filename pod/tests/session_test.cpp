// Login session operations: the redirect choice, a login that is already there, and the two
// logouts, each of which must leave no cache and no open pod client behind, nor a key derived
// after them.
#include "auth/session/auth_data_manager.h"
#include "auth/session/auth_session.h"
#include "auth/session/solid_auth_session_store.h"
#include "platform/platform_services.h"
#include "platform/run_sync.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_http_client.h"
#include "pod/keys/key_manager.h"
#include "pod/keys/key_storage.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/session/login_session.h"
#include "pod/tests/error_of.h"
#include "pod/tests/pod_test_support.h"
#include "testing/login_agent/login_agent.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace tessary::pod {
namespace {

using platform::runSync;

// A custom scheme wins even when listed second. Without one the first address is taken, whether
// http or https, and among several custom ones the first wins.
TEST(PickRedirectUri, PrefersACustomSchemeAddress)
{
    const struct {
        QStringList uris;
        QString expected;
    } cases[] = {
        {{"http://127.0.0.1:4400/redirect.html", "com.tessary.app:/callback"}, "com.tessary.app:/callback"},
        {{"http://127.0.0.1:4400/redirect.html"}, "http://127.0.0.1:4400/redirect.html"},
        {{"https://a.example/cb", "http://b.example/cb"}, "https://a.example/cb"},
        {{"com.tessary.app:/one", "com.tessary.app:/two"}, "com.tessary.app:/one"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickRedirectUri(c.uris), c.expected) << c.uris.join(' ').toStdString();
    // With no address there is nothing to choose, so an empty list throws instead of giving an
    // empty string.
    EXPECT_THROW(pickRedirectUri({}), std::invalid_argument);
}

const QString kKey = QStringLiteral("heidi's security key");

// The agent installed here serves this process only. testing::login signs in through a helper
// process with an agent of its own, so an address in _browser means that the code under test
// itself opened a browser.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureApp();
        // Puts the key under the check of the whole log at the end of the run.
        testing::registerSecret(kKey);
        const auto& account = tessary::testing::podServer().account(QStringLiteral("heidi"));
        _browser = std::make_shared<tessary::testing::LoginAgent>(
            tessary::testing::LoginAgent::Options{account.email, account.password, {}, true});
        platform::PlatformServices::provide<platform::UrlLauncher>(_browser);
    }

    // A login with a pod in use: key files read, a resource written and read back.
    void loginAndUseThePod()
    {
        testing::login(QStringLiteral("heidi"));
        testing::useFreshAppDir(QStringLiteral("session"));
        // The app folder is new, so its structure is still missing and initPod sets it up with
        // kKey.
        const StructureTestResult missing
            = runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
        runSync(initPod(kKey, missing.folders, missing.files));
        runSync(writePod(QStringLiteral("a.ttl"), QStringLiteral("<#a> <#b> \"c\".")));
        ASSERT_EQ(runSync(readPod(QStringLiteral("a.ttl"))), QStringLiteral("<#a> <#b> \"c\"."));
        // Without a filled cache and an open client beforehand, the checks after a logout would
        // prove nothing. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(KeyManager::hasCachedKeyFiles());
        ASSERT_TRUE(PodHttpClient::isOpen());
    }

    void expectLoggedOutAndEmpty()
    {
        // The client and the cache are looked at first, before the calls below that might touch
        // them.
        EXPECT_FALSE(PodHttpClient::isOpen());
        EXPECT_FALSE(KeyManager::hasCachedKeyFiles());
        EXPECT_FALSE(loggedInWebId());
        EXPECT_FALSE(runSync(auth::isUserLoggedIn()));
        // The resource was read before the logout, so this also shows that no earlier content is
        // served.
        EXPECT_THROW(runSync(readPod(QStringLiteral("a.ttl"))), NotLoggedInException);
    }

    std::shared_ptr<tessary::testing::LoginAgent> _browser;
};

TEST_F(Session, AStoredLoginIsHandedBackWithoutABrowser)
{
    const QString webId = testing::login(QStringLiteral("heidi"));
    const auto& server = tessary::testing::podServer();
    // The login is already in place, so this has to return it along with the profile text and
    // leave the browser unused.
    const std::optional<LoginResult> again
        = runSync(solidAuthenticate(server.baseUrl, server.clientId, QStringList{server.redirectUri}));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->webId, webId);
    EXPECT_TRUE(again->profile.contains(QStringLiteral("PersonalProfileDocument"))) << again->profile.toStdString();
    EXPECT_TRUE(_browser->openedUrls().isEmpty());
}

TEST_F(Session, SilentLogoutEmptiesTheCachesAndCanKeepTheStoredKey)
{
    loginAndUseThePod();
    EXPECT_TRUE(runSync(silentLogout(true)));
    expectLoggedOutAndEmpty();
    // The argument true keeps the stored security key, which can still be read with no login
    // present. The full logout in the next test removes it.
    EXPECT_EQ(runSync(KeyStorage::readSecurityKey()), std::optional<QString>(kKey));
}

TEST_F(Session, LogoutEmptiesEveryCacheAndForgetsTheKey)
{
    loginAndUseThePod();
    EXPECT_TRUE(runSync(logoutPod()));
    expectLoggedOutAndEmpty();
    EXPECT_FALSE(runSync(KeyStorage::readSecurityKey()));
}

TEST_F(Session, AnOutageWhileRestoringKeepsTheLoginAndSaysSo)
{
    const QString webId = testing::login(QStringLiteral("heidi"));
    // The next process finds its issuer on a port where nothing listens.
    const std::shared_ptr<platform::SecureStore> store = auth::createSolidTokenStore();
    // Remembered so that the real issuer can be put back; later logins use the same store.
    const std::optional<QString> issuer = runSync(store->read(auth::SolidAuthSessionStore::issuerKey));
    ASSERT_TRUE(issuer);
    // Listening on port 0 finds a free port, and closing it again leaves an address that refuses
    // connections.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString deadServer = QStringLiteral("http://localhost:%1/").arg(closed.serverPort());
    closed.close();
    runSync(store->write(auth::SolidAuthSessionStore::issuerKey, deadServer));
    // Dropped after the write, so the restore has to read the changed issuer from the store as a
    // new process would. With the login still in memory the dead address might never be tried.
    auth::AuthDataManager::resetInMemoryState();
    // errorOf turns the exception into text, so the issuer is restored before any check can end
    // the test.
    const std::string error = testing::errorOf([] { runSync(tryRestoreSession()); });
    runSync(store->write(auth::SolidAuthSessionStore::issuerKey, *issuer));
    // rfind from position 0 tests for a prefix; the network error after the colon is left open.
    EXPECT_EQ(error.rfind("Cannot reach the pod server at " + deadServer.toStdString() + ": ", 0), 0u) << error;

    // Nothing was forgotten: with the server back, the same login comes back without a browser.
    auth::AuthDataManager::resetInMemoryState();
    const std::optional<LoginResult> restored = runSync(tryRestoreSession());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->webId, webId);
    EXPECT_TRUE(_browser->openedUrls().isEmpty());
}

TEST_F(Session, AnEmptyClientIdFailsBeforeAnyRequest)
{
    // Removes the stored login first, as it could otherwise be handed back whatever the client id
    // is.
    runSync(deleteLogIn());
    const quint64 before = testing::podRequestCount();
    const std::optional<LoginResult> result = runSync(
        solidAuthenticate(tessary::testing::podServer().baseUrl, QString(), QStringList{"http://127.0.0.1:1/"}));
    EXPECT_FALSE(result);
    // The counter covers the requests signed by this program's pod session; the unused browser
    // shows that no login page was opened either.
    EXPECT_EQ(testing::podRequestCount(), before);
    EXPECT_TRUE(_browser->openedUrls().isEmpty());
}

// Holds a key derivation halfway, logs out, then lets it finish. The late result must neither
// reach the caller nor land in the cache.
TEST_F(Session, AKeyDerivedAfterALogoutIsNotKept)
{
    loginAndUseThePod();
    runSync(KeyManager::clear(true)); // locked: the stored key is read and derived from on next use
    // reached reports that the derivation has arrived at the gate; release keeps it there until
    // the logout is done.
    QPromise<void> reached;
    QPromise<void> release;
    reached.start();
    release.start();
    KeyManager::setDerivationGate([&]() -> QCoro::Task<void> {
        reached.finish();
        co_await release.future();
    });
    // A QCoro task starts running when called, so the derivation is already under way here; the
    // task is kept to collect its outcome after the logout.
    QCoro::Task<QByteArray> unlock = KeyManager::getMasterKey();
    // Runs the event loop until the gate is reached. Logging out earlier could end the login
    // before the derivation had begun, which is a different case.
    runSync([](QFuture<void> held) -> QCoro::Task<void> { co_await held; }(reached.future()));
    // Cleared while the first derivation still waits, so that the getMasterKey call at the end
    // does not stop at the gate.
    KeyManager::setDerivationGate({});

    // The logout must complete without waiting for the held derivation, since release is finished
    // only afterwards.
    EXPECT_TRUE(runSync(logoutPod()));
    release.finish();
    EXPECT_THROW(runSync(std::move(unlock)), NotLoggedInException);
    expectLoggedOutAndEmpty();
    // This message means that no key is left to derive from; a key kept by mistake would be
    // returned without an error.
    EXPECT_EQ(testing::errorOf([] { runSync(KeyManager::getMasterKey()); }), "You must first set the security key!")
        << "the key derived for the ended login was kept";
}

} // namespace
} // namespace tessary::pod
