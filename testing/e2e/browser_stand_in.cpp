// tessary-e2e-browser URL: the user's browser in the end-to-end test. The program opens login
// addresses through $BROWSER; this plays the user at the pod server's login pages with the account
// named by TESSARY_E2E_EMAIL / TESSARY_E2E_PASSWORD, then requests the redirect as a browser would.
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
        if (url.path().endsWith(QLatin1String("/session/end")))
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
    LoginAgent agent(LoginAgent::Options{qEnvironmentVariable("TESSARY_E2E_EMAIL"),
                                         qEnvironmentVariable("TESSARY_E2E_PASSWORD")});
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
