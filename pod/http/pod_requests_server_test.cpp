/*
 * Runs the pod operations against a test server with real accounts and checks results, log lines
 * and exact error texts. `wait` runs a coroutine to its end, and `errorOf` gives the text of what
 * was thrown, with the type name in front for the pod library's own exceptions. The fixture's
 * tests share one login but get a session and a folder each; the last test does without the
 * fixture and takes its session from the login held by the whole process.
 */
#include "pod/http/pod_requests.h"
#include "pod/tests/error_of.h"

#include "auth/session/auth_data_manager.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/rdf_triples.h"
#include "pod/format/turtle_reader.h"
#include "pod/http/pod_http_client.h"
#include "pod/session/login_pod_session.h"
#include "pod/tests/gtest_qt_printers.h"
#include "pod/tests/pod_test_login.h"
#include "pod/tests/test_event_loop.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tessary::pod;

namespace {

// Ivan's pod, logged in once for the whole binary through the real login flow.
const PodSessionSetup& ivanLogin()
{
    // A function-local static logs in on first use, which is after SetUp has made the test app. At
    // namespace scope it would run before main, with no event loop to wait on.
    static const PodSessionSetup setup = wait(logInForPodTests(tessary::testing::podServer().account("ivan")));
    return setup;
}

using tessary::pod::testing::errorOf;

class PodRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApp(); // before any task starts: tasks run up to their first wait at once
        session.emplace(ivanLogin());
        // Tests below count log lines, so those left by earlier tests must go first.
        capturedLog().clear();
    }
    // Runs even after a failed ASSERT, so no session is carried into the next test.
    void TearDown() override { session.reset(); }

    // Optional, because the session may be built only once SetUp has made the test app, later than
    // the fixture's own construction.
    std::optional<PodSession> session;

    // A fresh folder per test, so reruns against the same server start clean.
    const QString base = tessary::testing::podServer().account("ivan").podUrl + QStringLiteral("requests-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/');
};

// One statement whose object is "one"; a replacement shows by the object turning into "two".
const QString kTurtle = QStringLiteral("<http://example.org/s> <http://example.org/p> \"one\" .\n");

} // namespace

// The tag of the first read drives the later steps: it gives a not-modified answer, then permits
// one write, and after that no longer names the stored version.
TEST_F(PodRequests, WriteReadTagAndDelete)
{
    const QString url = base + "doc.ttl";
    wait(createResource(url, kTurtle));
    const QString second = QStringLiteral("<http://example.org/s> <http://example.org/p> \"two\" .\n");
    wait(createResource(url, second)); // replaced: the server answers 205
    // Compares the parsed statement and not the bytes, so the server may lay out the Turtle as it
    // likes.
    EXPECT_EQ(turtleToTripleMap(QString::fromUtf8(wait(getResource(url))))
                  .single("http://example.org/s", "http://example.org/p"),
        "two");

    const TaggedResource first = wait(getResourceTagged(url, std::nullopt));
    ASSERT_TRUE(first.etag.has_value());
    EXPECT_FALSE(first.notModified);
    ASSERT_TRUE(first.body.has_value());
    // Nothing was written in between, so this must take the 304 path: no body, and the tag that
    // was passed in.
    const TaggedResource again = wait(getResourceTagged(url, first.etag));
    EXPECT_TRUE(again.notModified);
    EXPECT_FALSE(again.body.has_value());
    EXPECT_EQ(again.etag, first.etag);

    // A stale tag is a conflict; the current one writes (and this server sends no tag back).
    const ConditionalWriteOutcome stale = wait(putResourceIfMatch(url, kTurtle, QStringLiteral("\"1-text/turtle\"")));
    EXPECT_TRUE(stale.conflict);
    const ConditionalWriteOutcome current = wait(putResourceIfMatch(url, kTurtle, first.etag));
    EXPECT_FALSE(current.conflict);
    EXPECT_FALSE(current.etag.has_value());
    // The write returned no tag, so only a new read can show that the tag has changed.
    EXPECT_NE(wait(getResourceTagged(url, std::nullopt)).etag, first.etag);

    wait(deleteResource(url, ResourceContentType::turtleText));
    EXPECT_EQ(errorOf([&] { wait(getResource(url)); }),
        "ResourceNotExistException: " + url.toStdString() + " does not exist");
    // The message ends in the server's own text, which is not fixed. rfind with position 0 can
    // match only at the start, so a result of 0 means "starts with".
    EXPECT_EQ(errorOf([&] {
        wait(deleteResource(url, ResourceContentType::turtleText));
    }).rfind("Failed to delete resource!\nURL: " + url.toStdString() + "\nERROR: ", 0),
        0u);
}

// What a server without strong entity tags gets: the statements read are taken out by name, so
// each must be named exactly (a typed or tagged literal too), or it would stay beside the new ones.
// This server accepts a stale read as well; Node Solid Server's refusal is tested through the CLI.
TEST_F(PodRequests, ReplaceIfContentUnchangedTakesOutExactlyTheStatementsRead)
{
    const QString url = base + "untagged.ttl";
    // Five statements, one for each way an object can be written here: a plain string, one with a
    // language, a bare number, a typed date and an IRI.
    const QByteArray first
        = "@prefix ex: <http://example.org/> .\n"
          "ex:s ex:p \"one\", \"hi\"@en ; ex:n 5 ; ex:d \"2024-01-01\"^^<http://www.w3.org/2001/XMLSchema#date> ;\n"
          "  ex:o ex:t .\n";
    wait(createResource(url, first));
    // After C++ unescaping the Turtle holds \" around the word, so this also checks that quotes
    // are escaped again in the update and come back as plain quotes.
    const QByteArray second = "<http://example.org/s> <http://example.org/p> \"two \\\"quoted\\\"\" .\n";
    // Passes the body as the server returns it, not `first`, since those are the statements it
    // would compare.
    EXPECT_FALSE(wait(replaceIfContentUnchanged(url, wait(getResource(url)), second)).conflict);
    const QList<RdfTriple> stored = parseTurtleTriples(QString::fromUtf8(wait(getResource(url))), url);
    // Five statements go out and one comes in. A single one not matched for removal would make the
    // size 2. ASSERT stops the test here, because first() needs a non-empty list.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().object, "two \"quoted\"");

    // A blank node's label means nothing outside its own document, so it cannot name a stored
    // statement. The call throws before it sends a request.
    EXPECT_EQ(errorOf([&] { wait(replaceIfContentUnchanged(url, "_:b <http://example.org/p> \"x\" .", second)); }),
        "The pod server gives no entity tag for " + url.toStdString()
            + " and its content cannot stand in for one, so it cannot be changed safely");
}

TEST_F(PodRequests, ContainersListingAndStatus)
{
    // Must come first: this PUT also brings the folder `base` into being, and the two POSTs after
    // it need that folder as their parent.
    wait(createResource(base + "first.ttl", kTurtle));
    wait(createDir(base + "sub/"));
    // Not replacing: POSTed to the container with the name as slug.
    wait(createResource(
        base + "posted.txt", QStringLiteral("plain"), CreateOptions{ResourceContentType::auto_, true, false}));
    EXPECT_EQ(wait(getResource(base + "posted.txt")), "plain");

    // The final slash is cut off on purpose, to show that getResourcesInContainer puts it back.
    ContainerListing listing = wait(getResourcesInContainer(base.chopped(1)));
    // The order of a listing is up to the server, so it is sorted before the comparison.
    listing.files.sort();
    EXPECT_EQ(listing.files, (QStringList{"first.ttl", "posted.txt"}));
    EXPECT_EQ(listing.subDirs, QStringList{"sub"});

    EXPECT_EQ(wait(checkResourceStatus(base + "first.ttl")), ResourceStatus::exist);
    // The flags say "a container" and "HEAD first".
    EXPECT_EQ(wait(checkResourceStatus(base + "sub/", false, true)), ResourceStatus::exist);
    EXPECT_EQ(wait(checkResourceStatus(base + "missing.ttl", true, true)), ResourceStatus::notExist);
    EXPECT_TRUE(capturedLog().filter("retrying with GET").isEmpty()) << "HEAD gave a mapped status each time";
}

// First the logged-in account asks for another account's private file and gets 403, then a session
// without credentials gets 401. The two must stay apart: 403 is a definite answer, 401 leaves the
// status unknown.
TEST_F(PodRequests, OtherPeoplesPodsAndAnonymousAccess)
{
    const QString judysFile = tessary::testing::podServer().account("judy").podUrl + "private/secret.ttl";
    EXPECT_EQ(errorOf([&] { wait(getResource(judysFile)); }),
        "AccessForbiddenException: Access to " + judysFile.toStdString() + " is not allowed");
    // 403 is a status that probeStatus maps, so HEAD settles it and no GET follows.
    EXPECT_EQ(wait(checkResourceStatus(judysFile, true, true)), ResourceStatus::forbidden);
    // Kept in a variable so that a failure prints the whole text; only its fixed beginning is
    // compared, as the server's body follows.
    const std::string refused = errorOf([&] { wait(createResource(judysFile, kTurtle)); });
    EXPECT_EQ(
        refused.rfind("AccessForbiddenException: Permission denied (HTTP 403) creating resource \""
                + judysFile.toStdString() + "\". You do not have write access to this location on the POD.\nERROR: ",
            0),
        0u)
        << refused;
    EXPECT_EQ(errorOf([&] {
        wait(getResourcesInContainer(tessary::testing::podServer().account("judy").podUrl + "private/"));
    }),
        "AccessForbiddenException: Access to resource denied!");

    // Without a token the server answers 401 to HEAD and GET: the status is unknown.
    PodSessionSetup anonymous = ivanLogin();
    // A signer that returns no headers, so requests go out without credentials while the rest of
    // the setup stays that of the real login.
    anonymous.signer = [](QUrl, QByteArray) -> QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> {
        co_return QList<std::pair<QByteArray, QByteArray>>{};
    };
    // Built while the fixture's session still exists; the requests from here on go out through
    // this one, as their 401 answers show.
    PodSession withoutToken(anonymous);
    const QString mine = base + "anything.ttl";
    EXPECT_EQ(wait(checkResourceStatus(mine, true, true)), ResourceStatus::unknown);
    // One line from each step: the HEAD that was not conclusive, then the GET that was not either.
    EXPECT_EQ(capturedLog().filter(QStringLiteral("HEAD %1 returned 401, retrying with GET.").arg(mine)).size(), 1);
    EXPECT_EQ(capturedLog().filter(QStringLiteral("Failed to check resource status.\nURL: ") + mine).size(), 1);
    // A listing answered with 401 gives the general access failure; the forbidden type is kept for
    // 403.
    EXPECT_EQ(
        errorOf([&] { wait(getResourcesInContainer(base)); }), "AccessFailedException: Access to resource failed!");
}

TEST_F(PodRequests, SparqlUpdate)
{
    const QString url = base + "profile.ttl";
    wait(createResource(url, kTurtle));
    wait(updateFileByQuery(
        url, QStringLiteral("INSERT DATA { <http://example.org/s> <http://example.org/q> \"two\" . }")));
    // INSERT DATA adds to what is stored, so the new predicate is looked up beside the old one.
    const TripleMap map = turtleToTripleMap(QString::fromUtf8(wait(getResource(url))));
    EXPECT_EQ(map.single("http://example.org/s", "http://example.org/q"), "two");
    // Whatever the server says about the bad syntax, the caller sees this fixed text, with neither
    // URL nor body.
    EXPECT_EQ(errorOf([&] { wait(updateFileByQuery(url, QStringLiteral("INSERT NONSENSE"))); }),
        "Failed to write profile data! Try again in a while.");
}

TEST(PodRequestsWithTheSession, AddressesAndRequestsUseTheLoginHeld)
{
    ensureTestApp();
    // A login held the way the app holds one: through the process-wide session.
    const auto& server = tessary::testing::podServer();
    const auto& ivan = server.account("ivan");
    // The login must be saved before loginSessionSetup is called, since the setup is built from
    // it.
    wait(saveSessionForPodTests(ivan));
    PodSession session(loginSessionSetup());
    EXPECT_EQ(getFileUrl("x.ttl"), ivan.podUrl + "x.ttl");
    // There is no folder of its own here, so a unique name keeps the file apart from other runs,
    // and the test deletes it itself.
    const QString url = ivan.podUrl + "session-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".ttl";
    wait(createResource(url, kTurtle));
    EXPECT_EQ(wait(checkResourceStatus(url, true, true)), ResourceStatus::exist);
    wait(deleteResource(url, ResourceContentType::turtleText));

    // `session` is still in scope, yet getFileUrl must throw: it takes the address from the login
    // held in memory, not from the session.
    tessary::auth::AuthDataManager::resetInMemoryState();
    EXPECT_THROW(getFileUrl("x.ttl"), NotLoggedInException);
}
