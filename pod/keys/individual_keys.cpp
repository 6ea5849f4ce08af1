#include "pod/keys/individual_keys.h"

#include "pod/address/pod_paths.h"
#include "pod/keys/encryption.h"

namespace tessary::pod {

IndKeyRecords newIndividualRecords(const QList<std::pair<QString, QByteArray>>& pathsToKeys, bool isFile,
    const QByteArray& masterKey, const std::optional<QString>& webId)
{
    IndKeyRecords records;
    for (const auto& [path, key] : pathsToKeys) {
        const QByteArray iv = genRandIV();
        records.insert(isFile ? getFileUrl(path, webId) : getDirUrl(path, webId),
            IndKeyRecord{path, encryptIndividualKey(key, masterKey, iv), QString::fromLatin1(iv.toBase64()), key});
    }
    return records;
}

void reEncryptRecords(IndKeyRecords& records, const QByteArray& oldMasterKey, const QByteArray& newMasterKey)
{
    for (IndKeyRecord& record : records) {
        const QByteArray key = recordKey(record, oldMasterKey);
        const QByteArray iv = genRandIV();
        record.encIndKey = encryptIndividualKey(key, newMasterKey, iv);
        record.iv = QString::fromLatin1(iv.toBase64());
    }
}

QByteArray recordKey(IndKeyRecord& record, const QByteArray& masterKey)
{
    if (!record.key)
        record.key = decryptIndividualKey(record, masterKey);
    return *record.key;
}

void clearDecryptedKeys(IndKeyRecords& records)
{
    for (IndKeyRecord& record : records)
        record.key.reset();
}

bool shouldRereadOnMiss(const QDateTime& lastRead, const QDateTime& now)
{
    return !lastRead.isValid() || lastRead.msecsTo(now) >= kRereadAfterMs;
}

} // namespace tessary::pod
