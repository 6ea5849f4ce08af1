/*
 * Checks how a login finds its provider and what it asks of it: the issuer lookup from a profile
 * or server address, the scopes and prompts, and the choice of client identity. The lookup tests
 * run against small local servers that play the pod, each made anew for its case, and drive the
 * coroutines to their end with run. The other tests call plain functions on fixed input. Most
 * tests are tables, where the "what" text names the case that failed.
 */
#include "auth/models/solid_auth_exceptions.h"
#include "auth/oidc/client_registration.h"
#include "auth/oidc/solid_oidc_manager_factory.h"
#include "auth/tests/auth_test_support.h"
#include "auth/tests/local_http_server.h"
#include "auth/utils/web_id_utils.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessary::auth;
using tessary::auth::testing::LocalHttpServer;
using tessary::auth::testing::LogCapture;
using tessary::auth::testing::run;

// Each body is served as the profile, and the issuer must come from it in either format. A profile
// that names no issuer, or an empty list of them, is no error: the answer is then the origin of
// the server that holds it.
TEST(GetIssuer, ReadsJsonLdThenTurtleThenFallsBackToTheOrigin)
{
    const struct {
        const char* what;
        QByteArray contentType;
        QByteArray body;
        QString issuer; // "" = the server's own origin
    } cases[] = {
        {"expanded JSON-LD with @id", "application/ld+json",
            R"([{"@id":"x"},{"@id":"#me","http://www.w3.org/ns/solid/terms#oidcIssuer":[{"@id":"https://idp.example/"}]}])",
            "https://idp.example/"},
        {"JSON-LD object with @value", "application/ld+json",
            R"({"http://www.w3.org/ns/solid/terms#oidcIssuer":[{"@value":"https://value.example/"}]})",
            "https://value.example/"},
        {"JSON-LD whose issuer list is empty", "application/ld+json",
            R"([{"http://www.w3.org/ns/solid/terms#oidcIssuer":[]}])", ""},
        {"Turtle with whitespace-only lines", "text/turtle",
            "@prefix solid: <http://www.w3.org/ns/solid/terms#>.\n<#me>\n    \n    solid:oidcIssuer <https://ttl.example/>;\n    a <x>.",
            "https://ttl.example/"},
        {"Turtle predicate in another letter case", "text/turtle", "<#me> SOLID:OIDCISSUER\t<https://upper.example/> .",
            "https://upper.example/"},
        {"neither", "text/turtle", "<#me> a <http://xmlns.com/foaf/0.1/Person> .", ""},
    };
    // Lives outside the loop because the server's handler fills it in. Each request overwrites it,
    // so the check at the end sees the header of the last one.
    QByteArray accept;
    for (const auto& c : cases) {
        LocalHttpServer server([&](const LocalHttpServer::Request& r) {
            for (const auto& [name, value] : r.headers)
                if (name.compare("accept", Qt::CaseInsensitive) == 0)
                    accept = value;
            return LocalHttpServer::Response{200, {{"Content-Type", c.contentType}}, c.body};
        });
        // The origin is known only once the server runs, so the table marks it with an empty text.
        const QString expected = c.issuer.isEmpty() ? server.url("") : c.issuer;
        EXPECT_EQ(run(WebIdUtils::getIssuer(server.url("/alice/profile/card#me"))), expected) << c.what;
    }
    EXPECT_EQ(accept, "application/ld+json, text/turtle;q=0.9");
}

TEST(GetIssuer, ProfileThatCannotBeFetchedRaisesDiscoveryError)
{
    LocalHttpServer server([](const LocalHttpServer::Request&) { return LocalHttpServer::Response{404, {}, "gone"}; });
    const QString webId = server.url("/bob/profile/card#me");
    try {
        run(WebIdUtils::getIssuer(webId));
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no exception";
    } catch (const SolidAuthDiscoveryException& e) {
        // The message field holds the bare reason, while what() puts the type and the WebID in
        // front of it.
        EXPECT_EQ(e.message, "Failed to fetch WebID profile: HTTP 404");
        EXPECT_EQ(QString::fromUtf8(e.what()),
            "SolidAuthDiscoveryException(" + webId + "): Failed to fetch WebID profile: HTTP 404");
    }
    // Nothing is expected to listen on port 1, so this covers a connection that fails, next to the
    // HTTP error above. Both must raise the same type.
    EXPECT_THROW(run(WebIdUtils::getIssuer("http://localhost:1/card#me")), SolidAuthDiscoveryException);
}

// A server whose root is its owner's pod answers 401 there: a server address still finds the
// provider when the server serves the discovery document; a WebID does not.
TEST(GetIssuer, AServerAddressWhoseRootIsPrivateIsItsOwnIssuer)
{
    const struct {
        const char* what;
        QString path;
        bool servesDiscovery;
        bool found; // false: a discovery error
    } cases[] = {
        {"server address", "/", true, true},
        {"server address without discovery", "/", false, false},
        {"WebID", "/profile/card#me", true, false},
    };
    for (const auto& c : cases) {
        LocalHttpServer server([&](const LocalHttpServer::Request& r) {
            // All other paths answer 401, the profile and the root included. The document is an
            // empty object, so it is enough that the server serves one; the issuer is not read
            // from it.
            if (r.target == "/.well-known/openid-configuration" && c.servesDiscovery)
                return LocalHttpServer::Response{200, {{"Content-Type", "application/json"}}, "{}"};
            return LocalHttpServer::Response{401, {}, ""};
        });
        const QString address = server.url(c.path);
        if (c.found) {
            EXPECT_EQ(run(WebIdUtils::getIssuer(address)), server.url("")) << c.what;
            continue;
        }
        try {
            run(WebIdUtils::getIssuer(address));
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const SolidAuthDiscoveryException& e) {
            // The error names the 401 of the first request also when the discovery document was
            // looked for and not found.
            EXPECT_EQ(e.message, "Failed to fetch WebID profile: HTTP 401") << c.what;
        }
    }
}

TEST(ScopesAndPrompt, WebIdIsAddedAndOfflineAccessAsksForConsent)
{
    // Must exist before the first call, since it sees only what is logged during its lifetime.
    LogCapture log;
    EXPECT_EQ(SolidOidcManagerFactory::effectiveScopes({"openid", "offline_access"}),
        QStringList({"openid", "offline_access", "webid"}));
    EXPECT_TRUE(log.contains("webid scope missing from config — adding it automatically (required by Solid-OIDC)."));
    // The count is taken after the warning above. The default scopes must come back unchanged and
    // add no line to it, which shows that the warning appears only when "webid" is missing.
    const int warnings = log.lines().size();
    EXPECT_EQ(
        SolidOidcManagerFactory::effectiveScopes(SolidOidcConfig::defaultScopes()), SolidOidcConfig::defaultScopes());
    EXPECT_EQ(log.lines().size(), warnings);

    // With no prompt configured, "offline_access" alone brings in "consent"; without that scope
    // the list stays empty.
    SolidOidcConfig config;
    EXPECT_EQ(
        SolidOidcManagerFactory::promptValues(config, {"openid", "offline_access", "webid"}), QStringList{"consent"});
    EXPECT_EQ(SolidOidcManagerFactory::promptValues(config, {"openid", "webid"}), QStringList{});
    // Here both the configuration and the scope ask for "consent", yet it must appear once. The
    // comparison minds the order, so "consent" has to come before "login".
    config.prompt = {"login", "consent"};
    EXPECT_EQ(SolidOidcManagerFactory::promptValues(config, {"offline_access"}), QStringList({"consent", "login"}));
}

// The document is refused only when the provider has a registration endpoint and does not list
// "none" among its methods. A missing list counts as secret-based, so the third case is refused;
// the last has no endpoint and is accepted although it lists only a secret-based method.
TEST(ClientIdentity, TheDocumentIsUsedUnlessTheProviderOnlyServesClientsItRegistered)
{
    const struct {
        const char* what;
        QByteArray discovery;
        bool document;
    } cases[] = {
        {"registration and public clients (Community Solid Server)",
            R"({"registration_endpoint":"https://idp/reg","token_endpoint_auth_methods_supported":["client_secret_basic","none"]})",
            true},
        {"registration, secret-based methods only (Node Solid Server)",
            R"({"registration_endpoint":"https://idp/register","token_endpoint_auth_methods_supported":["client_secret_basic"]})",
            false},
        {"registration, methods not listed (secret-based by default)",
            R"({"registration_endpoint":"https://idp/register"})", false},
        {"no registration endpoint", R"({"token_endpoint_auth_methods_supported":["client_secret_basic"]})", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptsClientIdDocument(QJsonDocument::fromJson(c.discovery).object()), c.document) << c.what;
}
