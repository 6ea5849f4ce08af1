/*
 * Finds, decrypts and removes the keys that others have shared with the current user, holding the
 * parsed file in a State taken from the active session. A lookup derives the entry id from the URL
 * and the user's WebID, rereads the file if that id is not held, and decrypts the entry on first
 * use with the RSA private key. Removal updates the pod first and the held copy afterwards.
 * Deleting by file URL works from a fresh read and leaves the held copy alone.
 */
#include "pod/sharing/shared_keys.h"

#include "crypto/rsa.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/core/pod_session.h"
#include "pod/format/rdf_triples.h"
#include "pod/format/sparql.h"
#include "pod/format/vocabularies.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"

#include <QDebug>
#include <QHash>

#include <stdexcept>

namespace tessary::pod {
namespace {

// Full predicate IRIs, compared with parsed triples, so the prefixes a file declares make no
// difference.
const QString kPathPredicate = vocab::kData + QStringLiteral("path");
const QString kAccessListPredicate = vocab::kData + QStringLiteral("accessList");
const QString kSharedKeyPredicate = vocab::kData + QStringLiteral("sharedKey");

// Records start with only their encrypted values and gain the plain ones on first lookup. The
// private key is parsed once and kept until clear().
struct State {
    bool loaded = false;
    QMap<QString, SharedIndKeyRecord> records;
    std::optional<crypto::RsaPrivateKey> privateKey;
};

// Shared, not referenced, by coroutines that suspend: the session may end meanwhile.
std::shared_ptr<State> sharedState()
{
    return PodSession::active().share<State>();
}

// Only a status of notExist counts as no file. Any other status goes on to the read, whose errors
// reach the caller, so a failed request is not mistaken for an empty file.
QCoro::Task<std::optional<QString>> readIfExists(QString url)
{
    const ResourceStatus status = co_await checkResourceStatus(url, true, true);
    if (status == ResourceStatus::notExist)
        co_return std::nullopt;
    const QByteArray body = co_await getResource(url);
    co_return QString::fromUtf8(body);
}

// Re-reads the user's own file: new entries join, vanished ones go, known ones keep what was
// decrypted of them.
QCoro::Task<void> reload()
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    const QString fileUrl = getFileUrl(getSharedKeyFilePath());
    const std::optional<QString> text = co_await readIfExists(fileUrl);
    QMap<QString, SharedIndKeyRecord> fresh;
    // A missing file leaves this map empty, which drops every entry held so far.
    if (text)
        fresh = parseSharedKeysFile(*text, fileUrl);
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        const auto known = s.records.constFind(it.key());
        // Decrypted values are carried over only if all three stored values are unchanged. If just
        // encKey differs, the fresh record wins and is decrypted again at its next lookup.
        if (known != s.records.constEnd() && known->encKey == it->encKey && known->encFilePath == it->encFilePath
            && known->encAccessList == it->encAccessList)
            *it = *known;
    }
    // Replaced only after reading and parsing have succeeded, so an error on the way leaves the
    // earlier records in place.
    s.records = fresh;
    s.loaded = true;
}

QCoro::Task<crypto::RsaPrivateKey> privateKey()
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    if (!s.privateKey) {
        const QString pem = co_await KeyManager::getPrivateKey();
        s.privateKey = crypto::RsaPrivateKey::fromPem(pem.toLatin1());
    }
    // A copy, so that the held key stays usable for later calls.
    co_return crypto::RsaPrivateKey(*s.privateKey);
}

QByteArray decryptValue(const crypto::RsaPrivateKey& key, const QString& base64)
{
    // Strict decoding: by default Qt skips invalid characters, and damaged text would reach the
    // decryption as different bytes.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::invalid_argument("the stored value is not Base64");
    return key.decryptPkcs1(*decoded);
}

void decryptRecord(SharedIndKeyRecord& record, const crypto::RsaPrivateKey& key)
{
    // Everything is decrypted into locals before the record is touched, so a failure at any value
    // leaves the record without a partial result.
    const QString filePath = QString::fromUtf8(decryptValue(key, record.encFilePath));
    const QString accessList = QString::fromUtf8(decryptValue(key, record.encAccessList));
    // The key is encoded twice: the stored Base64 holds the RSA ciphertext, and its plaintext is
    // again Base64, of the 32 key bytes.
    const auto individualKey
        = QByteArray::fromBase64Encoding(decryptValue(key, record.encKey), QByteArray::AbortOnBase64DecodingErrors);
    if (!individualKey || individualKey.decoded.size() != 32)
        throw std::invalid_argument("the shared key is not 32 bytes of Base64");
    record.filePath = filePath;
    record.accessList = accessList;
    record.key = *individualKey;
}

} // namespace

QString SharedIndKeyRecord::toString() const
{
    // Prints the encrypted values only, which lets the removal below log a record without
    // revealing its path or key.
    return QStringLiteral("SharedIndividualKeyRecord {\n    encFilePath: ") + encFilePath
        + QStringLiteral(",\n    encAccessList: ") + encAccessList + QStringLiteral(",\n    encKey: ") + encKey
        + QStringLiteral("\n}");
}

QString sharedKeyId(const QString& resourceUrl, const QString& webId)
{
    // The id is a hash over both texts, so the URL must be spelled exactly as it was when the
    // entry was made; one differing character finds nothing.
    return vocab::kResourceId + getUniqueIdResUrl(resourceUrl, webId);
}

QMap<QString, SharedIndKeyRecord> parseSharedKeysFile(const QString& turtle, const QString& fileUrl)
{
    // Lists, not single strings, so that a value given twice can be noticed instead of overwriting
    // the first.
    struct Values {
        QStringList path, accessList, key;
    };
    QHash<QString, Values> bySubject;
    QStringList order;
    for (const RdfTriple& triple : parseTurtleTriples(turtle, fileUrl)) {
        // A value given as an IRI is ignored, and so counts as missing below.
        if (!triple.objectIsLiteral)
            continue;
        QStringList* list = nullptr;
        if (triple.predicate == kPathPredicate)
            list = &bySubject[triple.subject].path;
        else if (triple.predicate == kAccessListPredicate)
            list = &bySubject[triple.subject].accessList;
        else if (triple.predicate == kSharedKeyPredicate)
            list = &bySubject[triple.subject].key;
        if (!list)
            continue;
        if (!order.contains(triple.subject))
            order.append(triple.subject);
        list->append(triple.object);
    }
    QMap<QString, SharedIndKeyRecord> records;
    for (const QString& subject : order) {
        const Values& v = bySubject[subject];
        // A subject with two paths has a size of 2 here and one without a path 0; both are
        // skipped, since there is no telling which values belong together.
        if (v.path.size() != 1 || v.accessList.size() != 1 || v.key.size() != 1)
            continue;
        SharedIndKeyRecord record;
        record.encFilePath = v.path.first();
        record.encAccessList = v.accessList.first();
        record.encKey = v.key.first();
        records.insert(subject, record);
    }
    return records;
}

QString deleteSharedKeyQuery(const QString& id, const SharedIndKeyRecord& record)
{
    // DELETE DATA removes only triples that match exactly, so the stored strings are needed.
    // Encrypting the same value again would not reproduce them, because the padding is random.
    const QString subject = sparqlIri(id);
    return QStringLiteral("PREFIX data: ") + sparqlIri(vocab::kData) + QStringLiteral("\nDELETE DATA {\n") + subject
        + QStringLiteral(" data:path ") + sparqlLiteral(record.encFilePath) + QStringLiteral(" .\n") + subject
        + QStringLiteral(" data:accessList ") + sparqlLiteral(record.encAccessList) + QStringLiteral(" .\n") + subject
        + QStringLiteral(" data:sharedKey ") + sparqlLiteral(record.encKey) + QStringLiteral(" .\n}");
}

QCoro::Task<bool> deleteSharedKeyEntry(QString fileUrl, QString id)
{
    const std::optional<QString> text = co_await readIfExists(fileUrl);
    if (!text)
        co_return false;
    const QMap<QString, SharedIndKeyRecord> records = parseSharedKeysFile(*text, fileUrl);
    const auto found = records.constFind(id);
    // An entry with missing or repeated values was already dropped by the parser, so it also ends
    // here with false and no update is sent.
    if (found == records.constEnd())
        co_return false;
    const QString query = deleteSharedKeyQuery(id, *found);
    co_await updateFileByQuery(fileUrl, query);
    co_return true;
}

QCoro::Task<std::optional<QByteArray>> KeyManager::getSharedIndividualKey(QString url)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    const QString id = sharedKeyId(url, currentWebId());
    // An id that is not held causes a reread on each call, which is how a key shared since the
    // last read is found.
    if (!s.loaded || s.records.isEmpty() || !s.records.contains(id))
        co_await reload();
    // Still absent after the reread means that nothing usable is shared under this URL. That is an
    // ordinary answer, unlike a decryption failure, which throws.
    if (!s.records.contains(id))
        co_return std::nullopt;
    if (!s.records[id].key) {
        const crypto::RsaPrivateKey key = co_await privateKey();
        SharedIndKeyRecord record = s.records[id];
        try {
            // Works on the local record, so a failure leaves the held one encrypted and the next
            // call tries again. Errors in fetching the private key arise before this block and
            // pass through unchanged.
            decryptRecord(record, key);
        } catch (const std::exception& error) {
            throw ResourceNotDecryptableException(QStringLiteral("Cannot decrypt shared key for ") + url
                + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        }
        if (s.records.contains(id)) // a clear while the private key was read drops everything
            s.records[id] = record;
        co_return record.key;
    }
    co_return std::optional<QByteArray>(s.records[id].key); // a copy: co_return of an lvalue moves from it
}

QCoro::Task<void> KeyManager::removeSharedIndividualKey(QString url)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    const QString id = sharedKeyId(url, currentWebId());
    if (!s.loaded || !s.records.contains(id))
        co_await reload();
    if (!s.records.contains(id)) {
        qInfo().noquote() << "Shared individual key for \"" + url + "\" does not exist, do nothing.";
        co_return;
    }
    // Copied because the text is still needed for the log line after the entry has left the map.
    const SharedIndKeyRecord record = s.records[id];
    const QString query = deleteSharedKeyQuery(id, record);
    // The pod comes first: if the update throws, the entry stays in the map and the removal can be
    // repeated.
    co_await updateFileByQuery(getFileUrl(getSharedKeyFilePath()), query);
    s.records.remove(id);
    qInfo().noquote() << "Deleted " + record.toString();
}

namespace shared_keys {

void clear()
{
    // Emptied in place, not replaced, so a coroutine suspended with this same State sees the
    // cleared values when it resumes.
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    s.loaded = false;
    s.records.clear();
    s.privateKey.reset();
}

} // namespace shared_keys

} // namespace tessary::pod
