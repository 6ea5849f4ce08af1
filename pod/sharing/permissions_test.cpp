/*
 * Pins the exact texts that sharing exchanges with other clients, working on strings held in
 * memory. An access document is generated, parsed into triples and folded into two views, one by
 * mode and one by recipient. The remaining tests compare SPARQL updates, shared-key entries, pair
 * ids and notification JSON with literal expected text, so a change of spacing, field order or
 * escaping fails here.
 */
#include "pod/sharing/permissions.h"

#include "pod/address/pod_paths.h"
#include "pod/format/rdf_triples.h"
#include "pod/format/sparql.h"
#include "pod/format/vocabularies.h"
#include "pod/sharing/notifications.h"
#include "pod/sharing/shared_keys.h"
#include "pod/tests/gtest_qt_printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tessary::pod;

namespace {

const QString kOwner = QStringLiteral("http://localhost:3000/alice/profile/card#me");
const QString kBob = QStringLiteral("http://localhost:3000/bob/profile/card#me");
const QString kResource = QStringLiteral("http://localhost:3000/alice/tessary/data/notes.ttl");
// The fragment after the hash, friends, is the name under which the maps below list this group.
const QString kGroup = QStringLiteral("http://localhost:3000/alice/tessary/data/friends#friends");

} // namespace

// The document a granting client writes: relative IRIs and prefixes resolve against the
// access-control resource's own address.
TEST(Permissions, MapOfAGrantingClientsDocument)
{
    AclOptions grant;
    grant.externalWebId = kOwner;
    grant.thirdPartyAccess = {{kBob, {AccessMode::read, AccessMode::write}}};
    grant.groupAccess = {{kGroup, {AccessMode::read}}};
    grant.publicAccess = {AccessMode::read};
    grant.authUserAccess = {AccessMode::append};
    const QList<RdfTriple> triples = parseTurtleTriples(genAclTurtle(kResource, grant), kResource + ".acl");
    ASSERT_FALSE(triples.isEmpty());

    // This view is keyed by mode, then by predicate name. The group appears by its short name,
    // while accessTo keeps the full IRI.
    const AclMap acl = aclMapFromTriples(triples);
    EXPECT_EQ(acl.value("Read").value("mode"), QStringList{"Read"});
    EXPECT_EQ(acl.value("Read").value("accessTo"), QStringList{kResource});
    EXPECT_EQ(acl.value("Read").value("agentGroup"), QStringList{"friends"});

    // The same triples turned round: one entry per recipient, with the modes gathered from every
    // authorisation that names it. The expected keys are in ascending order, so friends precedes
    // the http addresses and alice precedes bob.
    const PermissionMap map = permissionMapFromTriples(triples);
    EXPECT_EQ(
        map.keys(), (QStringList{"friends", kOwner, kBob, vocab::kAcl + "AuthenticatedAgent", vocab::kFoaf + "Agent"}));
    // The grant sets no modes for the owner, so these three are the defaults of AclOptions.
    EXPECT_EQ(map.value(kOwner).permissions, (QStringList{"Read", "Write", "Control"}));
    EXPECT_EQ(map.value(kBob).permissions, (QStringList{"Read", "Write"}));
    // The key is shortened but the entry keeps the full group IRI.
    EXPECT_EQ(map.value("friends").iri, kGroup);
    const struct {
        QString agent;
        RecipientType type;
    } types[] = {{kBob, RecipientType::individual}, {"friends", RecipientType::group},
        {vocab::kFoaf + "Agent", RecipientType::public_},
        {vocab::kAcl + "AuthenticatedAgent", RecipientType::authUser}};
    // The type is worked out from the map's value alone, so an entry has to carry enough to tell a
    // group or a class of agents from a person.
    for (const auto& t : types)
        EXPECT_EQ(recipientTypeOf(map.value(t.agent)), t.type) << t.agent.toStdString();

    // Another client's spelling: a relative WebID and a base of its own.
    const QString other = "@base <http://localhost:3000/alice/tessary/data/>.\n"
                          "@prefix acl: <http://www.w3.org/ns/auth/acl#>.\n"
                          "<notes.ttl.acl#r> a acl:Authorization; acl:agent <../../../bob/profile/card#me>;"
                          " acl:accessTo <notes.ttl>; acl:mode acl:Read.";
    // Three steps up from /alice/tessary/data/ reach the server root, so
    // ../../../bob/profile/card#me becomes kBob and the lookup by absolute WebID succeeds.
    EXPECT_EQ(permissionMapFromTriples(parseTurtleTriples(other, kResource + ".acl")).value(kBob).permissions,
        QStringList{"Read"});
    // A prefix that was not declared makes the parser return an empty list instead of throwing.
    EXPECT_TRUE(parseTurtleTriples("<a> <b> undeclared:c .", kResource).isEmpty());
}

TEST(Permissions, AccessModesReadInAnyCase)
{
    EXPECT_EQ(accessModeFromText("READ"), AccessMode::read);
    EXPECT_EQ(accessModeFromText("Write"), AccessMode::write);
    EXPECT_EQ(accessModeFromText("control"), AccessMode::control);
    EXPECT_EQ(accessModeFromText("aPPend"), AccessMode::append);
    // The message is compared as well as the type, hence the try block. Without ADD_FAILURE a call
    // that throws nothing would pass unnoticed.
    try {
        accessModeFromText("Origin");
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Wrong access mode given\nMode: Origin");
    }
}

TEST(Permissions, PermissionLogEntryAsOtherClientsReadIt)
{
    // The 89 milliseconds must be padded to 089: they end the entry's id, 20260304T050607089,
    // while the time inside the log text stops at the seconds.
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    EXPECT_EQ(permissionLogQuery(at, kResource, kOwner, kOwner, kBob, {"Read", "Write"}),
        "PREFIX logId: <https://tessary.app/predicates/logid#>\n"
        "PREFIX data: <https://tessary.app/predicates/data#>\n"
        "INSERT DATA {\n"
        "logId:20260304T050607089 data:log \"<20260304T050607;"
            + kResource + ";" + kOwner + ";revoke;" + kOwner + ";" + kBob + ";read,write>\" .\n}");
    // Nothing a recipient text holds can end the literal or the update.
    const QString query = permissionLogQuery(at, kResource, kOwner, kOwner, "x\" . } ; DROP ALL ; {\\\n", {});
    // The quote, the backslash and the line break each come out as a two-character escape, and the
    // braces stay as they are because they remain inside the literal. The empty mode list leaves
    // the last field empty, which is why the text ends in a semicolon and an angle bracket.
    EXPECT_TRUE(query.contains("x\\\" . } ; DROP ALL ; {\\\\\\n;>\" .\n}")) << query.toStdString();
}

TEST(Permissions, SparqlTermsCannotEndEarly)
{
    EXPECT_EQ(sparqlLiteral("a\"b\\c\nd\re\tf"), "\"a\\\"b\\\\c\\nd\\re\\tf\"");
    // Inside an IRI the awkward characters are percent-encoded, not backslash-escaped: a space
    // becomes %20 and a closing angle bracket %3E.
    EXPECT_EQ(sparqlIri("http://x/a b>c{d}\"e"), "<http://x/a%20b%3Ec%7Bd%7D%22e>");
}

TEST(SharedKeys, EntriesOfTheFileAndTheirDeletion)
{
    const QString fileUrl = QStringLiteral("http://localhost:3000/bob/tessary/shared/shared-keys.ttl");
    const QString id = sharedKeyId(kResource, kBob);
    EXPECT_EQ(id, vocab::kResourceId + getUniqueIdResUrl(kResource, kBob));
    // The first subject has all three values; the second has only a path and must be left out of
    // the result.
    const QString turtle = "@prefix data: <https://tessary.app/predicates/data#>.\n"
                           "@prefix resourceId: <https://tessary.app/predicates/resourceid#>.\n"
                           "resourceId:"
        + getUniqueIdResUrl(kResource, kBob)
        + " data:path \"UEFUSA==\"; data:accessList \"QUNM\"; data:sharedKey \"S0VZ\".\n"
          "resourceId:incomplete data:path \"UEFUSA==\".\n";
    const QMap<QString, SharedIndKeyRecord> records = parseSharedKeysFile(turtle, fileUrl);
    ASSERT_EQ(records.keys(), QStringList{id});
    EXPECT_EQ(records.value(id).toString(),
        "SharedIndividualKeyRecord {\n    encFilePath: UEFUSA==,\n"
        "    encAccessList: QUNM,\n    encKey: S0VZ\n}");
    // Subjects are written as full IRIs and predicates with the data prefix, and each value is
    // repeated exactly as the file holds it.
    EXPECT_EQ(deleteSharedKeyQuery(id, records.value(id)),
        "PREFIX data: <https://tessary.app/predicates/data#>\nDELETE DATA {\n<" + id + "> data:path \"UEFUSA==\" .\n<"
            + id + "> data:accessList \"QUNM\" .\n<" + id + "> data:sharedKey \"S0VZ\" .\n}");
}

TEST(Notifications, PairIds)
{
    // Expected values: the first 16 hex digits of SHA-256 of the normalised text, computed apart.
    const struct {
        const char* webId;
        const char* pairId;
    } cases[] = {
        {"https://pod.example/alice/profile/card#me", "ccffaf680190de32"},
        {"http://pod.example/alice/profile/card#me", "ccffaf680190de32"},
        {"  https://pod.example/alice/profile/card#other ", "ccffaf680190de32"},
        {"https://pod.example/bob/", "d4e785f36a678f8b"},
        {"pod.example/bob", "d4e785f36a678f8b"},
        {"", ""},
        {"https://#me", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(derivePairId(c.webId), c.pairId) << c.webId;
}

TEST(Notifications, NotificationObjects)
{
    const auto parse
        = [](const char* json) { return PodNotification::fromJson(QJsonDocument::fromJson(json).object()); };
    // The keys come in the reverse of the order expected below, which shows that toJson fixes the
    // order itself.
    const PodNotification full = parse(R"({"readStatus":true,"timestamp":1700000000000,"priority":2,
        "content":"body \"q\"","title":"T","recipientWebId":"r","senderWebId":"s","id":"n1"})");
    EXPECT_EQ(full.toJson(),
        R"({"id":"n1","senderWebId":"s","recipientWebId":"r","title":"T","content":"body \"q\"",)"
        R"("priority":2,"timestamp":1700000000000,"readStatus":true})");

    // Without an id one is built from the timestamp, a hyphen and eight more characters, so 42
    // gives 3 + 8 = 11. Equal input must give an equal id, and another sender a different one.
    const PodNotification bare = parse(R"({"timestamp":42,"senderWebId":"https://pod.example/alice/profile/card#me"})");
    EXPECT_TRUE(bare.id.startsWith("42-"));
    EXPECT_EQ(bare.id.size(), 3 + 8);
    EXPECT_EQ(bare.id, parse(R"({"timestamp":42,"senderWebId":"https://pod.example/alice/profile/card#me"})").id);
    EXPECT_NE(bare.id, parse(R"({"timestamp":42,"senderWebId":"https://pod.example/bob/profile/card#me"})").id);
    // Absent fields are written as empty text, 0 or false, except content, which is left out
    // altogether.
    EXPECT_EQ(bare.toJson(),
        R"({"id":")" + bare.id.toUtf8()
            + R"(","senderWebId":"https://pod.example/alice/profile/card#me","recipientWebId":"",)"
              R"("title":"","priority":0,"timestamp":42,"readStatus":false})");
}
