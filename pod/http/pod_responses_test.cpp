/*
 * Pins down how each response check judges a server's answer, with literal statuses and bodies in
 * place of a network. A check that accepts a status returns normally, and one that refuses it
 * throws. `errorOf` runs the call and gives the outcome as text, "(no error)" when nothing was
 * thrown, so one string comparison covers the exact message. The checks that return a bool are
 * tested on their result too, because there true is an ordinary answer, not an error. The last two
 * tests cover the pure URL and header helpers, which depend on their arguments alone.
 */
#include "pod/http/pod_responses.h"
#include "pod/tests/error_of.h"

#include "pod/core/pod_exceptions.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessary::pod;

namespace {

// Most messages quote the URL verbatim, so the expectations are built from this constant rather
// than repeating it.
const QString kUrl = QStringLiteral("http://localhost:3000/alice/tessary/data/a.ttl");

using tessary::pod::testing::errorOf;

} // namespace

TEST(PodResponses, ReadStatuses)
{
    EXPECT_EQ(errorOf([] { checkGetResponse(kUrl, 200); }), "(no error)");
    EXPECT_EQ(errorOf([] { checkGetResponse(kUrl, 403); }),
        "AccessForbiddenException: Access to " + kUrl.toStdString() + " is not allowed");
    EXPECT_EQ(errorOf([] { checkGetResponse(kUrl, 404); }),
        "ResourceNotExistException: " + kUrl.toStdString() + " does not exist");
    EXPECT_EQ(
        errorOf([] { checkGetResponse(kUrl, 500); }), "Failed to get resource " + kUrl.toStdString() + " (HTTP 500)");
    EXPECT_FALSE(checkTaggedGetResponse(kUrl, 200));
    EXPECT_TRUE(checkTaggedGetResponse(kUrl, 304));
    // For a read, 2xx is not enough: 201 and 204 raise just as 303 does, with the same message the
    // untagged check gives for 500.
    for (int status : {201, 204, 303})
        EXPECT_EQ(errorOf([&] { checkTaggedGetResponse(kUrl, status); }),
            "Failed to get resource " + kUrl.toStdString() + " (HTTP " + std::to_string(status) + ")");

    // The quotes belong to the tag and are kept, so the result can be compared or sent back as it
    // stands.
    EXPECT_EQ(strongEtag("\"1797838425516-text/turtle\""), "\"1797838425516-text/turtle\"");
    EXPECT_FALSE(strongEtag("W/\"123\"").has_value());
    EXPECT_FALSE(strongEtag("").has_value());
}

TEST(PodResponses, WriteStatuses)
{
    // Any 2xx is a success: servers differ (a replacing PUT gets 200, 204 or 205).
    for (int status : {200, 201, 202, 204, 205})
        EXPECT_FALSE(checkPutIfMatchResponse(kUrl, status, {})) << status;
    // A failed precondition comes back as true instead of an exception, so the caller can handle
    // the conflict in its normal flow.
    EXPECT_TRUE(checkPutIfMatchResponse(kUrl, 412, {}));
    EXPECT_EQ(errorOf([] { checkPutIfMatchResponse(kUrl, 403, {}); }),
        "AccessForbiddenException: Permission denied (HTTP 403) writing \"" + kUrl.toStdString() + "\".");
    // Here 409 is not a conflict but a plain failure, and the server's body ends up after
    // "ERROR:".
    EXPECT_EQ(errorOf([] { checkPutIfMatchResponse(kUrl, 409, "conflicts"); }),
        "Failed to write resource!\nURL: " + kUrl.toStdString() + "\nERROR: conflicts");

    for (int status : {200, 201, 204, 205})
        EXPECT_EQ(errorOf([&] { checkCreateResponse(kUrl, status, {}); }), "(no error)") << status;
    // An unfollowed redirect counts as a failure too: 302 raises exactly like 409.
    for (int status : {302, 409})
        EXPECT_EQ(errorOf([&] { checkCreateResponse(kUrl, status, "odd"); }),
            "Failed to create resource!\nURL: " + kUrl.toStdString() + "\nERROR: odd")
            << status;
    EXPECT_EQ(errorOf([] { checkCreateResponse(kUrl, 403, "no"); }),
        "AccessForbiddenException: Permission denied (HTTP 403) creating resource \"" + kUrl.toStdString()
            + "\". You do not have write access to this location on the POD.\nERROR: no");

    for (int status : {200, 204, 205})
        EXPECT_EQ(errorOf([&] { checkDeleteResponse(kUrl, status, {}); }), "(no error)") << status;
    // Deleting something already gone is reported, not swallowed: 404 takes the same path as 409.
    for (int status : {304, 404, 409})
        EXPECT_EQ(errorOf([&] { checkDeleteResponse(kUrl, status, "b"); }),
            "Failed to delete resource!\nURL: " + kUrl.toStdString() + "\nERROR: b")
            << status;
    EXPECT_EQ(errorOf([] { checkDeleteResponse(kUrl, 403, "no"); }),
        "AccessForbiddenException: Permission denied (HTTP 403) deleting resource \"" + kUrl.toStdString()
            + "\". You do not have delete access to this resource on the POD.\nERROR: no");

    for (int status : {200, 201, 204, 205})
        EXPECT_EQ(errorOf([&] { checkUpdateResponse(status); }), "(no error)") << status;
    // This check receives neither URL nor body, so both conflict statuses give one fixed message.
    for (int status : {409, 412})
        EXPECT_EQ(errorOf([&] { checkUpdateResponse(status); }), "Failed to write profile data! Try again in a while.")
            << status;
}

TEST(PodResponses, ProbeAndListingStatuses)
{
    EXPECT_EQ(probeStatus(200), ResourceStatus::exist);
    EXPECT_EQ(probeStatus(204), ResourceStatus::exist);
    EXPECT_EQ(probeStatus(403), ResourceStatus::forbidden);
    EXPECT_EQ(probeStatus(404), ResourceStatus::notExist);
    // No value means that the answer leaves existence undecided, which must not be confused with
    // `notExist`.
    EXPECT_FALSE(probeStatus(401).has_value());
    EXPECT_FALSE(probeStatus(500).has_value());

    EXPECT_EQ(errorOf([] { checkListingResponse(200); }), "(no error)");
    EXPECT_EQ(errorOf([] { checkListingResponse(403); }), "AccessForbiddenException: Access to resource denied!");
    EXPECT_EQ(errorOf([] { checkListingResponse(401); }), "AccessFailedException: Access to resource failed!");
}

TEST(PodResponses, ContainerUrls)
{
    EXPECT_EQ(containerUrlWithSlash("http://h/a/b"), "http://h/a/b/");
    EXPECT_EQ(containerUrlWithSlash("http://h/a/b/"), "http://h/a/b/");
}

TEST(PodResponses, PostTargets)
{
    // The container's closing slash is dropped before splitting, otherwise the slug would be
    // empty: ".../data/X/" gives the parent ".../data/" and the slug "X". The parent keeps its own
    // slash.
    const PostTarget dir = postTargetFor("http://localhost:3000/alice/tessary/data/X/", false);
    EXPECT_EQ(dir.parentUrl, "http://localhost:3000/alice/tessary/data/");
    EXPECT_EQ(dir.slug, "X");
    // A file's slug is its whole last segment, extension included.
    const PostTarget file = postTargetFor("http://localhost:3000/alice/tessary/logs/permissions-log.ttl", true);
    EXPECT_EQ(file.parentUrl, "http://localhost:3000/alice/tessary/logs/");
    EXPECT_EQ(file.slug, "permissions-log.ttl");
    EXPECT_EQ(ldpTypeLink(true), "<http://www.w3.org/ns/ldp#Resource>; rel=\"type\"");
    EXPECT_EQ(ldpTypeLink(false), "<http://www.w3.org/ns/ldp#BasicContainer>; rel=\"type\"");
}
