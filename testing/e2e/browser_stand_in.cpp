// tessary-e2e-browser URL: the user's browser in the end-to-end test. The program opens login
// addresses through $BROWSER; this plays the user at the pod server's login pages with the account
// named by TESSARY_E2E_EMAIL (or TESSARY_E2E_USERNAME on an HTML login form) / TESSARY_E2E_PASSWORD,
// then requests the redirect as a browser would. It trusts TESSARY_CA_FILE as the program does.
#include "auth/utils/tls_trust.h"
#include "testing/login_agent/login_agent.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

using tessary::testing::LoginAgent;

namespace {

QCoro::Task<int> run(LoginAgent& agent, QUrl url)
{
    try {
        if (LoginAgent::isLogoutUrl(url))
            co_await agent.confirmLogout(url);
        else
            co_await agent.completeLogin(url);
        co_return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessary-e2e-browser: %s\n", e.what());
        co_return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessary-e2e-browser URL\n");
        return 2;
    }
    // A pod behind the test CA: trusted as the program under test trusts it.
    try {
        tessary::auth::trustExtraCaCertificates();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessary-e2e-browser: %s\n", e.what());
        return 2;
    }
    LoginAgent::Options options{
        qEnvironmentVariable("TESSARY_E2E_EMAIL"), qEnvironmentVariable("TESSARY_E2E_PASSWORD")};
    options.username = qEnvironmentVariable("TESSARY_E2E_USERNAME");
    LoginAgent agent(options);
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    int status = 1;
    QCoro::connect(run(agent, url), &app, [&status](int result) {
        status = result;
        QCoreApplication::quit();
    });
    // A browser the user never finishes with still ends the test in bounded time.
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    app.exec();
    return status;
}
