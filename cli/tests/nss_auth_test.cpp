// tessary-cli login and status against Node Solid Server: HTTPS under the run's test CA, which
// only TESSARY_CA_FILE makes trusted, and a provider that knows only the clients it registered.
#include "auth/utils/tls_trust.h"
#include "cli/tests/cli_runner.h"
#include "testing/login_agent/login_agent.h"
#include "testing/nss-server/nss_server_fixture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace tessary::cli::testing;
using tessary::testing::LoginAgent;
using tessary::testing::nssServer;

namespace {

// Gives this process its one QCoreApplication, made on the first call and never deleted.
// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these are
// static too.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "cli_nss_auth_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Asks a new CLI process for its login state under the given environment. Output that is not a
// JSON object would read as an empty one, and loggedIn as false, so the exit code is checked here
// to keep a failed command from passing for a logged-out one.
QJsonObject status(const QProcessEnvironment& env)
{
    const CliResult result = runCli({"status"}, {}, env);
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    return QJsonDocument::fromJson(result.out).object();
}

} // namespace

// The steps build on each other: no CA file, a CA file without a certificate, then the real one
// with a full login. The config folder is shared throughout, so the last status call finds what
// the login stored.
TEST(CliNssAuth, TheTestCaIsTrustedOnlyThroughTheCaFileAndTheLoginRegistersTheApp)
{
    // The agent's coroutine is waited for in this process, which needs an application object for
    // its event loop.
    app();
    const auto& server = nssServer();
    const auto& alice = server.account("alice");
    QTemporaryDir config;
    QProcessEnvironment env;
    env.insert("TESSARY_CONFIG_DIR", config.path());
    // Never fetched by this provider; the CLI only asks that one is configured.
    env.insert("TESSARY_OIDC_CLIENT_ID", "https://app.example/client-id.jsonld");

    const CliResult untrusted = runCli({"login", "--server", alice.webId, "--no-browser"}, {}, env);
    EXPECT_EQ(untrusted.exitCode, 1);
    EXPECT_TRUE(untrusted.err.contains(
        QStringLiteral("The certificate of localhost:%1 is not trusted: ").arg(QUrl(server.baseUrl).port()).toUtf8()))
        << untrusted.err.constData();
    EXPECT_FALSE(status(env).value("loggedIn").toBool());

    // An empty file can be read but holds no certificate. Naming it must be an error even for
    // status, not a quiet return to the system's trust. The variable goes into a copy, so env
    // itself stays without a CA file.
    QTemporaryFile empty;
    ASSERT_TRUE(empty.open());
    QProcessEnvironment noCertificate = env;
    noCertificate.insert("TESSARY_CA_FILE", empty.fileName());
    const CliResult refused = runCli({"status"}, {}, noCertificate);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, ("error: The CA file " + empty.fileName() + " holds no PEM certificate\n").toUtf8());

    env.insert("TESSARY_CA_FILE", server.caFile);
    // env reaches only the child processes, so this process needs the variable set separately, and
    // before the call below.
    qputenv("TESSARY_CA_FILE", server.caFile.toLocal8Bit()); // the agent is this process's browser
    ASSERT_EQ(tessary::auth::trustExtraCaCertificates(), 1);
    // The login has to keep running while the agent follows its URL, so it is started by hand and
    // not through runCli, which hands back a finished result.
    QProcess login;
    // setProcessEnvironment replaces the inherited environment, so the test's values are laid over
    // a copy of the system's.
    QProcessEnvironment full = QProcessEnvironment::systemEnvironment();
    full.insert(env);
    login.setProcessEnvironment(full);
    login.start(TESSARY_CLI_PATH, {"login", "--server", alice.webId, "--no-browser"});
    ASSERT_TRUE(login.waitForStarted());
    QByteArray firstLine;
    // One read may bring part of a line or more than a line. The pieces are gathered until a
    // newline is among them, and the 30 seconds apply to each wait, not to the loop as a whole.
    while (!firstLine.contains('\n') && login.waitForReadyRead(30000))
        firstLine += login.readAllStandardOutput();
    const QUrl authorization(QString::fromUtf8(firstLine.left(firstLine.indexOf('\n'))));
    ASSERT_EQ(authorization.toString(QUrl::RemoveQuery), server.baseUrl + "authorize")
        << login.readAllStandardError().constData();

    LoginAgent::Options options{alice.email, alice.password, {}, true};
    options.username = alice.username;
    LoginAgent agent(options);
    QString agentError;
    // The lambda captures nothing and takes references to locals, which outlive the coroutine
    // because waitFor blocks until it ends. An exception becomes text, so a failed login shows up
    // as a test failure with its reason.
    QCoro::waitFor([](LoginAgent& a, QUrl u, QString& e) -> QCoro::Task<void> {
        try {
            co_await a.completeLogin(u);
        } catch (const std::exception& ex) {
            e = QString::fromUtf8(ex.what());
        }
    }(agent, authorization, agentError));
    EXPECT_EQ(agentError, "");
    ASSERT_TRUE(login.waitForFinished(60000));
    const QByteArray err = login.readAllStandardError();
    EXPECT_EQ(login.exitCode(), 0) << err.constData();
    // The earlier reads may already have taken output past the first line, so both parts are
    // joined before the last line is picked out.
    EXPECT_EQ((firstLine + login.readAllStandardOutput()).trimmed().split('\n').last(), alice.webId.toUtf8());

    // A fresh process restores the login under the kept registration.
    const QJsonObject restored = status(env);
    EXPECT_EQ(restored.value("loggedIn"), true);
    EXPECT_EQ(restored.value("webId"), alice.webId);
}
