#pragma once

#include "pod/keys/key_files.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace tessary::pod {

using IndKeyRecords = QMap<QString, IndKeyRecord>;

// Records for new keys: keyed by the resource URL (a folder URL ends in "/"), each with a fresh IV,
// its key encrypted under the master key, and the plain key kept.
IndKeyRecords newIndividualRecords(const QList<std::pair<QString, QByteArray>>& pathsToKeys, bool isFile,
    const QByteArray& masterKey, const std::optional<QString>& webId = std::nullopt);

// Gives every record a fresh IV and its key under the new master key.
void reEncryptRecords(IndKeyRecords& records, const QByteArray& oldMasterKey, const QByteArray& newMasterKey);

// The record's plain key, decrypted on first use and kept in the record.
QByteArray recordKey(IndKeyRecord& record, const QByteArray& masterKey);

void clearDecryptedKeys(IndKeyRecords& records);

// A miss in the cached records rereads the file only when the last read is this old.
inline constexpr qint64 kRereadAfterMs = 5000;
bool shouldRereadOnMiss(const QDateTime& lastRead, const QDateTime& now);

} // namespace tessary::pod
