#pragma once

#include "pod/solid/utils/async_fifo_lock.h"
#include "pod/solid/utils/individual_keys.h"
#include "pod/solid/utils/single_flight.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tessary::pod {

// The process-wide copy of APP/encryption/ind-keys.ttl. Changes run one at a time (first come,
// first served) and reach the pod through conditional writes, so that changes made elsewhere at
// the same moment are redone on the latest copy rather than lost. Loading is single-flight.
class IndividualKeyManager {
public:
    static IndividualKeyManager& instance();

    // Reads the file when no records are held; with `checkForChanges`, also when they are, as a
    // conditional read that keeps them when the file is unchanged.
    QCoro::Task<void> loadIndividualKeys(bool checkForChanges = false);
    // The plain key of a resource or key-owning folder, decrypted on first use; a miss rereads the
    // file when the last read is 5 seconds old or more.
    QCoro::Task<std::optional<QByteArray>> getIndividualKey(QString url, QByteArray masterKey);
    QCoro::Task<void> addIndividualKeys(QList<std::pair<QString, QByteArray>> pathsToKeys, bool isFile,
                                        QByteArray masterKey);
    QCoro::Task<void> addIndividualKey(QString path, QByteArray key, bool isFile, QByteArray masterKey);
    QCoro::Task<void> removeIndividualKey(QString path);
    QCoro::Task<void> reEncryptIndividualKeys(QByteArray oldMasterKey, QByteArray newMasterKey);
    // An unconditional write of the held records (a file with only its title when none are held).
    QCoro::Task<void> saveIndividualKeys();
    void clearDecryptedKeys();
    // Drops the records, the tag, the time of the last read and a pending load.
    void clear();

private:
    IndividualKeyManager() = default;
    QString fileUrl() const;
    QCoro::Task<bool> read(std::optional<QString> ifNoneMatch);
    QCoro::Task<void> change(std::function<bool(IndKeyRecords&)> apply);

    std::optional<IndKeyRecords> _records;
    std::optional<QString> _etag;
    QDateTime _lastRead;
    SingleFlight<bool> _loading;
    AsyncFifoLock _lock;
    bool _noTagNoticeLogged = false;
};

} // namespace tessary::pod
