// The loopback listener on a free port: what each request is answered with, and that the login's
// wait ends only for the real redirect or a cancel.
#include "auth/oidc/loopback_listener.h"
#include "auth/oidc/oidc_errors.h"
#include "auth/tests/auth_test_support.h"
#include "auth/utils/http.h"

#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessary::auth;
using tessary::auth::testing::run;

namespace {

// Shared by the tests' requests. As a function-local static it is built at the first request,
// after AppEnvironment has made the application; a namespace-level manager would be constructed
// before main().
QNetworkAccessManager& network()
{
    static QNetworkAccessManager manager;
    return manager;
}

// The arguments are taken by value because the coroutine frame must keep them across suspension. A
// QCoro task starts running when called, so a caller that holds the task without awaiting it
// already has its request under way. A failed connection comes back as status 0 with networkError
// set.
QCoro::Task<HttpResponse> get(quint16 port, QString pathAndQuery, QByteArray verb = "GET")
{
    // The path goes in last: a further arg() would take the "%2" in a path such as "state=s%2B1"
    // for a place marker.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery)));
    co_return co_await sendRequest(network(), verb, request);
}

// The application exists before any listener or network object does.
struct AppEnvironment : ::testing::Environment {
    void SetUp() override { tessary::auth::testing::ensureApp(); }
};
// The variable exists so that the registration runs during static initialization, before the tests
// start. GoogleTest owns the environment and deletes it.
const auto* const application = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Port 0 lets the system pick a free port, so requests must use listener.port().
QUrl anyPort()
{
    return QUrl(QStringLiteral("http://127.0.0.1:0/redirect.html"));
}

} // namespace

TEST(LoopbackListener, StrayRequestsAreAnsweredAndTheLoginKeepsWaiting)
{
    LoopbackListener listener(anyPort(), QStringLiteral("the-state"));
    // A wrong path or verb gets 404 even with the right state; the right path and verb with a
    // missing or different state gets 400.
    const struct {
        const char* what;
        QByteArray verb;
        QString target;
        int status;
        const char* page;
    } strays[] = {
        {"favicon", "GET", "/favicon.ico", 404, "Not found"},
        {"other verb", "POST", "/redirect.html?state=the-state", 404, "Not found"},
        {"no state", "GET", "/redirect.html?code=abc", 400, "does not belong to a login"},
        {"wrong state", "GET", "/redirect.html?code=abc&state=forged", 400, "does not belong to a login"},
    };
    for (const auto& c : strays) {
        SCOPED_TRACE(c.what);
        const HttpResponse response = run(get(listener.port(), c.target, c.verb));
        EXPECT_EQ(response.status, c.status) << response.networkError.toStdString();
        EXPECT_TRUE(response.body.contains(c.page)) << response.body.left(200).toStdString();
        EXPECT_TRUE(response.body.contains("prefers-color-scheme: dark"));
    }
    // None of them ended the wait.
    EXPECT_FALSE(run(listener.waitForRedirect(std::chrono::milliseconds(50))));
}

TEST(LoopbackListener, TheRealRedirectIsAnsweredOnlyOnceTheOutcomeIsKnown)
{
    const auto scenario = []() -> QCoro::Task<void> {
        LoopbackListener listener(anyPort(), QStringLiteral("s+1"));
        // "+" in a form value is a space; "%2B" is a plus.
        auto browser = get(listener.port(),
            "/redirect.html?state=s%2B1&error=access_denied&error_description=User+cancelled+the+interaction.");
        const std::optional<QUrlQuery> query = co_await listener.waitForRedirect(std::chrono::seconds(10));
        EXPECT_TRUE(query);
        // ASSERT_TRUE would not compile here, since it uses a plain return, which a coroutine may
        // not contain.
        if (!query)
            co_return;
        EXPECT_EQ(formValue(*query, "error_description"), "User cancelled the interaction.");
        EXPECT_EQ(formValue(*query, "state"), "s+1");
        // The browser is still waiting for its page.
        QTimer pause;
        // The pause lets the event loop turn, so a page sent too early would have time to arrive
        // and make the task ready.
        pause.start(200);
        co_await pause;
        EXPECT_FALSE(browser.isReady());
        listener.finish(false, QStringLiteral("Tessary could not complete the login: User cancelled the interaction."));
        const HttpResponse page = co_await browser;
        // The status is 200 for a failed login too; only the page's text tells the outcome.
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(page.body.contains("Login failed"));
        EXPECT_TRUE(page.body.contains("could not complete the login: User cancelled the interaction."));
        // A second request with the right state is a stray now.
        const HttpResponse again = co_await get(listener.port(), "/redirect.html?state=s%2B1&code=x");
        EXPECT_EQ(again.status, 400);
    };
    run(scenario());
}

TEST(LoopbackListener, ABrowserLeftWaitingStillGetsAPage)
{
    const auto scenario = []() -> QCoro::Task<void> {
        auto listener = std::make_unique<LoopbackListener>(anyPort(), QStringLiteral("st"));
        auto browser = get(listener->port(), "/redirect.html?state=st&code=abc");
        const auto query = co_await listener->waitForRedirect(std::chrono::seconds(10));
        EXPECT_TRUE(query);
        // The listener is destroyed with the browser's request unanswered and finish() never
        // called.
        listener.reset();
        const HttpResponse page = co_await browser;
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(page.body.contains("The login did not complete."));
    };
    run(scenario());
}

TEST(LoopbackListener, CancelEndsTheWaitAndFreesThePortAtOnce)
{
    const auto scenario = []() -> QCoro::Task<void> {
        LoopbackListener listener(anyPort(), QStringLiteral("st"));
        const quint16 port = listener.port();
        // This fires while the wait below is suspended. Listening on the port inside the same
        // callback proves that cancel() itself releases it, without another turn of the event
        // loop.
        QTimer::singleShot(100, &listener, [&] {
            listener.cancel();
            QTcpServer next;
            EXPECT_TRUE(next.listen(QHostAddress::LocalHost, port)) << next.errorString().toStdString();
        });
        const auto started = std::chrono::steady_clock::now();
        const auto query = co_await listener.waitForRedirect(std::chrono::seconds(30));
        EXPECT_FALSE(query);
        // A time-out would also give an empty result, but only after 30 s; the 5 s bound shows
        // that the cancel ended the wait.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    };
    run(scenario());
}

TEST(LoopbackListener, WithoutAStateTheFirstRedirectGetsItsPageAtOnce)
{
    LoopbackListener listener(anyPort());
    // Set before the request, because without a state the page goes out without waiting for
    // finish().
    listener.setPageText(QStringLiteral("You are logged out."));
    const HttpResponse page = run(get(listener.port(), "/redirect.html"));
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("You are logged out."));
    EXPECT_TRUE(run(listener.waitForRedirect(std::chrono::milliseconds(500))));
}

TEST(LoopbackListener, RefusesAddressesOffTheLoopback)
{
    EXPECT_THROW(LoopbackListener(QUrl("http://192.0.2.1:4400/redirect.html")), OidcException);
    // The host name is refused as well, even though it usually resolves to the loopback.
    EXPECT_THROW(LoopbackListener(QUrl("http://localhost:4400/redirect.html")), OidcException);
}
