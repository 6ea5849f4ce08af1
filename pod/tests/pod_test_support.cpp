#include "pod/tests/pod_test_support.h"

#include "auth/session/auth_data_manager.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "platform/url_launcher.h"
#include "pod/address/pod_paths.h"
#include "pod/http/pod_http_client.h"
#include "pod/resources/app_resources.h"
#include "pod/session/login_pod_session.h"
#include "pod/session/login_session.h"
#include "testing/login_agent/login_agent.h"

#include <QCoreApplication>
#include <QMutex>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tessary::pod::testing {
namespace {

QMutex logMutex;
QStringList& loggedLines()
{
    static QStringList lines;
    return lines;
}
QStringList& secrets()
{
    static QStringList values;
    return values;
}
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&logMutex);
        loggedLines().append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Checks the whole run's log for secrets once every test has finished.
class SecretsNeverLogged : public ::testing::Environment {
public:
    void SetUp() override { previousHandler = qInstallMessageHandler(collect); }
    void TearDown() override
    {
        QMutexLocker lock(&logMutex);
        for (const QString& secret : secrets())
            for (const QString& line : loggedLines())
                EXPECT_FALSE(line.contains(secret)) << "a secret reached the log: " << line.left(80).toStdString();
    }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new SecretsNeverLogged);

std::atomic<quint64> signedRequests{0};

// The test program's session: the login's, counting every request it signs.
PodSessionSetup countingLoginSetup()
{
    PodSessionSetup setup = loginSessionSetup();
    setup.signer = [signer = setup.signer](QUrl url, QByteArray method) {
        ++signedRequests;
        return signer(url, method);
    };
    return setup;
}

} // namespace

quint64 podRequestCount()
{
    return signedRequests;
}

void ensureApp()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "pod_tests";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    // Lives as long as the program: tests that need another signer or WebID make their own on top.
    if (!PodSession::activeOrNull())
        new PodSession(countingLoginSetup());
}

QString loginOnce(const QString& accountName)
{
    static QString webId;
    if (webId.isEmpty())
        webId = login(accountName);
    return webId;
}

QString login(const QString& accountName)
{
    ensureApp();
    // The login runs in a helper process that leaves it in this session's keyring: the redirect
    // port is fixed by the client document and shared with other test programs on the machine, so
    // a login that lost the port is simply tried again.
    bool loggedIn = false;
    for (int attempt = 0; attempt < 20 && !loggedIn; ++attempt) {
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(TESSARY_POD_TEST_LOGIN), QStringList{accountName});
        loggedIn
            = helper.waitForFinished(120000) && helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0;
        if (!loggedIn)
            QThread::msleep(1000);
    }
    if (!loggedIn)
        throw std::runtime_error("the test login failed");
    const std::optional<LoginResult> login = platform::runSync(tryRestoreSession());
    if (!login)
        throw std::runtime_error("the test login could not be restored");
    registerSecret(login->data.accessToken);
    return login->webId;
}

int loginInHelper(const QString& accountName)
{
    const auto& server = tessary::testing::podServer();
    const auto& account = server.account(accountName);
    platform::PlatformServices::provide<platform::UrlLauncher>(std::make_shared<tessary::testing::LoginAgent>(
        tessary::testing::LoginAgent::Options{account.email, account.password, {}, true}));
    // The login screen's order: prewarm for the default server, then the login itself.
    platform::PlatformServices::provide<platform::PreferencesStore>(platform::makeMemoryPreferencesStore());
    platform::preferences()->setString(QStringLiteral("defaultPodServer"), server.baseUrl);
    platform::runSync(prewarmSolidAuthenticate(server.clientId, QStringList{server.redirectUri}));
    const QUrl redirect(server.redirectUri);
    for (int attempt = 0; attempt < 240; ++attempt) {
        QTcpServer probe;
        if (probe.listen(QHostAddress(redirect.host()), quint16(redirect.port())))
            break;
        QThread::msleep(250);
    }
    const std::optional<LoginResult> login
        = platform::runSync(solidAuthenticate(server.baseUrl, server.clientId, QStringList{server.redirectUri}));
    return login ? 0 : 1;
}

QString useFreshAppDir(const QString& label)
{
    const QString name = label + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8);
    PodSession::active().setAppDirName(name);
    return name;
}

QStringList logLines()
{
    QMutexLocker lock(&logMutex);
    return loggedLines();
}

void registerSecret(const QString& secret)
{
    if (!secret.isEmpty())
        secrets().append(secret);
}

} // namespace tessary::pod::testing
