#pragma once

#include "pod/keys/individual_keys.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tessary::pod {

// The process-wide copy of APP/encryption/ind-keys.ttl. Changes run one at a time inside this
// process (first come, first served) and as conditional writes between processes.
class IndividualKeyManager {
public:
    // One shared read; with `check`, a conditional read that keeps the held records on 304.
    static QCoro::Task<void> loadIndividualKeys(bool check = false);
    // Loads the key file ahead of the read that needs it; never raises: that read meets the failure.
    static QCoro::Task<void> preloadIndividualKeys();
    static QCoro::Task<std::optional<QByteArray>> getIndividualKey(QString url, QByteArray masterKey);
    // Whether the key file holds a record for the URL (no master key needed); false when the pod
    // has no key file.
    static QCoro::Task<bool> hasIndividualKey(QString url);
    // Adds a record for each path that has none; a record already stored (another process may have
    // made one since this one looked) is kept, as data may already be encrypted with it.
    static QCoro::Task<void> addIndividualKeys(
        QList<std::pair<QString, QByteArray>> pathsToKeys, bool isFile, QByteArray masterKey);
    // The key in force for the path afterwards: `key`, or the one stored before it.
    static QCoro::Task<QByteArray> addIndividualKey(QString path, QByteArray key, bool isFile, QByteArray masterKey);
    static QCoro::Task<void> removeIndividualKey(QString path);
    // The file's records as now stored (none without a file), every key under the new master key.
    static QCoro::Task<IndKeyRecords> reEncryptedRecords(QByteArray oldMasterKey, QByteArray newMasterKey);
    // Writes the records of a security-key change in place of the stored ones, read afresh (an
    // unreadable file is replaced). A record added since they were made is kept: moved from the old
    // master key to the new one when both are given, as it is otherwise.
    static QCoro::Task<void> adoptReKeyedRecords(
        IndKeyRecords reKeyed, std::optional<std::pair<QByteArray, QByteArray>> masterKeys);
    // Unconditional write of the held records (a file with only its title when none are held).
    static QCoro::Task<void> saveIndividualKeys();
    static void clearDecryptedKeys();
    // Drops records, tag, last-read time and the pending read.
    static void clear();
    // Whether records are held in memory.
    static bool isLoaded();
};

} // namespace tessary::pod
