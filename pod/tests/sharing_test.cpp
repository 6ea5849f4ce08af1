// Resources shared between three users of the real pod server: what a granting client writes (the
// access-control document, the reader's shared-keys entry, a group file) is read through, and
// taken back when the owner deletes the resource.
#include "pod/tests/pod_sharing_support.h"

#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/acl_documents.h"
#include "pod/format/rdf_triples.h"
#include "pod/format/vocabularies.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/sharing/permissions.h"
#include "pod/sharing/shared_keys.h"
#include "pod/tests/test_event_loop.h"

#include <gtest/gtest.h>

namespace tessary::pod {
namespace {

using testing_support::Actors;

const QString kContent = QStringLiteral("<#note> <#says> \"shared with friends\" .\n");

// The path within a pod is fixed, so the WebID alone decides whose shared-keys file is meant.
QString sharedKeysUrl(const QString& webId)
{
    return getFileUrl(getSharedKeyFilePath(), webId);
}

// The status is asked first, so any answer other than exist gives false without fetching the file.
// The entry is looked up by an id made from both the resource URL and the recipient's WebID, so
// both must be the ones used when the key was granted.
bool hasEntry(const QString& webId, const QString& resourceUrl)
{
    const QString url = sharedKeysUrl(webId);
    if (wait(checkResourceStatus(url, true, true)) != ResourceStatus::exist)
        return false;
    const QString text = QString::fromUtf8(wait(getResource(url)));
    return parseSharedKeysFile(text, url).contains(sharedKeyId(resourceUrl, webId));
}

// Keeps only the objects of the log predicate, in document order, so other statements in the log
// file do not disturb the counts the tests make. The fetch runs as whichever user actAs() chose
// last.
QStringList logEntries(const QString& webId)
{
    const QString url = getFileUrl(getPermLogFilePath(), webId);
    QStringList entries;
    for (const RdfTriple& triple : parseTurtleTriples(QString::fromUtf8(wait(getResource(url))), url))
        if (triple.predicate == vocab::kData + "log")
            entries.append(triple.object);
    return entries;
}

// The three users have fixed parts: Peggy owns the resources, Quinn is granted access by WebID,
// and Rupert is either a group's member or a second named recipient. SetUp makes the application
// before any pod task, then resolves the WebIDs the tests build their documents from. Each test
// picks the acting user itself.
class Sharing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApp();
        _actors.setUp({"peggy", "quinn", "rupert"}, QStringLiteral("sharing"));
        owner = _actors.webId("peggy");
        reader = _actors.webId("quinn");
        member = _actors.webId("rupert");
    }

    Actors _actors;
    QString owner, reader, member;
};

// The grants are written by hand as documents, so reading and deletion are tested against what
// another client would leave behind. The steps depend on each other: both readers must open the
// note before the deletion, or their failure to open it afterwards would prove nothing.
TEST_F(Sharing, ReadersOpenTheResourceAndDeletingItRevokesEveryGrant)
{
    // Rupert's shared folder still lets others write (as pods set up before the folder was
    // closed to all but appends do); Quinn's is the app's own set-up.
    _actors.actAs("rupert");
    AclOptions legacy;
    legacy.isFile = false;
    // Write access for others is what later lets Peggy's deletion take the entry out of Rupert's
    // shared-keys file. Without this document Rupert's pod would behave like Quinn's, and the
    // removal would go untested.
    legacy.publicAccess = {AccessMode::read, AccessMode::write};
    const QString rupertShared = getDirUrl(getSharedDirPath());
    wait(createResource(rupertShared + ".acl", genAclTurtle(rupertShared, legacy)));

    _actors.actAs("peggy");
    wait(writePod("note.ttl", kContent));
    const QString url = getFileUrl(getDataDirPath() + "/note.ttl");
    // This has to follow writePod, which gives the note its key. The same key then goes into the
    // public key file and into both readers' pods, so every route leads to the same content.
    const QByteArray key = *wait(KeyManager::getIndividualKey(url));
    const QString groupFile = getFileUrl(getDataDirPath() + "/friends");
    wait(createResource(groupFile,
        "@prefix vcard: <http://www.w3.org/2006/vcard/ns#>.\n<#friends> a vcard:Group; "
        "vcard:hasMember <"
            + member + ">.\n"));
    // Rupert is not named here: he is reached through the group file, whose only member he is. The
    // three kinds of grant give the deletion three different recipients to resolve.
    AclOptions grant;
    grant.thirdPartyAccess = {{reader, {AccessMode::read}}};
    grant.groupAccess = {{groupFile + "#friends", {AccessMode::read}}};
    grant.publicAccess = {AccessMode::read};
    wait(createResource(url + ".acl", genAclTurtle(url, grant)));
    const QString otherUrl = getFileUrl(getDataDirPath() + "/other.ttl");
    const QString publicKeys = getFileUrl(getPubIndKeyPath());
    // The second subject is there so that the check after the deletion can tell one removed triple
    // from a file that was emptied or deleted.
    wait(createResource(publicKeys,
        "@prefix solidTerms: <" + vocab::kSolidTerms + ">.\n<" + url + "> solidTerms:encryptionKey \"" + key.toBase64()
            + "\".\n<" + otherUrl + "> solidTerms:encryptionKey \"b3RoZXI=\".\n"));
    for (const QString& webId : {reader, member})
        _actors.grantSharedKey(webId, url, key, "read");

    const PermissionMap permissions = wait(readPermission("note.ttl"));
    // An individual is keyed by WebID and the public by its class IRI, but a group is keyed by its
    // short name: the grant to groupFile + "#friends" is found under "friends".
    EXPECT_EQ(permissions.value(reader).permissions, QStringList{"Read"});
    EXPECT_EQ(permissions.value("friends").agentType, "agentGroup");
    EXPECT_EQ(permissions.value(vocab::kFoaf + "Agent").agentType, "agentClass");

    for (const char* name : {"quinn", "rupert"}) {
        SCOPED_TRACE(name);
        _actors.actAs(name);
        // The note lies in Peggy's pod, so the readers name it by its full URL. Getting kContent
        // back exactly shows that the shared key opened it, not just that the server let the
        // request through.
        EXPECT_EQ(wait(readPod(url, PathType::absoluteUrl)), kContent);
    }

    _actors.actAs("peggy");
    // Emptied right before the deletion, so the log checks below count only lines the deletion
    // itself caused.
    capturedLog().clear();
    wait(deleteFile(url));
    EXPECT_EQ(wait(checkResourceStatus(url, true, true)), ResourceStatus::notExist);
    EXPECT_FALSE(wait(KeyManager::holdsIndividualKey(url)));

    // Rupert's entry is gone; Quinn's pod refuses deletions by others, which is logged and does
    // not hold up the rest.
    EXPECT_FALSE(hasEntry(member, url));
    EXPECT_TRUE(hasEntry(reader, url));
    EXPECT_TRUE(
        capturedLog().filter("Could not remove the shared key of \"" + url + "\" from " + sharedKeysUrl(reader)).size()
        == 1)
        << capturedLog().join('\n').toStdString();

    // The public key triple of this resource goes, the other one stays; the group file stays.
    QStringList keyed;
    for (const RdfTriple& triple : parseTurtleTriples(QString::fromUtf8(wait(getResource(publicKeys))), publicKeys))
        if (triple.predicate == vocab::kEncryptionKey)
            keyed.append(triple.subject);
    EXPECT_EQ(keyed, QStringList{otherUrl});
    EXPECT_EQ(wait(checkResourceStatus(groupFile)), ResourceStatus::exist);
    EXPECT_TRUE(capturedLog().filter("re-encrypting").isEmpty()); // a resource about to go is left as it is

    // One entry per affected user in the owner's log, and one in each reader's own.
    const QStringList ownerLog = logEntries(owner);
    // The grant to Quinn, the group with its one member Rupert, and the public make three
    // recipients, so three entries. The group is logged as its member, the owner gets no entry for
    // their own access, and the hand-written grants have left none.
    ASSERT_EQ(ownerLog.size(), 3) << ownerLog.join('\n').toStdString();
    for (const QString& recipient : {reader, member, vocab::kFoaf + "Agent"}) {
        // Only the end of an entry is compared, from the resource URL on; whatever comes before it
        // is left open. Peggy's WebID stands on both sides of "revoke", followed by the recipient
        // and the mode taken away.
        const QString tail = ";" + url + ";" + owner + ";revoke;" + owner + ";" + recipient + ";read>";
        EXPECT_EQ(ownerLog.filter(tail).size(), 1) << recipient.toStdString();
    }
    for (const char* name : {"quinn", "rupert"}) {
        SCOPED_TRACE(name);
        _actors.actAs(name);
        const QStringList theirs = logEntries(_actors.webId(name));
        ASSERT_EQ(theirs.size(), 1);
        EXPECT_TRUE(theirs.first().endsWith(";" + _actors.webId(name) + ";read>"));
        // The reader's own log is read before this, as the user it belongs to. Any exception will
        // do here, because the resource itself is gone.
        EXPECT_THROW(wait(readPod(url, PathType::absoluteUrl)), std::exception);
    }
}

// Covers a single recipient being taken out while the resource stays, then the two cases in which
// there is nobody to revoke.
TEST_F(Sharing, RevokingRewritesTheDocumentWithoutTheRecipient)
{
    _actors.actAs("peggy");
    wait(writePod("kept.ttl", kContent));
    const QString url = getFileUrl(getDataDirPath() + "/kept.ttl");
    const QString groupFile = getFileUrl(getDataDirPath() + "/friends");
    AclOptions grant;
    grant.thirdPartyAccess = {{reader, {AccessMode::read, AccessMode::write}}, {member, {AccessMode::read}}};
    grant.groupAccess = {{groupFile + "#friends", {AccessMode::read}}};
    grant.authUserAccess = {AccessMode::read};
    wait(createResource(url + ".acl", genAclTurtle(url, grant)));

    RevokeOptions revoke;
    revoke.isFileUrl = true;
    revoke.ownerWebId = owner;
    revoke.secondOwnerWebId = owner;
    // These are both modes the reader was granted, so nothing is left for them and their WebID
    // must vanish from the map below, instead of staying with a shorter list.
    revoke.modes = {"Read", "Write"};
    revoke.recipient = reader;
    EXPECT_EQ(wait(revokePermission(url, revoke)), SolidFunctionCallStatus::success);

    const PermissionMap left = wait(readPermission(url, true, true));
    // List equality also compares order, so a new grant in this test has to be put at its right
    // place among the expected keys.
    EXPECT_EQ(left.keys(), (QStringList{"friends", owner, member, vocab::kAcl + "AuthenticatedAgent"}));
    EXPECT_EQ(left.value("friends").iri, groupFile + "#friends"); // the group keeps its whole IRI
    // The grant above never names the owner, yet full control must still be there after the
    // rewrite; losing it would lock the owner out of their own document.
    EXPECT_EQ(left.value(owner).permissions, (QStringList{"Read", "Write", "Control"}));
    EXPECT_EQ(left.value(member).permissions, QStringList{"Read"});

    // A resource that is gone, or whose document names only its owner, revokes nothing.
    EXPECT_EQ(wait(revokePermission(url + "-missing", revoke)), SolidFunctionCallStatus::fail);
    wait(writePod("private.ttl", kContent));
    // A snapshot is compared, not an empty list, because the revocation earlier in this test
    // writes to the same log.
    const QStringList before = logEntries(owner);
    wait(deleteFile(getFileUrl(getDataDirPath() + "/private.ttl")));
    EXPECT_EQ(logEntries(owner), before);
}

TEST_F(Sharing, ASharedKeyThatDoesNotOpenIsReported)
{
    _actors.actAs("peggy");
    wait(writePod("sealed.ttl", kContent));
    const QString url = getFileUrl(getDataDirPath() + "/sealed.ttl");
    AclOptions grant;
    grant.thirdPartyAccess = {{reader, {AccessMode::read}}};
    wait(createResource(url + ".acl", genAclTurtle(url, grant)));
    // The access-control document does let Quinn read, so the request gets past the server and the
    // failure can only come from the key, which was sealed for another user.
    _actors.grantSharedKey(reader, url, QByteArray(32, 'k'), "read", /*sealedForSomeoneElse=*/true);

    _actors.actAs("quinn");
    // The fixture sets up no pod for Victor, which makes him the counterpart to the reader, whose
    // pod is initialised.
    EXPECT_FALSE(wait(checkPodInitialised(tessary::testing::podServer().account("victor").webId)));
    EXPECT_TRUE(wait(checkPodInitialised(reader)));
    // The exact type matters: a refused or missing resource must not pass for one that cannot be
    // decrypted.
    EXPECT_THROW(wait(readPod(url, PathType::absoluteUrl)), ResourceNotDecryptableException);
}

} // namespace
} // namespace tessary::pod
