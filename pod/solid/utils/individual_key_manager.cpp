/*
 * Keeps a parsed copy of the user's individual key file in memory, with its entity tag and the
 * time of the last read, and answers key lookups from it. Additions, removals and re-encryption
 * all go through `change`, which edits a copy, writes it on condition that the file is unchanged,
 * and only then replaces what is held. A lock keeps changes, saves and rereads after a miss from
 * overlapping. Records and tag must be set or dropped together, since the tag vouches for the
 * records.
 */
#include "pod/solid/utils/individual_key_manager.h"

#include "pod/solid/api/pod_requests.h"
#include "pod/solid/utils/change_if_unchanged.h"
#include "pod/solid/utils/key_files.h"
#include "pod/solid/utils/pod_paths.h"

#include <QDebug>

namespace tessary::pod {

IndividualKeyManager& IndividualKeyManager::instance()
{
    static IndividualKeyManager manager;
    return manager;
}

QString IndividualKeyManager::fileUrl() const
{
    return getFileUrl(getIndKeyPath());
}

// One read of the file; true when it had changed (or nothing was held).
QCoro::Task<bool> IndividualKeyManager::read(std::optional<QString> ifNoneMatch)
{
    const QString url = fileUrl();
    const TaggedResource resource = co_await getResourceTagged(url, ifNoneMatch);
    // Also set when the file was unmodified, because that answer confirms the held copy just as a
    // full read does.
    _lastRead = QDateTime::currentDateTimeUtc();
    if (resource.notModified)
        co_return false;
    _records = parseIndKeysFile(QString::fromUtf8(*resource.body));
    _etag = resource.etag;
    co_return true;
}

// Returns at once when records are held, unless the caller asks to check the file for changes.
QCoro::Task<void> IndividualKeyManager::loadIndividualKeys(bool checkForChanges)
{
    if (_records && !checkForChanges)
        co_return;
    // A tag is sent only while records are held; otherwise a "not modified" answer would leave
    // nothing to use.
    const std::optional<QString> ifNoneMatch = _records ? _etag : std::nullopt;
    // Named before co_await: g++ 12 mishandles temporaries made inside a co_await expression.
    const std::function<QCoro::Task<bool>()> load = [this, ifNoneMatch]() { return read(ifNoneMatch); };
    co_await _loading.run(load);
}

// A key missing from the held copy may have been added elsewhere, so a miss can cause one
// conditional reread before the answer is nothing.
QCoro::Task<std::optional<QByteArray>> IndividualKeyManager::getIndividualKey(QString url, QByteArray masterKey)
{
    if (!_records)
        co_await loadIndividualKeys();
    if (!_records->contains(url)) {
        auto guard = co_await _lock.acquire();
        // Tested after the lock is obtained, so a caller that waited sees the time of a read made
        // meanwhile and need not repeat it.
        if (shouldRereadOnMiss(_lastRead, QDateTime::currentDateTimeUtc())) {
            try {
                co_await loadIndividualKeys(true);
            } catch (const std::exception& error) {
                // A failed reread does not fail the lookup; it goes on with the records already
                // held.
                qWarning().noquote() << QStringLiteral("IndividualKeyManager: could not reread the key file: ")
                                            + QString::fromUtf8(error.what());
            }
        }
    }
    // `clear` does not take the lock, so the records may have been dropped during the wait.
    if (!_records)
        co_return std::nullopt;
    const auto it = _records->find(url);
    if (it == _records->end())
        co_return std::nullopt;
    co_return recordKey(*it, masterKey);
}

// `apply` edits the records in place and returns whether there is something to write. It can run
// again on a newer copy after a conflict, so it must give a correct result from any starting
// records.
QCoro::Task<void> IndividualKeyManager::change(std::function<bool(IndKeyRecords&)> apply)
{
    auto guard = co_await _lock.acquire();
    const QString url = fileUrl();
    bool wrote = false;
    std::optional<TaggedDocument<IndKeyRecords>> known;
    // Works on a copy, so a change that fails midway never shows in `_records`.
    if (_records)
        known = TaggedDocument<IndKeyRecords>{_etag, *_records};
    const std::function<QCoro::Task<TaggedDocument<IndKeyRecords>>()> reread =
        [this, url]() -> QCoro::Task<TaggedDocument<IndKeyRecords>> {
        // No tag is passed, so the answer carries the full file to parse.
        const TaggedResource resource = co_await getResourceTagged(url, std::nullopt);
        _lastRead = QDateTime::currentDateTimeUtc();
        co_return TaggedDocument<IndKeyRecords>{resource.etag, parseIndKeysFile(QString::fromUtf8(*resource.body))};
    };
    const std::function<QCoro::Task<ConditionalWriteOutcome>(const IndKeyRecords&, std::optional<QString>)> write =
        [url, &wrote](const IndKeyRecords& records, std::optional<QString> ifMatch) -> QCoro::Task<ConditionalWriteOutcome> {
        const QString turtle = indKeysFileTurtle(url, records);
        const ConditionalWriteOutcome outcome = co_await putResourceIfMatch(url, turtle, ifMatch);
        // Stays true once a write has succeeded, and stays false if nothing was written, which
        // keeps the notice below from being logged for a change that stored nothing.
        wrote = wrote || !outcome.conflict;
        co_return outcome;
    };
    const std::function<void(int)> notice = [](int attempt) {
        qInfo().noquote() << QStringLiteral("IndividualKeyManager: the key file was changed elsewhere; making the change "
                                            "again on the latest copy (attempt %1)")
                                 .arg(attempt);
    };
    try {
        const TaggedDocument<IndKeyRecords> result =
            co_await changeIfUnchanged<IndKeyRecords>(apply, known, reread, write, notice);
        _records = result.document;
        _etag = result.etag;
        if (wrote && !result.etag && !_noTagNoticeLogged) {
            _noTagNoticeLogged = true;
            qInfo().noquote() << "IndividualKeyManager: the server gave no entity tag for the key file it stored, so it "
                                 "is read again before each change";
        }
    } catch (...) {
        // After an error it is uncertain what the server holds, so the copy is dropped and the
        // next use reads the file again.
        _records.reset();
        _etag.reset();
        throw;
    }
}

QCoro::Task<void> IndividualKeyManager::addIndividualKeys(QList<std::pair<QString, QByteArray>> pathsToKeys, bool isFile,
                                                          QByteArray masterKey)
{
    if (pathsToKeys.isEmpty())
        co_return;
    // Built once, outside `apply`, so a repeated attempt inserts the same encrypted records.
    const IndKeyRecords added = newIndividualRecords(pathsToKeys, isFile, masterKey);
    const std::function<bool(IndKeyRecords&)> apply = [added](IndKeyRecords& records) {
        records.insert(added);
        return true;
    };
    co_await change(apply);
}

QCoro::Task<void> IndividualKeyManager::addIndividualKey(QString path, QByteArray key, bool isFile, QByteArray masterKey)
{
    QList<std::pair<QString, QByteArray>> one;
    one.append({path, key});
    co_await addIndividualKeys(one, isFile, masterKey);
}

QCoro::Task<void> IndividualKeyManager::removeIndividualKey(QString path)
{
    // Records are looked up by full URL, so the path is converted first.
    const QString url = getFileUrl(path);
    bool existed = false;
    const std::function<bool(IndKeyRecords&)> apply = [url, &existed](IndKeyRecords& records) {
        // Assigned on every attempt, so it reflects the last copy tried; false means there is
        // nothing to write.
        existed = records.remove(url) > 0;
        return existed;
    };
    co_await change(apply);
    if (existed)
        qInfo().noquote() << QStringLiteral("Deleted individual key for ") + path;
    else
        qInfo().noquote() << QStringLiteral("Individual key for \"%1\" does not exist, do nothing.").arg(path);
}

QCoro::Task<void> IndividualKeyManager::reEncryptIndividualKeys(QByteArray oldMasterKey, QByteArray newMasterKey)
{
    const std::function<bool(IndKeyRecords&)> apply = [oldMasterKey, newMasterKey](IndKeyRecords& records) {
        reEncryptRecords(records, oldMasterKey, newMasterKey);
        return true;
    };
    co_await change(apply);
}

// Writes the held records without a tag, so the file is replaced whatever it contains. With
// nothing held, an empty set is written.
QCoro::Task<void> IndividualKeyManager::saveIndividualKeys()
{
    auto guard = co_await _lock.acquire();
    const QString url = fileUrl();
    const IndKeyRecords records = _records.value_or(IndKeyRecords());
    const QString turtle = indKeysFileTurtle(url, records);
    const ConditionalWriteOutcome outcome = co_await putResourceIfMatch(url, turtle);
    _records = records;
    _etag = outcome.etag;
}

// The records and tag stay loaded, so a later lookup needs the master key but no new read.
void IndividualKeyManager::clearDecryptedKeys()
{
    if (_records)
        pod::clearDecryptedKeys(*_records);
}

// Resets the read time too, so no earlier read counts when the next miss is judged.
void IndividualKeyManager::clear()
{
    _records.reset();
    _etag.reset();
    _lastRead = QDateTime();
    _loading.forget();
}

} // namespace tessary::pod
