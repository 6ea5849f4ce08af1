/*
 * Checks how pod paths, resource URLs and WebIDs are turned into one another against a session
 * whose WebID lies one folder below a local server. No storage is remembered here, so the pod root
 * comes from the first path segment of the WebID. The tests go from building URLs, through taking
 * them apart, to the app folder's fixed paths and the errors raised when no usable WebID exists.
 */
#include "pod/address/pod_paths.h"

#include "pod/core/pod_session.h"
#include "pod/tests/error_of.h"

#include "pod/core/pod_exceptions.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

#include <stdexcept>

using namespace tessary::pod;

namespace {

const QString kWebId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

// The functions under test read the session in force instead of taking one, so each test gets a
// fresh one. It is held in an optional so that a test can end it early.
class PodPaths : public ::testing::Test {
protected:
    std::optional<PodSession> session{
        std::in_place, PodSessionSetup{{}, [] { return std::optional<QString>(kWebId); }, QStringLiteral("tessary")}};
};

using tessary::pod::testing::errorOf;

} // namespace

TEST_F(PodPaths, ResourceUrls)
{
    EXPECT_EQ(getFileUrl("tessary/data/a.ttl"), "http://localhost:3000/alice/tessary/data/a.ttl");
    // An explicit WebID replaces the session's, and the port stays part of the origin.
    EXPECT_EQ(getFileUrl("x", QStringLiteral("https://pod.example:8443/bob/profile/card#me")),
        "https://pod.example:8443/bob/x");
    EXPECT_EQ(getDirUrl("tessary/data"), "http://localhost:3000/alice/tessary/data/");
    // A trailing slash that is already there is not doubled.
    EXPECT_EQ(getDirUrl("tessary/data/"), "http://localhost:3000/alice/tessary/data/");
    EXPECT_EQ(podRootFromWebId(kWebId), "http://localhost:3000/alice");

    struct Case {
        PathType type;
        const char* path;
        const char* url;
    };
    // The same pod root is reached with "tessary/data/", with "tessary/" or with nothing put
    // before the path; an absolute URL passes through even on a foreign host.
    const Case cases[] = {
        {PathType::relativeToData, "accounts.ttl", "http://localhost:3000/alice/tessary/data/accounts.ttl"},
        {PathType::relativeToApp, "encryption/enc-keys.ttl",
            "http://localhost:3000/alice/tessary/encryption/enc-keys.ttl"},
        {PathType::relativeToPod, "tessary/logs/x.ttl", "http://localhost:3000/alice/tessary/logs/x.ttl"},
        {PathType::absoluteUrl, "https://elsewhere.example/x.ttl", "https://elsewhere.example/x.ttl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(generateResourceUrlFromPath(c.type, c.path), c.url) << c.path;

    EXPECT_EQ(normalizeFilePath("tessary/data/a.ttl"), "tessary/data/a.ttl");
    // A path outside the app's data folder is taken as relative to it, while one already inside is
    // left alone.
    EXPECT_EQ(normalizeFilePath("sub/a.ttl"), "tessary/data/sub/a.ttl");
    EXPECT_EQ(filenameToResourceUrl("a.ttl", true, false), "http://localhost:3000/alice/tessary/data/a.ttl");
    EXPECT_EQ(filenameToResourceUrl("photos", false, false), "http://localhost:3000/alice/tessary/data/photos/");
    // An https name is recognised as a URL even when the flag says it is not, whereas the flag set
    // to true returns even a bare name untouched.
    EXPECT_EQ(filenameToResourceUrl("https://x.example/a", true, false), "https://x.example/a");
    EXPECT_EQ(filenameToResourceUrl("plain-name", true, true), "plain-name");
}

TEST_F(PodPaths, UrlDecomposition)
{
    EXPECT_EQ(extractResourcePathFromUrl("http://localhost:3000/alice/tessary/data/a.ttl"), "tessary/data/a.ttl");
    // With isFile false the result ends in exactly one slash, whether or not the URL had it.
    EXPECT_EQ(extractResourcePathFromUrl("http://localhost:3000/alice/tessary/data", false), "tessary/data/");
    EXPECT_EQ(extractResourcePathFromUrl("http://localhost:3000/alice/tessary/data/", false), "tessary/data/");
    EXPECT_EQ(
        extractResourcePathFromUrl("http://localhost:3000/alice/tessary/data/x.ttl?v=1#top"), "tessary/data/x.ttl");
    // Escapes stay as written, so path and URL convert back and forth unchanged.
    for (const QString& url : {QStringLiteral("http://localhost:3000/alice/tessary/data/a%20b%C3%BC.ttl"),
             QStringLiteral("http://localhost:3000/alice/tessary/data/a b.ttl")})
        EXPECT_EQ(getFileUrl(extractResourcePathFromUrl(url)), url);
    // The guess keeps the origin and first segment, "bob", and appends the usual profile document
    // and fragment.
    EXPECT_EQ(generateWebIdFromResourceUrl("http://localhost:3000/bob/tessary/data/a.ttl"),
        "http://localhost:3000/bob/profile/card#me");
    // The URL is cut just after the named folder; a folder that does not occur in it gives an
    // empty string.
    EXPECT_EQ(getExtDirUrl("http://h/alice/tessary/data/x/y.ttl", "data"), "http://h/alice/tessary/data/");
    EXPECT_EQ(getExtDirUrl("http://h/alice/tessary/data/x/y.ttl", "missing"), "");
    EXPECT_EQ(getUniqueIdResUrl("abc", ""), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Only the joined text counts, so pairs that split "abc" at different places share one id.
    EXPECT_EQ(getUniqueIdResUrl("a", "bc"), getUniqueIdResUrl("ab", "c"));

    EXPECT_EQ(getResAclFile("http://h/a/x.ttl"), "http://h/a/x.ttl.acl");
    EXPECT_EQ(getResAclFile("http://h/a/x.ttl.acl"), "http://h/a/x.ttl.acl");
    // A folder's ACL lies inside the folder, a file's beside it with the suffix appended.
    EXPECT_EQ(getResAclFile("http://h/a/dir", false), "http://h/a/dir/.acl");
    EXPECT_EQ(getResAclFile("http://h/a/dir/", false), "http://h/a/dir/.acl");
}

TEST_F(PodPaths, AppFolderAndFixedPaths)
{
    EXPECT_EQ(getDataDirPath(), "tessary/data");
    EXPECT_EQ(getEncDirPath(), "tessary/encryption");
    EXPECT_EQ(getSharedDirPath(), "tessary/shared");
    EXPECT_EQ(getEncKeyPath(), "tessary/encryption/enc-keys.ttl");
    EXPECT_EQ(getIndKeyPath(), "tessary/encryption/ind-keys.ttl");
    EXPECT_EQ(getPubKeyPath(), "tessary/sharing/public-key.ttl");
    EXPECT_EQ(getPubIndKeyPath(), "tessary/sharing/public-ind-keys.ttl");
    EXPECT_EQ(getAuthUserIndKeyPath(), "tessary/sharing/auth-user-ind-keys.ttl");
    EXPECT_EQ(getSharedKeyFilePath(), "tessary/shared/shared-keys.ttl");
    EXPECT_EQ(getPermLogFilePath(), "tessary/logs/permissions-log.ttl");

    // The paths are worked out on each call, so a renamed app folder shows up at once.
    session->setAppDirName(QStringLiteral("other_app"));
    EXPECT_EQ(getDataDirPath(), "other_app/data");
    EXPECT_EQ(canonicalAppName(QStringLiteral("  My Finance\t  Tracker ")), "my_finance_tracker");
}

TEST_F(PodPaths, Errors)
{
    // First there is no session at all, then one whose callback yields no WebID; both must count
    // as not logged in.
    session.reset();
    EXPECT_EQ(errorOf([] { getFileUrl("x"); }), "NotLoggedInException: User is not logged in");
    PodSession nobody(PodSessionSetup{{}, [] { return std::optional<QString>(); }, {}});
    EXPECT_THROW(getDirUrl("x"), NotLoggedInException);
    EXPECT_EQ(errorOf([] { getFileUrl("x", QStringLiteral("not a uri")); }), "WebID is null");
    // A WebID without a path segment names no pod under the first-segment guess, so it is refused
    // instead of yielding the bare origin.
    EXPECT_EQ(errorOf([] { getFileUrl("x", QStringLiteral("http://localhost:3000")); }),
        "Invalide WebID (http://localhost:3000)");
}
