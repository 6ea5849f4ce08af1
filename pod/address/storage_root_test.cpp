/*
 * Checks how a pod's storage is found and then used: from the profile's triples, from the folders
 * above the WebID and from Link headers that mark a container as a storage. The middle part
 * remembers a root in a session and follows its effect through the path functions, which otherwise
 * fall back to the first path segment.
 */
#include "pod/address/storage_root.h"

#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/format/link_header.h"

#include "pod/tests/gtest_qt_printers.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tessary::pod;

namespace {

// Reads a profile below the folder named by the POD_TESTDATA environment variable. A file that
// cannot be opened marks the test as failed but does not stop it, so the caller goes on with empty
// text.
QString profile(const char* name)
{
    QFile file(qEnvironmentVariable("POD_TESTDATA") + QStringLiteral("/profiles/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing test data " << name;
    return QString::fromUtf8(file.readAll());
}

PodSession sessionOf(const QString& webId)
{
    // The callback holds its own copy of the WebID, since the session outlives the reference
    // passed in.
    return PodSession(
        PodSessionSetup{{}, [webId] { return std::optional<QString>(webId); }, QStringLiteral("tessary")});
}

} // namespace

TEST(StorageRoot, FromTheProfile)
{
    const QString me = QStringLiteral("https://alice.example/profile/card#me");
    struct Case {
        const char* label;
        QString turtle;
        QString webId;
        std::optional<QString> storage;
    };
    // The expected roots end in "/" even where the profile leaves it out. A foreign storage listed
    // first loses to a later one on the WebID's own origin, and objects that are literals or not
    // http(s) are passed over.
    const std::vector<Case> cases{
        // As the server wrote it: relative IRIs, a comment after the storage.
        {"nss-6 card", profile("nss-6-card.ttl"), "https://localhost:38589/profile/card#me",
            QStringLiteral("https://localhost:38589/")},
        {"own origin first",
            QStringLiteral("<#me> <http://www.w3.org/ns/pim/space#storage> <https://files.example/a>, </pod/>."), me,
            QStringLiteral("https://alice.example/pod/")},
        {"elsewhere only",
            QStringLiteral(
                "@prefix pim: <http://www.w3.org/ns/pim/space#>.\n<#me> pim:storage <https://files.example/a/>."),
            me, QStringLiteral("https://files.example/a/")},
        {"another subject's", QStringLiteral("<#other> <http://www.w3.org/ns/pim/space#storage> </x/>."), me,
            std::nullopt},
        {"a literal, a mail address",
            QStringLiteral("<#me> <http://www.w3.org/ns/pim/space#storage> \"/x/\", <mailto:a@b>."), me, std::nullopt},
        {"none", QStringLiteral("<#me> a <http://xmlns.com/foaf/0.1/Person>."), me, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storageFromProfile(c.turtle, c.webId), c.storage) << c.label;
}

TEST(StorageRoot, ContainersAboveTheWebId)
{
    EXPECT_EQ(containersAboveWebId("http://localhost:3000/alice/profile/card#me"),
        (QStringList{
            "http://localhost:3000/alice/profile/", "http://localhost:3000/alice/", "http://localhost:3000/"}));
    EXPECT_EQ(containersAboveWebId("https://alice.example/#me"), QStringList{"https://alice.example/"});
    // Without any path the result is the same as for "/", so the list is never empty.
    EXPECT_EQ(containersAboveWebId("https://alice.example#me"), QStringList{"https://alice.example/"});
}

TEST(StorageRoot, RememberedStorageAddressesThePod)
{
    // A pod at the server's root: the WebID's first segment ("profile") is not the pod.
    const QString webId = QStringLiteral("http://localhost:3000/profile/card#me");
    // Not used by name, but it must stay alive: the calls below work on the session in force.
    const PodSession session = sessionOf(webId);
    // Before anything is remembered, the guess takes "profile" for the pod.
    EXPECT_EQ(getFileUrl("tessary/data/a.ttl"), "http://localhost:3000/profile/tessary/data/a.ttl");
    rememberStorageRoot(webId, QStringLiteral("http://localhost:3000/"));
    EXPECT_EQ(getFileUrl("tessary/data/a.ttl"), "http://localhost:3000/tessary/data/a.ttl");
    EXPECT_EQ(getDirUrl("tessary/data"), "http://localhost:3000/tessary/data/");
    // Both directions must use the same remembered root, or a URL would not survive the round
    // trip.
    for (const QString& url : {QStringLiteral("http://localhost:3000/tessary/data/a%20b.ttl"),
             QStringLiteral("http://localhost:3000/tessary/encryption/ind-keys.ttl")})
        EXPECT_EQ(getFileUrl(extractResourcePathFromUrl(url)), url);
    EXPECT_EQ(extractResourcePathFromUrl("http://localhost:3000/tessary/data", false), "tessary/data/");
    EXPECT_EQ(extractResourcePathFromUrl("http://localhost:3000/tessary/x.ttl?v=2#f"), "tessary/x.ttl");
    // The remembered owner comes back as stored; the guess would have taken "tessary" for the
    // user's folder.
    EXPECT_EQ(generateWebIdFromResourceUrl("http://localhost:3000/tessary/data/a.ttl"), webId);
    // Someone else's pod on another host is still guessed from its path.
    EXPECT_EQ(generateWebIdFromResourceUrl("https://other.example/bob/tessary/a.ttl"),
        "https://other.example/bob/profile/card#me");
    // Once the roots are dropped, the first-segment guess applies again.
    forgetStorageRoots();
    EXPECT_EQ(getFileUrl("a.ttl"), "http://localhost:3000/profile/a.ttl");
}

TEST(LinkHeader, OneLineOrMany)
{
    // One line with every link (as Node Solid Server sends it), or a line per link.
    const QList<HeaderLink> oneLine = parseLinkHeaders(
        {"<.acl>; rel=\"acl\", <.meta>; rel=\"describedBy\", <http://www.w3.org/ns/ldp#Container>; rel=\"type\", "
         "<http://www.w3.org/ns/pim/space#Storage>; rel=\"type\""});
    // Commas inside the angle brackets or a quoted title must not split a link, and a rel value
    // may stand without quotes.
    const QList<HeaderLink> lines = parseLinkHeaders({"<http://www.w3.org/ns/pim/space#Storage>; rel=\"type\"",
        "<http://h/a/.acr>; rel=acl", "<http://h/x,y>; title=\"a, b\"; rel=\"describedby type\""});
    const QString storage = QStringLiteral("http://www.w3.org/ns/pim/space#Storage");
    EXPECT_TRUE(hasLinkTo(oneLine, "type", storage));
    EXPECT_TRUE(hasLinkTo(lines, "type", storage));
    // Relation and target have to match in the same link; the storage is listed here, but only as
    // a "type".
    EXPECT_FALSE(hasLinkTo(oneLine, "acl", storage));
    // A relative target is resolved against the base URL, while the absolute one in the next check
    // ignores it.
    EXPECT_EQ(linkTarget(oneLine, "acl", "https://h/a/"), "https://h/a/.acl");
    EXPECT_EQ(linkTarget(lines, "acl", "https://h/a/"), "http://h/a/.acr");
    // The header says "describedBy", so relation names are compared without regard to case.
    EXPECT_EQ(linkTarget(oneLine, "describedby", "https://h/a/"), "https://h/a/.meta");
    // One rel attribute may hold several relations separated by spaces, and each of them counts.
    EXPECT_TRUE(hasLinkTo(lines, "type", "http://h/x,y"));
    // An unknown relation gives an empty string, not the base URL.
    EXPECT_EQ(linkTarget(lines, "nothing", "https://h/"), "");
}
