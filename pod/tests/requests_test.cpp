// The authenticated request operations against the real pod server.
#include "pod/solid/api/pod_requests.h"
#include "pod/solid/utils/pod_exceptions.h"
#include "pod/solid/utils/pod_paths.h"
#include "pod/tests/pod_test_support.h"
#include "platform/run_sync.h"

#include <gtest/gtest.h>

namespace tessary::pod {
namespace {

using platform::runSync;

// The login is shared by the whole process and only the folder is new for each test, so names such
// as note.ttl cannot clash between tests.
class PodRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::loginOnce(QStringLiteral("erin"));
        _base = getDirUrl(testing::useFreshAppDir(QStringLiteral("requests")));
    }
    // Plain joining works because the folder URL already ends in a slash.
    QString url(const QString& name) const { return _base + name; }

    QString _base;
};

TEST_F(PodRequests, CreateReplaceReadAndDeleteAFile)
{
    const QString file = url(QStringLiteral("note.ttl"));
    runSync(createResource(file, CreateOptions{"<#a> <#b> \"one\"."}));
    runSync(createResource(file, CreateOptions{"<#a> <#b> \"two\"."})); // answered 205
    EXPECT_EQ(runSync(getResource(file)), QByteArray("<#a> <#b> \"two\"."));
    EXPECT_EQ(runSync(checkResourceStatus(file, true, true)), ResourceStatus::exist);

    runSync(deleteResource(file, ResourceContentType::any));
    EXPECT_EQ(runSync(checkResourceStatus(file, true, true)), ResourceStatus::notExist);
    EXPECT_THROW(runSync(getResource(file)), ResourceNotExistException);
    // Caught by hand instead of with EXPECT_THROW because the message matters: it must name the
    // URL right after the first line. Whatever follows the URL is left open.
    try {
        runSync(deleteResource(file, ResourceContentType::any));
        FAIL() << "deleting a missing resource succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Failed to delete resource!\nURL: ") + file));
    }
}

TEST_F(PodRequests, EntityTagsGiveNotModifiedAndConflicts)
{
    const QString file = url(QStringLiteral("tagged.ttl"));
    runSync(createResource(file, CreateOptions{"<#a> <#b> \"1\"."}));
    const TaggedResource first = runSync(getResourceTagged(file, std::nullopt));
    // Stops the test here if there is no tag, as the steps below all depend on it.
    ASSERT_TRUE(first.etag);
    EXPECT_EQ(first.body, QByteArray("<#a> <#b> \"1\"."));

    // Nothing was written in between, so the same tag must give "not modified": no body, but the
    // tag is still reported.
    const TaggedResource again = runSync(getResourceTagged(file, first.etag));
    EXPECT_TRUE(again.notModified);
    EXPECT_FALSE(again.body);
    EXPECT_EQ(again.etag, first.etag);

    const ConditionalWriteOutcome current = runSync(putResourceIfMatch(file, QStringLiteral("<#a> <#b> \"2\"."), first.etag));
    EXPECT_FALSE(current.conflict);
    // The previous write moved the file from "1" to "2", so the first tag is now out of date. This
    // write must be refused, and the read below still finds "2" and not "3".
    const ConditionalWriteOutcome stale = runSync(putResourceIfMatch(file, QStringLiteral("<#a> <#b> \"3\"."), first.etag));
    EXPECT_TRUE(stale.conflict);
    EXPECT_FALSE(stale.etag);
    EXPECT_EQ(runSync(getResource(file)), QByteArray("<#a> <#b> \"2\"."));
}

TEST_F(PodRequests, ContainersAreCreatedByPostWithSlugAndListed)
{
    // The parent folder comes first, since a POST adds to a container that already exists.
    runSync(createDir(_base));
    runSync(createDir(url(QStringLiteral("sub/"))));
    runSync(createResource(url(QStringLiteral("posted.ttl")),
                           CreateOptions{"<#a> <#b> \"c\".", ResourceContentType::turtleText, true, false}));
    EXPECT_EQ(runSync(checkResourceStatus(url(QStringLiteral("sub/")), false)), ResourceStatus::exist);

    // Asked for without the final slash, to show that the listing copes with either form of
    // address. Names come back relative and bare: the folder made as "sub/" is listed as "sub".
    const ContainerListing listing = runSync(getResourcesInContainer(_base.chopped(1)));
    EXPECT_EQ(listing.files, QStringList{QStringLiteral("posted.ttl")});
    EXPECT_EQ(listing.subDirs, QStringList{QStringLiteral("sub")});
}

TEST_F(PodRequests, SparqlUpdateChangesTheDocument)
{
    const QString file = url(QStringLiteral("profile.ttl"));
    runSync(createResource(file, CreateOptions{"<#me> <http://xmlns.com/foaf/0.1/name> \"Erin\"."}));
    // INSERT DATA only adds triples, so finding the new literal afterwards shows that the server
    // applied the update.
    runSync(updateFileByQuery(file, QStringLiteral("INSERT DATA { <#me> <http://xmlns.com/foaf/0.1/nick> \"e\" . }")));
    EXPECT_TRUE(runSync(getResource(file)).contains("\"e\""));
    EXPECT_THROW(runSync(updateFileByQuery(file, QStringLiteral("not sparql"))), std::runtime_error);
}

TEST_F(PodRequests, AnotherUsersPrivateResourceIsForbidden)
{
    // Passing Alice's WebID puts the path in her pod while Erin stays logged in. The test does not
    // create the file: what counts is that Erin is told "forbidden" and not "missing".
    const QString foreign = getFileUrl(QStringLiteral("private/x.ttl"),
                                       tessary::testing::podServer().account(QStringLiteral("alice")).webId);
    EXPECT_EQ(runSync(checkResourceStatus(foreign, true, true)), ResourceStatus::forbidden);
    // The status check reports the refusal as a value, whereas reading, writing and listing each
    // throw for it.
    EXPECT_THROW(runSync(getResource(foreign)), AccessForbiddenException);
    EXPECT_THROW(runSync(createResource(foreign, CreateOptions{"x"})), AccessForbiddenException);
    EXPECT_THROW(runSync(getResourcesInContainer(getDirUrl(QStringLiteral("private"),
                                                           tessary::testing::podServer().account(QStringLiteral("alice")).webId))),
                 AccessForbiddenException);
}

} // namespace
} // namespace tessary::pod
