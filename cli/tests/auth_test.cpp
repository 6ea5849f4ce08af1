#include "auth/session/solid_auth_session_store.h"
#include "cli/tests/cli_runner.h"
#include "testing/login_agent/login_agent.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;
using tessary::testing::LoginAgent;
using tessary::testing::podServer;

namespace {

QCoreApplication& app()
{
    // QCoreApplication keeps references to argc and argv, so both are static and outlive it. The
    // object is created on the first call and not deleted, which avoids tearing it down among
    // other static objects at exit.
    static int argc = 1;
    static char name[] = "cli_auth_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

QProcessEnvironment cliEnvironment(const QTemporaryDir& config)
{
    // Holds only the variables the tests set; loginThroughTheCli lays them over the system
    // environment.
    QProcessEnvironment env;
    env.insert("TESSARY_OIDC_CLIENT_ID", podServer().clientId);
    env.insert("TESSARY_CONFIG_DIR", config.path());
    return env;
}

QJsonObject loggedOut()
{
    return QJsonObject({{"loggedIn", false}, {"webId", QJsonValue::Null}, {"storage", QJsonValue::Null}});
}

QJsonObject status(const QProcessEnvironment& env)
{
    const CliResult result = runCli({"status"}, {}, env);
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    // Output that is not a JSON object turns into an empty object, which matches none of the
    // expected states, so the caller's comparison fails.
    return QJsonDocument::fromJson(result.out).object();
}

// The agent's error text, or empty when the login went through.
QString completeLogin(LoginAgent& agent, const QUrl& url)
{
    QString error;
    // The lambda captures nothing and takes what it needs as parameters, which live in the
    // coroutine frame. The two references stay valid because waitFor blocks until the coroutine is
    // done. Catching inside turns an exception into text the test can compare.
    QCoro::waitFor([](LoginAgent& a, QUrl u, QString& e) -> QCoro::Task<void> {
        try {
            co_await a.completeLogin(u);
        } catch (const std::exception& ex) {
            e = QString::fromUtf8(ex.what());
        }
    }(agent, url, error));
    return error;
}

} // namespace

// Logs `account` in through tessary-cli in a process of its own, the login agent playing the browser.
void loginThroughTheCli(const QProcessEnvironment& env, const tessary::testing::PodAccount& account)
{
    // A QProcess is used directly because the address must be read while the command is still
    // running and waiting for the login.
    QProcess login;
    // setProcessEnvironment replaces the whole environment, so the system's variables are copied
    // first and the test's are laid over them.
    QProcessEnvironment full = QProcessEnvironment::systemEnvironment();
    full.insert(env);
    login.setProcessEnvironment(full);
    login.start(TESSARY_CLI_PATH, {"login", "--server", account.webId, "--no-browser"});
    ASSERT_TRUE(login.waitForStarted());
    QByteArray firstLine;
    // Output can arrive in pieces, so it is collected until a full line is there. The loop also
    // ends when nothing comes for 30 seconds or the process exits, and the address check below
    // then fails.
    while (!firstLine.contains('\n') && login.waitForReadyRead(30000))
        firstLine += login.readAllStandardOutput();
    const QUrl authorization(QString::fromUtf8(firstLine.left(firstLine.indexOf('\n'))));
    // The query carries values that belong to this one login, so only the part before it is
    // compared.
    ASSERT_EQ(authorization.toString(QUrl::RemoveQuery), podServer().baseUrl + ".oidc/auth")
        << login.readAllStandardError().constData();

    LoginAgent agent({account.email, account.password, {}, true});
    EXPECT_EQ(completeLogin(agent, authorization), "");
    ASSERT_TRUE(login.waitForFinished(60000));
    // firstLine has already been taken out of the process's buffer and is put back in front to get
    // the whole output.
    const QByteArray out = firstLine + login.readAllStandardOutput();
    const QByteArray err = login.readAllStandardError();
    EXPECT_EQ(login.exitCode(), 0) << err.constData();
    // The address line comes first and the WebID last, so only the last line is compared.
    EXPECT_EQ(out.trimmed().split('\n').last(), account.webId.toUtf8());
    EXPECT_FALSE(err.contains("eyJ")) << err.constData(); // no JWT in the log
    EXPECT_FALSE(err.contains(account.password.toUtf8()));
}

TEST(CliAuth, LoginThenStatusAndLogoutInFreshProcesses)
{
    app();
    QTemporaryDir config;
    const QProcessEnvironment env = cliEnvironment(config);
    const auto& dave = podServer().account("dave");
    EXPECT_EQ(status(env), loggedOut());
    loginThroughTheCli(env, dave);

    // A new process, no browser: the login comes back from the keyring.
    EXPECT_EQ(status(env), QJsonObject({{"loggedIn", true}, {"webId", dave.webId}, {"storage", dave.podUrl}}));

    const CliResult logout = runCli({"logout", "--no-browser"}, {}, env);
    EXPECT_EQ(logout.exitCode, 0) << logout.err.constData();
    EXPECT_TRUE(logout.out.startsWith((podServer().baseUrl + ".oidc/session/end?").toUtf8())) << logout.out.constData();
    EXPECT_TRUE(logout.out.endsWith("logged out\n"));
    EXPECT_EQ(status(env), loggedOut());
}

TEST(CliAuth, FailedLoginSaysWhyAndStoresNothing)
{
    app();
    QTemporaryDir config;
    const QProcessEnvironment env = cliEnvironment(config);
    const CliResult result
        = runCli({"login", "--server", podServer().baseUrl + "nobody/profile/card#me", "--no-browser"}, {}, env);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
    EXPECT_TRUE(result.err.trimmed().split('\n').last().startsWith("error: the login server of "))
        << result.err.constData();
    EXPECT_TRUE(result.err.contains("Failed to fetch WebID profile: HTTP 401"));
    EXPECT_EQ(status(env), loggedOut());

    // Nothing configured: the project's client document, and no server to log in to.
    QProcessEnvironment unconfiguredEnv = env;
    unconfiguredEnv.insert("TESSARY_OIDC_CLIENT_ID", "");
    unconfiguredEnv.remove("TESSARY_POD_SERVER");
    const CliResult unconfigured = runCli({"login", "--no-browser"}, {}, unconfiguredEnv);
    EXPECT_EQ(unconfigured.exitCode, 1);
    EXPECT_TRUE(unconfigured.err.startsWith("error: no Solid server given")) << unconfigured.err.constData();
}

TEST(CliAuth, AServerThatNeverAnswersEndsStatusWithAClearErrorAndKeepsTheLogin)
{
    app();
    QTemporaryDir config;
    const QProcessEnvironment env = cliEnvironment(config);
    const auto& dave = podServer().account("dave");
    loginThroughTheCli(env, dave);

    // The issuer on a port that takes connections and never answers (nothing here accepts them:
    // the system's backlog completes the connections, so the requests simply wait).
    QTcpServer hanging;
    ASSERT_TRUE(hanging.listen(QHostAddress::LocalHost, 0));
    const QString hangingServer = QStringLiteral("http://localhost:%1/").arg(hanging.serverPort());
    const std::shared_ptr<tessary::platform::SecureStore> store = tessary::auth::createSolidTokenStore();
    const std::optional<QString> issuer = QCoro::waitFor(store->read(tessary::auth::SolidAuthSessionStore::issuerKey));
    ASSERT_TRUE(issuer);
    QCoro::waitFor(store->write(tessary::auth::SolidAuthSessionStore::issuerKey, hangingServer));
    const CliResult hung = runCli({"status"}, {}, env, 120000);
    QCoro::waitFor(store->write(tessary::auth::SolidAuthSessionStore::issuerKey, *issuer));
    EXPECT_EQ(hung.exitCode, 1) << "no crash: " << hung.err.constData();
    EXPECT_EQ(hung.err.trimmed().split('\n').last(),
        ("error: Cannot reach the pod server at " + hangingServer + ": no answer within 30 s").toUtf8())
        << hung.err.constData();

    // The outage took nothing away: with the server back, the same login is there.
    EXPECT_EQ(status(env), QJsonObject({{"loggedIn", true}, {"webId", dave.webId}, {"storage", dave.podUrl}}));
    EXPECT_EQ(runCli({"logout", "--no-browser"}, {}, env).exitCode, 0);
}
