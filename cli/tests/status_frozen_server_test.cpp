// `status` against a login server that has frozen: the login kept in the keyring names an issuer
// that takes connections and never answers. Every run ends with the error in words and exit code
// 1, never with a crash; the command is run several times at once, and again. The crash came and
// went: an HTTP worker thread still aborting the request that had just timed out while the
// program's application object was torn down. So each run also has a check preloaded that fails
// it whenever such a thread is still running as the application ends, at work or not.
#include "auth/dpop/dpop_key_manager.h"
#include "auth/secure/secure_storage.h"
#include "auth/session/auth_data_manager.h"
#include "auth/session/solid_auth_session_store.h"
#include "cli/tests/cli_runner.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tessary::cli::testing;

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "cli_status_frozen_server_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// A login as the CLI leaves it, at `issuer`: what `status` restores before it asks the issuer.
void storeLogin(const QString& issuer)
{
    using namespace tessary::auth;
    QCoro::waitFor(chooseSecureStorageOptions());
    const std::shared_ptr<DpopKeyManager> key = QCoro::waitFor(DpopKeyManager::getInstance());
    QCoro::waitFor(SolidAuthSessionStore().saveSession(issuer, QString::fromLatin1(key->rsaPrivatePem()),
        QString::fromLatin1(key->rsaPublicPem()), {QStringLiteral("openid"), QStringLiteral("webid")}));
    const QString record = QStringLiteral(R"({"web_id":"%1me/profile/card#me","oidc_client_id":"%1client-id.jsonld",)"
                                          R"("redirect_uri":"http://127.0.0.1:4400/redirect.html"})")
                               .arg(issuer);
    QCoro::waitFor(writeToSecureStorage(QString::fromLatin1(AuthDataManager::storageKey), record));
}

} // namespace

TEST(CliStatus, AFrozenLoginServerEndsEveryRunWithAnErrorNotACrash)
{
    app();
    // Nothing accepts: the system's backlog completes the connections and nobody reads them.
    QTcpServer frozen;
    ASSERT_TRUE(frozen.listen(QHostAddress::LocalHost, 0));
    const QString issuer = QStringLiteral("http://localhost:%1/").arg(frozen.serverPort());
    storeLogin(issuer);
    QTemporaryDir config;
    {
        QFile ini(config.filePath(QStringLiteral("tessary.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\npodTransferTimeoutSeconds=1\n");
    }
    qputenv("TESSARY_CONFIG_DIR", config.path().toLocal8Bit()); // the runs inherit it
    qputenv("LD_PRELOAD", TESSARY_EXIT_THREAD_CHECK);
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS")) // the sanitizer's runtime then comes second
        qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0");

    const QByteArray expected = "error: Cannot reach the pod server at " + issuer.toUtf8() + ": no answer within 1 s";
    const QList<QStringList> together(4, QStringList{QStringLiteral("status")});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (const CliResult& run : runCliTogether(together, 60000)) {
            EXPECT_EQ(run.exitCode, 1) << "-1 is a crash: " << run.err.toStdString();
            EXPECT_EQ(run.err.trimmed().split('\n').last(), expected) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
    }
}
