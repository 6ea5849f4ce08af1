// Notifications between users of the real pod server: invites dropped into the reader's
// notifications folder by other users, outboxes in the partners' pods.
#include "pod/tests/pod_sharing_support.h"

#include "crypto/random.h"
#include "pod/address/pod_paths.h"
#include "pod/format/acl_documents.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/sharing/notifications.h"
#include "pod/tests/test_event_loop.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tessary::pod {
namespace {

using testing_support::Actors;

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QCoro::Task<void> put(QString url, QByteArray body)
{
    CreateOptions options;
    options.contentType = ResourceContentType::auto_;
    co_await createResource(url, body, options);
}

QString notificationsDir(const QString& webId)
{
    return getDirUrl(appDirName() + "/notifications", webId);
}

class Notifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApp();
        _actors.setUp({"sybil", "trent", "victor"}, QStringLiteral("notes"));
        reader = _actors.webId("sybil");
    }

    // As the current user: the outbox for the reader, readable by the reader only.
    void writeOutbox(const QByteArray& key, const QString& notificationsJson)
    {
        const QString url = partnerOutboxUrl(currentWebId(), reader);
        const QByteArray iv = genRandIV();
        const QJsonObject outbox{{"iv", QString::fromLatin1(iv.toBase64())},
            {"data", encryptData(notificationsJson, key, iv, CipherMode::ctr)}};
        wait(put(url, json(outbox)));
        AclOptions acl;
        acl.thirdPartyAccess = {{reader, {AccessMode::read}}};
        wait(createResource(url + ".acl", genAclTurtle(url, acl)));
    }

    // As the current user, into the reader's notifications folder (open to everybody's appends).
    void dropInvite(const QString& name, const QString& senderWebId, const QString& sealedKey)
    {
        const QJsonObject invite{{"senderWebId", senderWebId}, {"outboxUrl", partnerOutboxUrl(currentWebId(), reader)},
            {"encKey", sealedKey}};
        wait(put(notificationsDir(reader) + name, json(invite)));
    }
    QString sealedForReader(const QByteArray& key)
    {
        return testing_support::sealFor(testing_support::publicKeyPem(reader), key.toBase64());
    }

    QStringList titles(const QList<PodNotification>& notifications)
    {
        QStringList out;
        for (const PodNotification& n : notifications)
            out.append(n.title);
        return out;
    }

    Actors _actors;
    QString reader;
};

TEST_F(Notifications, InvitesAcceptedDroppedAndForgedOnesRejected)
{
    const QByteArray trentKey = crypto::randomBytes(32);
    _actors.actAs("trent");
    writeOutbox(trentKey,
        R"({"notifications":[{"id":"n1","title":"first","timestamp":1},)"
        R"({"title":"second","timestamp":2,"senderWebId":"x"}]})");
    dropInvite("invite-from-trent.json", _actors.webId("trent"), sealedForReader(trentKey));

    // Victor pairs too but has no outbox yet (his folder lets the reader see that); then drops
    // an invite that nobody can open.
    _actors.actAs("victor");
    const QString victorDir = notificationsDir(_actors.webId("victor"));
    AclOptions folder;
    folder.isFile = false;
    folder.thirdPartyAccess = {{reader, {AccessMode::read}}};
    folder.publicAccess = {AccessMode::append};
    wait(createResource(victorDir + ".acl", genAclTurtle(victorDir, folder)));
    dropInvite("invite-from-victor.json", _actors.webId("victor"), sealedForReader(crypto::randomBytes(32)));
    dropInvite("invite-from-junk.json", "https://junk.example/profile/card#me",
        QString::fromLatin1(crypto::randomBytes(256).toBase64()));

    _actors.actAs("sybil");
    capturedLog().clear();
    const QList<PodNotification> got = wait(fetchNotifications());
    EXPECT_EQ(titles(got), (QStringList{"first", "second"}));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].id, "n1");
    EXPECT_TRUE(got[1].id.startsWith("2-"));
    EXPECT_EQ(wait(getResourcesInContainer(notificationsDir(reader))).files.filter("invite-from-"), QStringList());
    EXPECT_TRUE(wait(NotificationPairKeyManager::loadKey(_actors.webId("victor"))));
    EXPECT_EQ(wait(NotificationPairKeyManager::loadKey(_actors.webId("trent")))->key, trentKey);
    EXPECT_FALSE(wait(NotificationPairKeyManager::loadKey("https://junk.example/profile/card#me")));
    EXPECT_EQ(capturedLog().filter("dropping un-decryptable invite invite-from-junk.json").size(), 1);
    EXPECT_TRUE(capturedLog().filter("failed to read pair").isEmpty()) << capturedLog().join('\n').toStdString();

    // Victor claims to be Trent with a key of his own, pointing at an outbox of his own.
    const QByteArray forgedKey = crypto::randomBytes(32);
    _actors.actAs("victor");
    writeOutbox(forgedKey, R"({"notifications":[{"title":"forged","timestamp":3}]})");
    dropInvite("invite-from-trent-again.json", _actors.webId("trent"), sealedForReader(forgedKey));
    _actors.actAs("sybil");
    capturedLog().clear();
    EXPECT_EQ(titles(wait(fetchNotifications())), (QStringList{"first", "second"}));
    EXPECT_EQ(wait(NotificationPairKeyManager::loadKey(_actors.webId("trent")))->key, trentKey);
    EXPECT_EQ(capturedLog().filter("rejecting invite invite-from-trent-again.json").size(), 1);
    EXPECT_EQ(wait(getResourcesInContainer(notificationsDir(reader))).files.filter("invite-from-"), QStringList());

    // Trent himself moving to a new key: his outbox opens with it, so it replaces the old one.
    const QByteArray newKey = crypto::randomBytes(32);
    _actors.actAs("trent");
    writeOutbox(newKey, R"({"notifications":[{"title":"after the new key","timestamp":4}]})");
    dropInvite("invite-from-trent-new.json", _actors.webId("trent"), sealedForReader(newKey));
    _actors.actAs("sybil");
    EXPECT_EQ(titles(wait(fetchNotifications())), QStringList{"after the new key"});
    EXPECT_EQ(wait(NotificationPairKeyManager::loadKey(_actors.webId("trent")))->key, newKey);
}

} // namespace
} // namespace tessary::pod
