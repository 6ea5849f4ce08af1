/*
 * Checks, on fixed inputs, how content types and extensions map to media types, how enum values
 * and their names correspond, and how a pod exception carries its message and type name. The cases
 * are independent and share no state.
 */
#include "pod/format/resource_types.h"

#include "pod/core/pod_exceptions.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

using namespace tessary::pod;

TEST(ResourceTypes, MediaTypes)
{
    // A definite content type wins over the extension, so "x.ttl" as binary is still
    // application/octet-stream.
    EXPECT_EQ(mediaTypeFor(ResourceContentType::turtleText, "x.bin"), "text/turtle");
    EXPECT_EQ(mediaTypeFor(ResourceContentType::binary, "x.ttl"), "application/octet-stream");
    EXPECT_EQ(mediaTypeFor(ResourceContentType::any, "x.ttl"), "*/*");
    struct Case {
        const char* url;
        const char* type;
    };
    // Letter case is ignored, the last dot counts ("photo.v2.JPG" is a JPEG), a query is left out,
    // and a dot in a folder name, as in "a.json/noext", gives no extension.
    const Case cases[] = {
        {"http://h/a/accounts.ttl", "text/turtle"},
        {"http://h/a/ACCOUNTS.TTL", "text/turtle"},
        {"backup.json", "application/json"},
        {"http://h/a/photo.v2.JPG", "image/jpeg"},
        {"http://h/a/x.ttl?ext=.json", "text/turtle"},
        {"http://h/a.json/noext", "*/*"},
        {"http://h/a/file.unknownext", "*/*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mediaTypeFor(ResourceContentType::auto_, c.url), c.type) << c.url;
    EXPECT_FALSE(mediaTypeForName("README").has_value());
}

TEST(ResourceTypes, NamesAndTurtleTest)
{
    EXPECT_EQ(encryptionStatusName(EncryptionStatus::notEncrypted), "notEncrypted");
    EXPECT_EQ(encryptionStatusName(EncryptionStatus::notExist), "notExist");
    EXPECT_EQ(resourceStatusName(ResourceStatus::forbidden), "forbidden");
    EXPECT_EQ(pathTypeFromName("app"), PathType::relativeToApp);
    EXPECT_EQ(pathTypeFromName("url"), PathType::absoluteUrl);
    // Path type names are matched with their letter case, unlike extensions.
    EXPECT_FALSE(pathTypeFromName("Data").has_value());
    EXPECT_TRUE(hasTurtleExtension("http://h/a/B.TtL"));
    EXPECT_FALSE(hasTurtleExtension("http://h/a/b.ttl.acl"));
}

TEST(PodErrors, TextForm)
{
    const ResourceNotExistException e(QStringLiteral("http://h/x does not exist"));
    EXPECT_STREQ(e.what(), "ResourceNotExistException: http://h/x does not exist");
    EXPECT_STREQ(e.typeName(), "ResourceNotExistException");
    EXPECT_EQ(e.message(), "http://h/x does not exist");
    // Seen as a plain std::runtime_error, the exception still gives the prefixed text.
    const std::runtime_error& general = e;
    EXPECT_STREQ(general.what(), e.what());
    EXPECT_STREQ(AppEncryptionNotSetupException(QStringLiteral("m")).what(), "AppEncryptionNotSetupException: m");
}
