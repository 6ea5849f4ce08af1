// What the login provider's requests take from a server that points elsewhere or sends too much.
#include "auth/tests/auth_test_support.h"
#include "auth/tests/local_http_server.h"
#include "auth/utils/http.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <gtest/gtest.h>

using namespace tessary::auth;
using tessary::auth::testing::LocalHttpServer;
using tessary::auth::testing::run;

namespace {

// Header names are compared without regard to case, and the first match wins. A missing header and
// an empty one both come back empty, which is what the checks for absent credentials rely on.
QByteArray headerOf(const LocalHttpServer::Request& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

TEST(AuthHttp, RedirectsAreFollowedOnlyForReadsAndWithoutCredentialsElsewhere)
{
    QList<LocalHttpServer::Request> arrived;
    LocalHttpServer elsewhere([&](const LocalHttpServer::Request& request) {
        arrived.append(request);
        return LocalHttpServer::Response{200, {}, "elsewhere"};
    });
    // The two servers listen on different ports and so are different origins. Status 307 keeps
    // method and body, so a POST that followed it would carry its form data to the other server.
    LocalHttpServer provider([&](const LocalHttpServer::Request&) {
        return LocalHttpServer::Response{307, {{"Location", elsewhere.url("/there").toLatin1()}}, {}};
    });
    const struct {
        QByteArray verb;
        int status;
        QByteArray body;
        int arrivedElsewhere;
    } cases[] = {
        {"GET", 200, "elsewhere", 1},
        {"POST", 307, "", 0}, // a token request: code, verifier and proof stay with the provider
    };
    // The GET ends with the other server's 200 and body, while the POST returns the 307 itself.
    // For the POST nothing arrives elsewhere, so the header loop has nothing to check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb.toStdString());
        arrived.clear();
        QNetworkRequest request(QUrl(provider.url("/token")));
        request.setRawHeader("Authorization", "DPoP the-token");
        request.setRawHeader("DPoP", "the-proof");
        QNetworkAccessManager network;
        const HttpResponse response = run(sendRequest(network, c.verb, request, c.verb == "POST" ? "code=x" : ""));
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        ASSERT_EQ(arrived.size(), c.arrivedElsewhere);
        for (const LocalHttpServer::Request& there : arrived) {
            EXPECT_EQ(headerOf(there, "authorization"), "");
            EXPECT_EQ(headerOf(there, "dpop"), "");
        }
    }
}

TEST(AuthHttp, AnAnswerLargerThanAnyProviderDocumentIsRefused)
{
    LocalHttpServer provider([](const LocalHttpServer::Request&) {
        // 9 MiB is 9437184 bytes, above the limit of 8388608. The refusal is reported as status 0
        // with an empty body, so a caller cannot take a cut-off document for a complete 200
        // answer.
        return LocalHttpServer::Response{200, {}, QByteArray(9 * 1024 * 1024, 'x')};
    });
    QNetworkAccessManager network;
    const HttpResponse response = run(sendRequest(network, "GET", QNetworkRequest(QUrl(provider.url("/jwks")))));
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.networkError, "the answer is larger than 8388608 bytes");
    EXPECT_TRUE(response.body.isEmpty());
}
