/*
 * Keeps the key file's records in the session's State and sends each change of them to the server
 * on condition that the file has not changed meanwhile. Lookups load the file through pendingLoad
 * when nothing is held. Additions, removals and re-keying pass a function to changeRecords, which
 * takes the lock, applies it to the latest copy and stores the result with its entity tag. That
 * function may run more than once, so it must work from the records it is given. Coroutines hold
 * the State by shared pointer and check the records again after waiting, since clear() can drop
 * them at that time.
 */
#include "pod/keys/individual_key_manager.h"

#include "platform/single_flight.h"
#include "pod/address/pod_paths.h"
#include "pod/core/async_fifo_lock.h"
#include "pod/core/pod_exceptions.h"
#include "pod/core/pod_session.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_files.h"
#include "pod/keys/key_storage.h"
#include "pod/resources/change_if_unchanged.h"

#include <QDateTime>
#include <QDebug>

#include <functional>

namespace tessary::pod {
namespace {

using TaggedRecords = TaggedDocument<IndKeyRecords>;

// The records and the tag describe the same version of the file and have to be replaced or dropped
// together.
struct State {
    // Empty optional means not loaded; an empty map means loaded, with no keys in it.
    std::optional<IndKeyRecords> records;
    // Unset when the server gave no strong tag; reads are then unconditional.
    std::optional<QString> etag;
    // Time of the last answered read, which getIndividualKey uses to decide whether a miss is
    // worth another request.
    QDateTime lastRead;
    platform::SingleFlight<bool> pendingLoad;
    // Held across the read, change and write of one update, so updates in this session do not
    // overtake each other.
    AsyncFifoLock lock;
    bool noTagNoticeLogged = false;
};

// Shared, not referenced, by coroutines that suspend: the session may end meanwhile.
std::shared_ptr<State> sharedState()
{
    return PodSession::active().share<State>();
}

// A bare reference, for functions that finish without suspending.
State& state()
{
    return PodSession::active().part<State>();
}

QString keyFileUrl()
{
    return getFileUrl(getIndKeyPath());
}

IndKeyRecords parseBody(const QByteArray& body)
{
    return parseIndKeysFile(QString::fromUtf8(body));
}

// A read of the file; a conditional one (with the held tag) when `check` and records are held.
QCoro::Task<bool> readKeyFile(bool check)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    // Without held records a "not modified" answer would leave nothing to use, so the tag is sent
    // only when there is a copy to fall back on.
    const std::optional<QString> tag = check && s.records ? s.etag : std::nullopt;
    const TaggedResource resource = co_await getResourceTagged(keyFileUrl(), tag, kMaxKeyFileBytes);
    s.lastRead = QDateTime::currentDateTimeUtc();
    if (!resource.notModified) {
        // The parse comes before either assignment takes effect: if the body does not parse, the
        // exception leaves the old records with their old tag.
        s.records = parseBody(*resource.body);
        s.etag = resource.etag;
    }
    co_return true;
}

// The tag of a key file that is not there yet: its write is a create that fails when another
// process created the file first.
const QString kAbsentTag = QStringLiteral("(absent)");
// The tag of a copy read from a server that gave no strong entity tag: the copy itself follows,
// and the write is conditional on its statements.
const QString kContentTag = QStringLiteral("(content)");

// HTTP entity tags are written in quotes, so a real one cannot be mistaken for a marker that
// begins with a parenthesis.
std::optional<QString> tagOf(const TaggedResource& resource)
{
    return resource.etag ? resource.etag : kContentTag + QString::fromUtf8(*resource.body);
}

// With `unreadableAsEmpty`, a file that does not parse (torn by a crash) counts as holding no records.
QCoro::Task<TaggedRecords> reread(bool unreadableAsEmpty)
{
    bool absent = false;
    TaggedResource resource;
    try {
        resource = co_await getResourceTagged(keyFileUrl(), std::nullopt, kMaxKeyFileBytes);
    } catch (const ResourceNotExistException&) {
        absent = true;
    }
    state().lastRead = QDateTime::currentDateTimeUtc();
    if (absent)
        co_return TaggedRecords{kAbsentTag, IndKeyRecords{}};
    if (!unreadableAsEmpty)
        co_return TaggedRecords{tagOf(resource), parseBody(*resource.body)};
    try {
        co_return TaggedRecords{tagOf(resource), parseBody(*resource.body)};
    } catch (const std::exception& error) {
        qWarning().noquote() << "IndividualKeyManager: the key file does not read (" + errorTypeName(error)
                + "); it is written anew";
    }
    // The tag still belongs to the unreadable file, so the write that follows replaces exactly
    // that version and not one repaired by someone else meanwhile.
    co_return TaggedRecords{tagOf(resource), IndKeyRecords{}};
}

QCoro::Task<ConditionalWriteOutcome> writeRecords(IndKeyRecords records, std::optional<QString> tag, bool& wrote)
{
    // Set before the request, so it means a write was tried, not that it succeeded. The reference
    // points into changeRecords, which waits for this coroutine.
    wrote = true;
    const QString url = keyFileUrl();
    const QString turtle = indKeysFileTurtle(url, records);
    if (tag == kAbsentTag)
        co_return co_await putResourceIfAbsent(url, turtle);
    // Cutting off the nine characters of the marker gives back the body that was read, which is
    // what the file must still say.
    if (tag && tag->startsWith(kContentTag))
        co_return co_await replaceIfContentUnchanged(url, tag->mid(kContentTag.size()).toUtf8(), turtle.toUtf8());
    co_return co_await putResourceIfMatch(url, turtle, tag);
}

// Runs one change of the record map on the latest copy of the file, inside the lock. With
// `fromServer` the held copy is not trusted: the change starts from a fresh read, in which an
// unreadable file counts as empty.
QCoro::Task<void> changeRecords(std::function<bool(IndKeyRecords&)> change, bool fromServer = false)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    // Taken before the held copy is looked at; otherwise two changes could start from the same
    // records and one would have to be redone.
    AsyncFifoLock::Guard guard = co_await s.lock.acquire();
    std::optional<TaggedRecords> known;
    if (s.records && !fromServer)
        known = TaggedRecords{s.etag, *s.records};
    bool wrote = false;
    // Named, not temporaries: g++ 12 destroys lambda temporaries of a co_await expression twice.
    const std::function<QCoro::Task<TaggedRecords>()> rereadFn = [fromServer]() { return reread(fromServer); };
    const std::function<QCoro::Task<ConditionalWriteOutcome>(const IndKeyRecords&, std::optional<QString>)> write
        = [&wrote](
              const IndKeyRecords& records, std::optional<QString> tag) { return writeRecords(records, tag, wrote); };
    const std::function<void(int)> notice = [](int attempt) {
        qInfo().noquote() << QStringLiteral("IndividualKeyManager: the key file was changed elsewhere; making the "
                                            "change again on the latest copy (attempt %1)")
                                 .arg(attempt);
    };
    try {
        const TaggedRecords result = co_await changeIfUnchanged<IndKeyRecords>(change, known, rereadFn, write, notice);
        s.records = result.document;
        // Only a server's own tag is held: a stand-in is never sent as one.
        s.etag = result.etag && !result.etag->startsWith(kContentTag) ? result.etag : std::nullopt;
    } catch (...) {
        // After a failure it is unknown whether the write reached the server, so the copy is
        // dropped and the next user reads the file.
        s.records.reset();
        s.etag.reset();
        throw;
    }
    if (wrote && !s.etag && !s.noTagNoticeLogged) {
        s.noTagNoticeLogged = true;
        qInfo().noquote() << "IndividualKeyManager: the server gave no entity tag for the key file it stored, so it is "
                             "read again before each change";
    }
}

} // namespace

// With records held and no check asked for, this returns without a request. A failed load leaves
// the records unset, so a later call tries again.
QCoro::Task<void> IndividualKeyManager::loadIndividualKeys(bool check)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    if (s.records && !check)
        co_return;
    const std::function<QCoro::Task<bool>()> read = [check]() { return readKeyFile(check); };
    co_await s.pendingLoad.run(read);
}

QCoro::Task<void> IndividualKeyManager::preloadIndividualKeys()
{
    try {
        co_await loadIndividualKeys();
    } catch (const std::exception&) {
        // Raised again by the load of whoever needs the keys.
    }
}

QCoro::Task<std::optional<QByteArray>> IndividualKeyManager::getIndividualKey(QString url, QByteArray masterKey)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    if (!s.records)
        co_await loadIndividualKeys();
    if (!s.records->contains(url)) {
        // Waits for a change in progress, which may be adding this very key; hence the second look
        // at the records before a reread is spent.
        AsyncFifoLock::Guard guard = co_await s.lock.acquire();
        if (s.records && !s.records->contains(url) && shouldRereadOnMiss(s.lastRead, QDateTime::currentDateTimeUtc())) {
            try {
                co_await loadIndividualKeys(true);
            } catch (const std::exception& error) {
                // A failed reread is no reason to fail the lookup: the held copy stays, and the
                // key is reported as absent.
                qWarning().noquote() << "IndividualKeyManager: could not reread the key file: " << error.what();
            }
        }
    }
    // The records can disappear while this coroutine waits, through clear() or a failed change.
    if (!s.records)
        co_return std::nullopt;
    const auto found = s.records->find(url);
    if (found == s.records->end())
        co_return std::nullopt;
    co_return recordKey(*found, masterKey);
}

// Answers from the held copy and, unlike getIndividualKey, does not reread on a miss. A missing
// key file means no; other load failures reach the caller.
QCoro::Task<bool> IndividualKeyManager::hasIndividualKey(QString url)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    if (!s.records) {
        try {
            co_await loadIndividualKeys();
        } catch (const ResourceNotExistException&) {
            co_return false;
        }
    }
    co_return s.records&& s.records->contains(url);
}

QCoro::Task<void> IndividualKeyManager::addIndividualKeys(
    QList<std::pair<QString, QByteArray>> pathsToKeys, bool isFile, QByteArray masterKey)
{
    if (pathsToKeys.isEmpty())
        co_return;
    // Built once, outside the change function, so a repeated attempt inserts the same records
    // instead of encrypting the keys anew.
    const IndKeyRecords added = newIndividualRecords(pathsToKeys, isFile, masterKey);
    const std::function<bool(IndKeyRecords&)> change = [added](IndKeyRecords& records) {
        bool changed = false;
        // A record that is already there wins, since replacing it would make data encrypted under
        // the stored key unreadable. Adding A and B to a file that holds A inserts only B; with
        // both present the result is false and nothing changes.
        for (auto it = added.begin(); it != added.end(); ++it)
            if (!records.contains(it.key())) {
                records.insert(it.key(), it.value());
                changed = true;
            }
        return changed;
    };
    co_await changeRecords(change);
}

// Returns the key that is in force, which need not be the one passed in; the caller has to encrypt
// with the returned one.
QCoro::Task<QByteArray> IndividualKeyManager::addIndividualKey(
    QString path, QByteArray key, bool isFile, QByteArray masterKey)
{
    QList<std::pair<QString, QByteArray>> one;
    one.append({path, key});
    co_await addIndividualKeys(one, isFile, masterKey);
    const QString url = isFile ? getFileUrl(path) : getDirUrl(path);
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    // The lock is free again by now, so the records may have been dropped since the change.
    if (!s.records || !s.records->contains(url))
        throw std::runtime_error("The individual key just stored is missing from the key file.");
    const auto found = s.records->find(url);
    // Equality means the stored key is the caller's; otherwise an earlier record was kept and its
    // key has to be obtained with the master key.
    if (found->key == key)
        co_return key;
    qInfo().noquote() << "IndividualKeyManager: another process stored a key for " + path + " first; using that one";
    co_return recordKey(*found, masterKey);
}

QCoro::Task<void> IndividualKeyManager::removeIndividualKey(QString path)
{
    const QString url = getFileUrl(path);
    // Assigned anew on each attempt, so after a retry it reflects the latest copy. Capturing it by
    // reference works because the change is awaited before this frame ends.
    bool existed = false;
    const std::function<bool(IndKeyRecords&)> change = [url, &existed](IndKeyRecords& records) {
        existed = records.remove(url) > 0;
        return existed;
    };
    co_await changeRecords(change);
    if (existed)
        qInfo().noquote() << "Deleted individual key for " + path;
    else
        qInfo().noquote() << "Individual key for \"" + path + "\" does not exist, do nothing.";
}

// Works on a copy: neither the held records nor the file change here, so a failure midway loses
// nothing. adoptReKeyedRecords is what stores such a result.
QCoro::Task<IndKeyRecords> IndividualKeyManager::reEncryptedRecords(QByteArray oldMasterKey, QByteArray newMasterKey)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    IndKeyRecords records;
    try {
        // Asks the server even when records are held, so keys added elsewhere are included.
        co_await loadIndividualKeys(true);
        records = *s.records;
    } catch (const ResourceNotExistException&) {
        // No key file yet: nothing to move.
    }
    reEncryptRecords(records, oldMasterKey, newMasterKey);
    co_return records;
}

QCoro::Task<void> IndividualKeyManager::adoptReKeyedRecords(
    IndKeyRecords reKeyed, std::optional<std::pair<QByteArray, QByteArray>> masterKeys)
{
    const std::function<bool(IndKeyRecords&)> change = [reKeyed, masterKeys](IndKeyRecords& records) {
        // Starts from a fresh copy on each attempt, so nothing from a rejected one is carried
        // along.
        IndKeyRecords next = reKeyed;
        for (auto it = records.begin(); it != records.end(); ++it) {
            // Re-keyed records take precedence; only those that reached the file since are merged
            // in. With A and B re-keyed and A, B and C in the file, C alone is converted and
            // added.
            if (next.contains(it.key()))
                continue;
            IndKeyRecord added = it.value();
            if (masterKeys) {
                try {
                    // Converting one record at a time confines a failure to that record, and it is
                    // then kept as it was read.
                    IndKeyRecords one{{it.key(), added}};
                    reEncryptRecords(one, masterKeys->first, masterKeys->second);
                    added = one.first();
                } catch (const std::exception&) {
                    // Not under the old master key: added under the new one already.
                }
            }
            next.insert(it.key(), added);
        }
        records = next;
        // Reports a change in every case, because the re-keyed records must reach the file.
        return true;
    };
    // Starts from the server's copy, as the held one may lack recent additions. An unreadable file
    // counts as empty and is rebuilt from the re-keyed records.
    co_await changeRecords(change, true);
}

QCoro::Task<void> IndividualKeyManager::saveIndividualKeys()
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    AsyncFifoLock::Guard guard = co_await s.lock.acquire();
    const QString url = keyFileUrl();
    // A copy, because loads do not take the lock and may replace the held records during the
    // request. Storing it back beside the new tag keeps the two matched.
    const IndKeyRecords records = s.records.value_or(IndKeyRecords{});
    const ConditionalWriteOutcome outcome = co_await putResourceIfMatch(url, indKeysFileTurtle(url, records));
    s.records = records;
    s.etag = outcome.etag;
}

void IndividualKeyManager::clearDecryptedKeys()
{
    // The records stay loaded, so later lookups need the master key but no request. The qualifier
    // is required: the member of the same name hides the free function.
    if (state().records)
        pod::clearDecryptedKeys(*state().records);
}

// Does not wait for the lock, so running coroutines may find the records gone. Forgetting the
// pending load keeps a later call from joining one begun before the clear.
void IndividualKeyManager::clear()
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    s.records.reset();
    s.etag.reset();
    s.lastRead = QDateTime();
    s.pendingLoad.forget();
}

// True for a file without records as well.
bool IndividualKeyManager::isLoaded()
{
    return state().records.has_value();
}

} // namespace tessary::pod
