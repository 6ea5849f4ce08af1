/*
 * Checks the generated documents by reading them back into a triple map, so the assertions hold
 * for the statements and not for the layout. Only the prefix checks look at the raw text. The
 * fixture's session supplies the logged-in user, who is the owner wherever a test names no other.
 */
#include "pod/format/acl_documents.h"

#include "pod/core/pod_session.h"

#include "pod/address/pod_paths.h"
#include "pod/format/turtle_reader.h"
#include "pod/format/vocabularies.h"
#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

using namespace tessary::pod;

namespace {

const QString kWebId = QStringLiteral("http://localhost:3000/alice/profile/card#me");
const QString kBob = QStringLiteral("http://localhost:3000/bob/profile/card#me");
const QString kAcl = vocab::kAcl;

class AclDocuments : public ::testing::Test {
protected:
    // The signer and folder name stay empty because these tests only build and read text. As a
    // member, the session is made anew for each test and ends with it.
    PodSession session{PodSessionSetup{{}, [] { return std::optional<QString>(kWebId); }, {}}};
};

} // namespace

TEST_F(AclDocuments, OwnerOnlyFileDocument)
{
    const QString turtle = genAclTurtle("http://localhost:3000/alice/tessary/data/accounts.ttl");
    // The prefix is the owner's WebID cut at "#". It has to be looked for in the text, as reading
    // expands prefixed names.
    EXPECT_TRUE(turtle.contains(QLatin1String("@prefix c0: <http://localhost:3000/alice/profile/card#>")));
    const TripleMap map = turtleToTripleMap(turtle);
    QStringList subjects;
    for (const auto& s : map.subjects())
        subjects.append(s.iri);
    // The order is that of the mode table, and "#Append" is absent because no holder has it by
    // default.
    EXPECT_EQ(subjects, (QStringList{"#Read", "#Write", "#Control"}));
    for (const char* mode : {"Read", "Write", "Control"}) {
        const QString subject = QStringLiteral("#") + QLatin1String(mode);
        EXPECT_EQ(map.single(subject, vocab::kRdfType), kAcl + "Authorization");
        EXPECT_EQ(map.single(subject, kAcl + "accessTo"), "accounts.ttl");
        EXPECT_EQ(map.single(subject, kAcl + "agent"), kWebId);
        EXPECT_EQ(map.single(subject, kAcl + "mode"), kAcl + QLatin1String(mode));
        // A file's document must not carry the inheritance rule that folders get.
        EXPECT_TRUE(map.values(subject, kAcl + "default").isEmpty());
        EXPECT_TRUE(map.values(subject, kAcl + "agentClass").isEmpty());
    }
}

TEST_F(AclDocuments, FolderDocumentWithEveryKindOfHolder)
{
    AclOptions options;
    options.isFile = false;
    // The owner differs from the session's user, which shows that the explicit WebID wins. The
    // logged-in user then takes part as a third party and gets prefix c1.
    options.externalWebId = kBob;
    options.ownerAccess = {AccessMode::read, AccessMode::control};
    options.publicAccess = {AccessMode::read};
    options.authUserAccess = {AccessMode::read, AccessMode::append};
    options.groupAccess = {{"http://localhost:3000/groups#family", {AccessMode::write}}};
    options.thirdPartyAccess = {{kWebId, {AccessMode::read, AccessMode::write}}};
    const QString turtle = genAclTurtle("http://localhost:3000/bob/tessary/shared/", options);
    EXPECT_TRUE(turtle.contains(QLatin1String("@prefix c1: <http://localhost:3000/alice/profile/card#>")));
    const TripleMap map = turtleToTripleMap(turtle);
    // Each mode has at least one holder here, Append only through authenticated users, so all four
    // subjects must appear. The test stops here on a mismatch.
    ASSERT_EQ(map.subjects().size(), 4u);
    EXPECT_EQ(map.single("#Read", kAcl + "accessTo"), "./");
    EXPECT_EQ(map.single("#Read", kAcl + "default"), "./");
    // The owner comes before third parties.
    EXPECT_EQ(map.values("#Read", kAcl + "agent"), (QStringList{kBob, kWebId}));
    EXPECT_EQ(
        map.values("#Read", kAcl + "agentClass"), (QStringList{vocab::kFoaf + "Agent", kAcl + "AuthenticatedAgent"}));
    // The owner was given no Write, so the third party is the single agent, beside the group.
    EXPECT_EQ(map.single("#Write", kAcl + "agent"), kWebId);
    EXPECT_EQ(map.single("#Write", kAcl + "agentGroup"), "http://localhost:3000/groups#family");
    EXPECT_EQ(map.single("#Control", kAcl + "agent"), kBob);
    EXPECT_EQ(map.single("#Append", kAcl + "agentClass"), kAcl + "AuthenticatedAgent");
    EXPECT_TRUE(map.values("#Append", kAcl + "agent").isEmpty());
}

TEST_F(AclDocuments, DefaultDocumentsOfANewPod)
{
    const QString app = QStringLiteral("http://localhost:3000/alice/tessary/");
    struct Case {
        const char* acl;
        const char* target;
        QStringList publicModes; // modes whose authorisation names the public
    };
    const Case cases[] = {
        {"sharing/public-key.ttl.acl", "public-key.ttl", {"#Read"}},
        {"logs/permissions-log.ttl.acl", "permissions-log.ttl", {"#Append"}},
        {"notifications/.acl", "./", {"#Append"}},
        {"shared/.acl", "./", {"#Read", "#Append"}},
        {"profile/.acl", "./", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acl);
        // No owner is passed, so the session's WebID must turn up as the agent.
        const TripleMap map = turtleToTripleMap(defaultAclTurtle(app + QLatin1String(c.acl)));
        // An empty map would let the loop below pass without checking anything.
        ASSERT_FALSE(map.isEmpty());
        for (const auto& subject : map.subjects()) {
            EXPECT_EQ(map.single(subject.iri, kAcl + "accessTo"), c.target);
            // Any agentClass counts as public, which is enough because the default documents leave
            // authUserAccess empty.
            const bool isPublic = !map.values(subject.iri, kAcl + "agentClass").isEmpty();
            EXPECT_EQ(isPublic, c.publicModes.contains(subject.iri)) << subject.iri.toStdString();
        }
        // The owner keeps all three modes whatever the public gets.
        for (const char* owned : {"#Read", "#Write", "#Control"})
            EXPECT_EQ(map.single(owned, kAcl + "agent"), kWebId);
    }
}
