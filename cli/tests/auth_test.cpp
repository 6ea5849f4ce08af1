#include "cli/tests/cli_runner.h"
#include "testing/login_agent/login_agent.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;
using tessary::testing::LoginAgent;
using tessary::testing::podServer;

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "cli_auth_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

QProcessEnvironment cliEnvironment(const QTemporaryDir& config)
{
    QProcessEnvironment env;
    env.insert("TESSARY_OIDC_CLIENT_ID", podServer().clientId);
    env.insert("TESSARY_CONFIG_DIR", config.path());
    return env;
}

QJsonObject status(const QProcessEnvironment& env)
{
    const CliResult result = runCli({"status"}, {}, env);
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    return QJsonDocument::fromJson(result.out).object();
}

// The agent's error text, or empty when the login went through.
QString completeLogin(LoginAgent& agent, const QUrl& url)
{
    QString error;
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

TEST(CliAuth, LoginThenStatusAndLogoutInFreshProcesses)
{
    app();
    QTemporaryDir config;
    const QProcessEnvironment env = cliEnvironment(config);
    const auto& dave = podServer().account("dave");
    EXPECT_EQ(status(env), QJsonObject({{"loggedIn", false}, {"webId", QJsonValue::Null}}));

    QProcess login;
    QProcessEnvironment full = QProcessEnvironment::systemEnvironment();
    full.insert(env);
    login.setProcessEnvironment(full);
    login.start(TESSARY_CLI_PATH, {"login", "--server", dave.webId, "--no-browser"});
    ASSERT_TRUE(login.waitForStarted());
    QByteArray firstLine;
    while (!firstLine.contains('\n') && login.waitForReadyRead(30000))
        firstLine += login.readAllStandardOutput();
    const QUrl authorization(QString::fromUtf8(firstLine.left(firstLine.indexOf('\n'))));
    ASSERT_EQ(authorization.toString(QUrl::RemoveQuery), podServer().baseUrl + ".oidc/auth")
        << login.readAllStandardError().constData();

    LoginAgent agent({dave.email, dave.password, {}, true});
    EXPECT_EQ(completeLogin(agent, authorization), "");
    ASSERT_TRUE(login.waitForFinished(60000));
    const QByteArray out = firstLine + login.readAllStandardOutput();
    const QByteArray err = login.readAllStandardError();
    EXPECT_EQ(login.exitCode(), 0) << err.constData();
    EXPECT_EQ(out.trimmed().split('\n').last(), dave.webId.toUtf8());
    EXPECT_FALSE(err.contains("eyJ")) << err.constData(); // no JWT in the log
    EXPECT_FALSE(err.contains(dave.password.toUtf8()));

    // A new process, no browser: the login comes back from the keyring.
    EXPECT_EQ(status(env), QJsonObject({{"loggedIn", true}, {"webId", dave.webId}}));

    const CliResult logout = runCli({"logout", "--no-browser"}, {}, env);
    EXPECT_EQ(logout.exitCode, 0) << logout.err.constData();
    EXPECT_TRUE(logout.out.startsWith((podServer().baseUrl + ".oidc/session/end?").toUtf8())) << logout.out.constData();
    EXPECT_TRUE(logout.out.endsWith("logged out\n"));
    EXPECT_EQ(status(env), QJsonObject({{"loggedIn", false}, {"webId", QJsonValue::Null}}));
}

TEST(CliAuth, FailedLoginSaysWhyAndStoresNothing)
{
    app();
    QTemporaryDir config;
    const QProcessEnvironment env = cliEnvironment(config);
    const CliResult result = runCli({"login", "--server", podServer().baseUrl + "nobody/profile/card#me", "--no-browser"}, {}, env);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
    EXPECT_TRUE(result.err.trimmed().split('\n').last().startsWith("error: the login server of ")) << result.err.constData();
    EXPECT_TRUE(result.err.contains("Failed to fetch WebID profile: HTTP 401"));
    EXPECT_EQ(status(env), QJsonObject({{"loggedIn", false}, {"webId", QJsonValue::Null}}));

    QProcessEnvironment noClient = env;
    noClient.insert("TESSARY_OIDC_CLIENT_ID", "");
    const CliResult unconfigured = runCli({"login", "--no-browser"}, {}, noClient);
    EXPECT_EQ(unconfigured.exitCode, 1);
    EXPECT_TRUE(unconfigured.err.startsWith("error: no client identifier")) << unconfigured.err.constData();
}
