/*
 * Collects the notifications that partners have left for the user in outboxes on their own pods.
 * fetchNotifications first turns invites in the user's notifications folder into stored pair keys,
 * then lists the stored pairs, then reads each partner's outbox with the pair's key; in this order
 * a newly accepted partner is read in the same call. A pair key arrives sealed with RSA for the
 * user's private key and is stored encrypted under the master key. An invite, key file or outbox
 * that fails is logged and passed over, so that one bad item does not hide the others.
 */
#include "pod/sharing/notifications.h"

#include "auth/session/auth_session.h"
#include "crypto/rsa.h"
#include "crypto/sha.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace tessary::pod {
namespace {

// Checked for keys from an invite and for keys read back from storage, so no other length gets as
// far as the cipher.
constexpr int kPairKeyBytes = 32;

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// Refuses valid JSON that is not an object, such as an array, along with malformed text. The word
// passed as `what` opens the message, so a log line tells which document was at fault.
QJsonObject parseObject(const QByteArray& bytes, const char* what)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error(std::string(what) + " is not a JSON object");
    return document.object();
}

QByteArray base64Bytes(const QString& text, const char* what)
{
    // With this option a foreign character fails the decoding instead of being skipped. Empty text
    // would decode without error to no bytes, so it is refused separately.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.isEmpty())
        throw std::runtime_error(std::string(what) + " is not Base64");
    return *decoded;
}

QByteArray pairKeyFromBase64(const QString& text)
{
    const QByteArray key = base64Bytes(text, "the pair key");
    if (key.size() != kPairKeyBytes)
        throw std::runtime_error("the pair key is not 32 bytes");
    return key;
}

// FNV-1a over the UTF-8 bytes: stable across runs and machines.
quint32 stableHash(const QString& text)
{
    quint32 hash = 2166136261u;
    for (const char c : text.toUtf8()) {
        // The cast matters for bytes above 127: where char is signed, 0xC3 would be widened to
        // 0xFFFFFFC3 and change the upper bits of the hash. The multiplication wraps modulo 2^32,
        // as the algorithm expects.
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}

QByteArray jsonScalar(const QJsonValue& value)
{
    // QJsonDocument holds only an array or an object, so the value is wrapped in an array and the
    // two brackets are cut off again: ["a"] becomes "a", quotes and escapes included.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QString notificationsDirUrl()
{
    return getDirUrl(appDirName() + QStringLiteral("/notifications"));
}

// Names of the files in a folder. A folder that is missing or may not be listed counts as empty;
// other failures of the listing go up to the caller.
QCoro::Task<QStringList> filesIn(QString dirUrl)
{
    const ResourceStatus status = co_await checkResourceStatus(dirUrl, false);
    if (status != ResourceStatus::exist)
        co_return QStringList();
    try {
        const ContainerListing listing = co_await getResourcesInContainer(dirUrl);
        co_return listing.files;
    } catch (const AccessForbiddenException&) {
        co_return QStringList();
    }
}

QCoro::Task<void> deleteInvite(QString url)
{
    try {
        // A failed delete is only logged. An accepted invite that stays behind does no harm: the
        // next fetch finds its key equal to the stored one and just tries the delete again.
        co_await deleteResource(url, ResourceContentType::any);
    } catch (const std::exception& error) {
        qWarning().noquote() << "fetchNotifications: deleteResource(" + url + ") failed: " + errorText(error);
    }
}

// Whether the partner's outbox for us opens with `key`; nothing while there is no outbox.
QCoro::Task<std::optional<bool>> outboxOpensWith(QString url, QByteArray key)
{
    const ResourceStatus status = co_await checkResourceStatus(url, true, true);
    if (status == ResourceStatus::notExist)
        co_return std::nullopt;
    const QByteArray body = co_await getResource(url);
    // An empty document can neither confirm nor refute the key, so it counts as no outbox.
    if (body.trimmed().isEmpty())
        co_return std::nullopt;
    // CTR mode does not notice a wrong key by itself. The answer comes from decryptOutbox, which
    // throws when the decrypted text is not a JSON object; any other failure to open the outbox
    // counts as "no" too.
    try {
        NotificationPairOutbox::decryptOutbox(body, key);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

// One invite: the pair key is stored for a new partner. For a partner already paired, anyone can
// drop an invite naming them, so the new key replaces the stored one only when the partner's own
// outbox opens with it; while there is no outbox to check against, the invite waits.
QCoro::Task<void> processInvite(QString name, QString url, QString ownWebId)
{
    const QByteArray body = co_await getResource(url);
    const std::optional<InvitePayload> payload
        = co_await NotificationPairKeyManager::decryptInvitePayload(QString::fromUtf8(body));
    if (!payload) {
        qWarning().noquote() << "fetchNotifications: dropping un-decryptable invite " + name;
        co_await deleteInvite(url);
        co_return;
    }
    const std::optional<NotificationPairKey> stored
        = co_await NotificationPairKeyManager::loadKey(payload->senderWebId);
    if (stored && stored->key != payload->key) {
        // The address follows from the sender's WebID; the outboxUrl given in the invite is not
        // consulted.
        const QString outbox = partnerOutboxUrl(payload->senderWebId, ownWebId);
        const std::optional<bool> opens = co_await outboxOpensWith(outbox, payload->key);
        if (!opens) {
            qInfo().noquote() << "fetchNotifications: keeping invite " + name
                    + " until the partner's outbox can confirm its key";
            // Returns without deleting, so the next fetch meets the invite again and repeats the
            // check.
            co_return;
        }
        if (!*opens) {
            qWarning().noquote() << "fetchNotifications: rejecting invite " + name + ": the outbox of "
                    + payload->senderWebId + " does not open with its key";
            co_await deleteInvite(url);
            co_return;
        }
    }
    // Reached by a new partner, a confirmed new key or a key already stored; only the last needs
    // no write. Saving comes before the delete: if the work stops in between, the invite is still
    // there and is handled again with the same key.
    if (!stored || stored->key != payload->key)
        co_await NotificationPairKeyManager::saveKey(payload->key, payload->senderWebId);
    co_await deleteInvite(url);
}

QCoro::Task<void> acceptInvites(QString ownWebId)
{
    const QString dirUrl = notificationsDirUrl();
    const QStringList files = co_await filesIn(dirUrl);
    for (const QString& name : files) {
        // The folder can hold other documents, such as outboxes, whose names are a pair id of 16
        // hex digits and ".json"; they are left alone.
        if (!name.startsWith(QLatin1String("invite-from-")) || !name.endsWith(QLatin1String(".json")))
            continue;
        try {
            co_await processInvite(name, dirUrl + name, ownWebId);
        } catch (const std::exception& error) {
            qWarning().noquote() << "fetchNotifications: failed to process invite " + name + ": " + errorText(error);
        }
    }
}

// Finds the pairs from the key files in the encryption folder. A file name carries only a hash of
// the partner, so the WebID is read from the file's content first, and loadKey then derives the
// same address from it and fetches the file again to decrypt the key.
QCoro::Task<QList<NotificationPairKey>> knownPairs()
{
    const QString dirUrl = getDirUrl(getEncDirPath());
    const QStringList files = co_await filesIn(dirUrl);
    QList<NotificationPairKey> pairs;
    for (const QString& name : files) {
        // The encryption folder also holds the app's own key files, which this skips.
        if (!name.startsWith(QLatin1String("notification-")) || !name.endsWith(QLatin1String(".json")))
            continue;
        const QString url = dirUrl + name;
        QString partner;
        try {
            const QByteArray body = co_await getResource(url);
            partner = parseObject(body, "the key file").value(QStringLiteral("partnerWebId")).toString();
            if (partner.isEmpty())
                throw std::runtime_error("the key file names no partner");
        } catch (const std::exception& error) {
            qWarning().noquote() << "fetchNotifications: failed to read partner WebID from " + url + ": "
                    + errorText(error);
            continue;
        }
        try {
            const std::optional<NotificationPairKey> pair = co_await NotificationPairKeyManager::loadKey(partner);
            // Nothing comes back when the file has gone since it was listed; the pair is then left
            // out.
            if (pair)
                pairs.append(*pair);
        } catch (const std::exception& error) {
            qWarning().noquote() << "fetchNotifications: failed to load key file " + name + ": " + errorText(error);
        }
    }
    co_return pairs;
}

} // namespace

// Lenient by design of its defaults: a missing or wrongly typed field gives an empty string, 0 or
// false and does not reject the notification. Content alone stays unset when it is not a string,
// so "no content" and "empty content" remain distinct.
PodNotification PodNotification::fromJson(const QJsonObject& json)
{
    PodNotification n;
    n.senderWebId = json.value(QStringLiteral("senderWebId")).toString();
    n.recipientWebId = json.value(QStringLiteral("recipientWebId")).toString();
    n.title = json.value(QStringLiteral("title")).toString();
    if (json.value(QStringLiteral("content")).isString())
        n.content = json.value(QStringLiteral("content")).toString();
    n.priority = json.value(QStringLiteral("priority")).toInteger(0);
    n.timestamp = json.value(QStringLiteral("timestamp")).toInteger(0);
    n.readStatus = json.value(QStringLiteral("readStatus")).toBool(false);
    // Without an id, one is formed from the timestamp and the sender's hash as eight hex digits,
    // so each read of the same entry gives the same id. Timestamp 0 with an empty sender gives
    // "0-811c9dc5". Two entries from one sender with equal timestamps share an id.
    if (json.value(QStringLiteral("id")).isString())
        n.id = json.value(QStringLiteral("id")).toString();
    else
        n.id = QString::number(n.timestamp) + QLatin1Char('-')
            + QStringLiteral("%1").arg(stableHash(n.senderWebId), 8, 16, QLatin1Char('0'));
    return n;
}

QByteArray PodNotification::toJson() const
{
    // Joined by hand, the fields keep this order, where a QJsonObject would sort its keys. Every
    // string has to pass through jsonScalar, which adds the quotes and escapes.
    QByteArray out = "{\"id\":" + jsonScalar(id) + ",\"senderWebId\":" + jsonScalar(senderWebId)
        + ",\"recipientWebId\":" + jsonScalar(recipientWebId) + ",\"title\":" + jsonScalar(title);
    // Left out when unset, so that fromJson reads it back as unset and not as empty.
    if (content)
        out += ",\"content\":" + jsonScalar(*content);
    out += ",\"priority\":" + QByteArray::number(priority) + ",\"timestamp\":" + QByteArray::number(timestamp)
        + ",\"readStatus\":" + (readStatus ? "true" : "false") + "}";
    return out;
}

// A short, file-name-friendly id of a WebID, used for the local key file and for the outbox on the
// partner's pod. Both sides must derive it alike, so a change here loses sight of existing files.
// Gives an empty string when nothing is left to hash.
QString derivePairId(const QString& webId)
{
    QString text = webId.trimmed();
    if (text.isEmpty())
        return {};
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        text.truncate(hash);
    text.remove(QStringLiteral("/profile/card#me"));
    // Without the scheme, the http and https forms of one WebID give the same id.
    if (text.startsWith(QLatin1String("http://")))
        text.remove(0, 7);
    else if (text.startsWith(QLatin1String("https://")))
        text.remove(0, 8);
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.isEmpty())
        return {};
    // Keeps 16 hex digits, the first 8 of the digest's 32 bytes.
    return QString::fromLatin1(crypto::sha256(text.toUtf8()).toHex().left(16));
}

// The outbox lies on the partner's pod and is named after its reader. The WebID is expected to
// contain "profile/card#me", which is swapped for the notifications path. The app folder name is
// this side's own, so both partners have to use the same one.
QString partnerOutboxUrl(const QString& partnerWebId, const QString& readerWebId)
{
    return QString(partnerWebId)
        .replace(QStringLiteral("profile/card#me"),
            appDirName() + QStringLiteral("/notifications/") + derivePairId(readerWebId) + QStringLiteral(".json"));
}

QCoro::Task<std::optional<InvitePayload>> NotificationPairKeyManager::decryptInvitePayload(QString inviteText)
{
    try {
        const QJsonObject json = parseObject(inviteText.toUtf8(), "the invite");
        InvitePayload payload;
        payload.senderWebId = json.value(QStringLiteral("senderWebId")).toString().trimmed();
        payload.outboxUrl = json.value(QStringLiteral("outboxUrl")).toString();
        if (derivePairId(payload.senderWebId).isEmpty())
            throw std::runtime_error("the invite names no sender");
        const QByteArray sealed = base64Bytes(json.value(QStringLiteral("encKey")).toString(), "the invite's key");
        const QString pem = co_await KeyManager::getPrivateKey();
        // The unsealed content is not the raw key but its Base64 text, 44 characters for 32 bytes,
        // which the next step decodes and measures.
        const QByteArray keyText = crypto::RsaPrivateKey::fromPem(pem.toLatin1()).decryptPkcs1(sealed);
        payload.key = pairKeyFromBase64(QString::fromLatin1(keyText));
        co_return payload;
    } catch (const std::exception& error) {
        qWarning().noquote() << "NotificationPairKeyManager: failed to decrypt invite payload: " + errorText(error);
    }
    co_return std::nullopt;
}

QString NotificationPairKeyManager::localKeyUrlFor(const QString& partnerWebId)
{
    return getFileUrl(
        getEncDirPath() + QStringLiteral("/notification-") + derivePairId(partnerWebId) + QStringLiteral(".json"));
}

QCoro::Task<void> NotificationPairKeyManager::saveKey(QByteArray key, QString partnerWebId)
{
    const QByteArray master = co_await KeyManager::getMasterKey();
    // A new IV for each save: in CTR mode, using one twice under the same master key would repeat
    // the keystream and reveal how the two texts differ.
    const QByteArray iv = genRandIV();
    QJsonObject json;
    json.insert(QStringLiteral("iv"), QString::fromLatin1(iv.toBase64()));
    json.insert(
        QStringLiteral("encKey"), encryptData(QString::fromLatin1(key.toBase64()), master, iv, CipherMode::ctr));
    // Stored in the clear, since knownPairs has to learn the partner from the file before it can
    // ask for the key.
    json.insert(QStringLiteral("partnerWebId"), partnerWebId);
    const QByteArray body = QJsonDocument(json).toJson(QJsonDocument::Compact);
    CreateOptions options;
    options.contentType = ResourceContentType::auto_;
    const QString url = localKeyUrlFor(partnerWebId);
    co_await createResource(url, body, options);
}

QCoro::Task<std::optional<NotificationPairKey>> NotificationPairKeyManager::loadKey(QString partnerWebId)
{
    const QString url = localKeyUrlFor(partnerWebId);
    const ResourceStatus status = co_await checkResourceStatus(url, true, true);
    // Only a missing file gives nothing. Any other status goes on to the request, and a malformed
    // file or a key of the wrong length throws, so a damaged pair is not taken for a new partner.
    if (status == ResourceStatus::notExist)
        co_return std::nullopt;
    const QByteArray body = co_await getResource(url);
    const QJsonObject json = parseObject(body, "the key file");
    const QByteArray iv = base64Bytes(json.value(QStringLiteral("iv")).toString(), "the key file's IV");
    const QByteArray master = co_await KeyManager::getMasterKey();
    const QString keyText = decryptData(json.value(QStringLiteral("encKey")).toString(), master, iv, CipherMode::ctr);
    NotificationPairKey pair;
    pair.key = pairKeyFromBase64(keyText);
    pair.partnerWebId = partnerWebId;
    co_return pair;
}

QList<PodNotification> NotificationPairOutbox::decryptOutbox(const QByteArray& document, const QByteArray& key)
{
    const QJsonObject outbox = parseObject(document, "the outbox");
    const QByteArray iv = base64Bytes(outbox.value(QStringLiteral("iv")).toString(), "the outbox's IV");
    const QString plain = decryptData(outbox.value(QStringLiteral("data")).toString(), key, iv, CipherMode::ctr);
    // A wrong key shows here: it decrypts to noise, which does not parse as an object.
    // outboxOpensWith relies on this throw.
    const QJsonObject content = parseObject(plain.toUtf8(), "the outbox's content");
    QList<PodNotification> notifications;
    // A missing or wrongly typed list gives no notifications, and entries that are not objects are
    // skipped.
    for (const QJsonValue& item : content.value(QStringLiteral("notifications")).toArray())
        if (item.isObject())
            notifications.append(PodNotification::fromJson(item.toObject()));
    return notifications;
}

QCoro::Task<QList<PodNotification>> NotificationPairOutbox::readNotifications(QString url, QByteArray key)
{
    const ResourceStatus status = co_await checkResourceStatus(url, true, true);
    if (status == ResourceStatus::notExist)
        co_return QList<PodNotification>();
    const QByteArray body = co_await getResource(url);
    // A partner who has written nothing yet is no error, whether the outbox is missing or empty.
    // One that does not open with the key throws.
    if (body.trimmed().isEmpty())
        co_return QList<PodNotification>();
    co_return decryptOutbox(body, key);
}

QCoro::Task<QList<PodNotification>> fetchNotifications()
{
    const bool loggedIn = co_await auth::isUserLoggedIn();
    std::optional<QString> ownWebId;
    // A session without a WebID is treated like being logged out and gives an empty list.
    try {
        if (loggedIn)
            ownWebId = currentWebId();
    } catch (const NotLoggedInException&) {
    }
    if (!ownWebId || ownWebId->isEmpty())
        co_return QList<PodNotification>();

    co_await acceptInvites(*ownWebId);
    const QList<NotificationPairKey> pairs = co_await knownPairs();
    QList<PodNotification> collected;
    for (const NotificationPairKey& pair : pairs) {
        const QString outbox = partnerOutboxUrl(pair.partnerWebId, *ownWebId);
        try {
            const QList<PodNotification> got = co_await NotificationPairOutbox::readNotifications(outbox, pair.key);
            // Grouped by partner in the order the key files were listed: nothing here sorts by
            // time or removes duplicates.
            collected.append(got);
        } catch (const std::exception& error) {
            qWarning().noquote() << "fetchNotifications: failed to read pair with " + pair.partnerWebId + ": "
                    + errorText(error);
        }
    }
    co_return collected;
}

} // namespace tessary::pod
