#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>

#include <optional>

// Keys of resources that other users shared with a user: APP/shared/shared-keys.ttl of that
// user's pod, each value encrypted with the user's RSA public key.
namespace tessary::pod {

struct SharedIndKeyRecord {
    QString encFilePath; // Base64, as stored
    QString encAccessList; // Base64, as stored
    QString encKey; // Base64, as stored
    std::optional<QString> filePath;
    std::optional<QString> accessList;
    std::optional<QByteArray> key;

    QString toString() const;
};

// The entry id of a resource shared with a user: the resource-id IRI of SHA-256(url + webId).
QString sharedKeyId(const QString& resourceUrl, const QString& webId);

// Entry id → record, for every subject with all three values (each once).
QMap<QString, SharedIndKeyRecord> parseSharedKeysFile(const QString& turtle, const QString& fileUrl);

// The SPARQL update that deletes one entry with its stored values.
QString deleteSharedKeyQuery(const QString& id, const SharedIndKeyRecord& record);

// Removes the entry `id` from the shared-keys file at `fileUrl` (any user's); false when the file
// or the entry is missing.
QCoro::Task<bool> deleteSharedKeyEntry(QString fileUrl, QString id);

namespace shared_keys {
// Drops the cached entries, their decrypted values and the parsed private key.
void clear();
} // namespace shared_keys

} // namespace tessary::pod
