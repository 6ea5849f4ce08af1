/*
 * Checks the default pod layout, the set of protected paths and the exact messages of the write
 * and delete refusals. No request is made: the tests build URLs from a fixed WebID and pass them
 * to the functions directly. The app folder name comes from the session held by the fixture, and
 * one test changes it to see the protected set follow.
 */
#include "pod/resources/pod_structure.h"

#include "pod/core/pod_session.h"
#include "pod/tests/error_of.h"

#include "pod/address/pod_paths.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessary::pod;

namespace {

const QString kWebId = QStringLiteral("http://localhost:3000/alice/profile/card#me");

using tessary::pod::testing::errorOf;

class PodStructure : public ::testing::Test {
protected:
    // The functions under test read the app folder name from the active session. gtest builds a
    // new fixture for each test, so a name changed in one test does not reach the next.
    PodSession session{PodSessionSetup{{}, {}, QStringLiteral("tessary")}};
};

} // namespace

TEST_F(PodStructure, DefaultLayout)
{
    EXPECT_EQ(generateDefaultFolders(),
        (QStringList{"tessary", "tessary/sharing", "tessary/shared", "tessary/data", "tessary/encryption",
            "tessary/logs", "tessary/notifications", "tessary/profile"}));
    const auto files = generateDefaultFiles();
    // Asserted rather than expected, because the indexes up to 3 below would be out of range on a
    // shorter list.
    ASSERT_EQ(files.size(), 6);
    EXPECT_EQ(files[0].first, "tessary/sharing");
    EXPECT_EQ(files[0].second, (QStringList{"public-key.ttl", "public-key.ttl.acl"}));
    EXPECT_EQ(files[3].second, (QStringList{"enc-keys.ttl", "ind-keys.ttl"}));
}

TEST_F(PodStructure, ProtectedFiles)
{
    const QString root = getFileUrl(QString(), kWebId);
    for (const char* path : {"tessary/encryption/enc-keys.ttl", "tessary/encryption/ind-keys.ttl.acl",
             "tessary/sharing/public-key.ttl", "tessary/sharing/public-ind-keys.ttl",
             "tessary/sharing/auth-user-ind-keys.ttl", "tessary/shared/shared-keys.ttl",
             "tessary/logs/permissions-log.ttl.acl", "tessary/.acl", "tessary/data/.acl", "tessary/profile/.acl"})
        EXPECT_TRUE(isFileProtected(root + QLatin1String(path))) << path;
    // Near misses: the .acl of an ordinary data file, an unlisted file in the encryption folder, a
    // key file's name in another folder, and the right path under another app's folder.
    for (const char* path : {"tessary/data/accounts.ttl", "tessary/data/accounts.ttl.acl",
             "tessary/encryption/other.ttl", "tessary/data/enc-keys.ttl", "other/encryption/enc-keys.ttl"})
        EXPECT_FALSE(isFileProtected(root + QLatin1String(path))) << path;
    // The set follows the app folder name.
    session.setAppDirName(QStringLiteral("other"));
    EXPECT_TRUE(isFileProtected(root + "other/encryption/enc-keys.ttl"));
    // The old name has to drop out as well, which shows that the set was rebuilt and not merely
    // added to.
    EXPECT_FALSE(isFileProtected(root + "tessary/encryption/enc-keys.ttl"));
}

TEST_F(PodStructure, RefusalsBeforeAnyRequest)
{
    const QString data = getDirUrl("tessary/data", kWebId);
    EXPECT_EQ(checkWriteAllowed("accounts.ttl", data + "accounts.ttl", true), "text/turtle");
    EXPECT_EQ(checkWriteAllowed("notes.json", data + "notes.json", false), "application/json");
    struct Case {
        const char* name;
        QString url;
        bool encrypted;
        const char* error;
    };
    // The name only fills the message, while the checks look at the URL: the first case has a name
    // without an extension and is still refused as protected. "NOTES.TTL" pins the case-sensitive
    // extension check.
    const Case cases[] = {
        {"enc-keys", getFileUrl("tessary/encryption/enc-keys.ttl", kWebId), false,
            "Write to protected file is not allowed"},
        {"notes.json", data + "notes.json", true,
            "Encrypted text file should be in turtle format, but the extension of provided filename \"notes.json\" is not "
            "\".ttl\""},
        {"NOTES.TTL", data + "NOTES.TTL", true,
            "Encrypted text file should be in turtle format, but the extension of provided filename \"NOTES.TTL\" is not "
            "\".ttl\""},
        {"README", data + "README", false, "Unable to determine content type of file README"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { checkWriteAllowed(c.name, c.url, c.encrypted); }), c.error) << c.name;

    EXPECT_EQ(errorOf([&] { checkDeleteAllowed(getFileUrl("tessary/shared/.acl", kWebId)); }),
        "Delete protected file is not allowed");
    // errorOf gives "(no error)" when nothing is thrown, so this is the case of a permitted
    // delete.
    EXPECT_EQ(errorOf([&] { checkDeleteAllowed(data + "accounts.ttl"); }), "(no error)");
}
