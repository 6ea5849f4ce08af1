/*
 * Exports the app's data folder on the pod into one encrypted file and puts such a file back. An
 * export lists the folder, lets several coroutine workers fetch the entries into numbered slots,
 * then turns them into JSON, encrypts that and packs the file. An import does every check of file
 * and keys first, then writes the entries and removes extras last. The workers share a run struct
 * by reference, which lives in the frame of exportBackup or importBackup, so both await every
 * worker before going on. Key derivation, Base64 of large files and the cipher are handed to other
 * threads.
 */
#include "ui_kit/backup/solid_backup_service.h"

#include "auth/session/auth_session.h"
#include "crypto/aes.h"
#include "crypto/kdf.h"
#include "crypto/random.h"
#include "platform/private_files.h"
#include "pod/address/pod_paths.h"
#include "pod/core/off_loop.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/large_file_format.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/encryption_status.h"
#include "pod/resources/large_files.h"
#include "ui_kit/backup/backup_codec.h"
#include "ui_kit/services/solid_pending_writes.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tessary::ui {
namespace {

// `path` is relative to the data folder and has no leading slash. For a large file it is the
// file's own name, not that of its chunk folder.
struct CollectedEntry {
    QString path;
    bool large = false;
};

// Walks the tree depth first and appends to the caller's list, which must outlive the whole walk.
// Both arguments need a trailing slash (or an empty prefix at the top), because names are joined
// to them directly.
QCoro::Task<void> collect(QString containerUrl, QString prefix, QList<CollectedEntry>& out)
{
    const pod::ContainerListing listing = co_await pod::getResourcesInContainer(containerUrl);
    QSet<QString> largeNames;
    QStringList standIns;
    for (const QString& dir : listing.subDirs) {
        // A large file shows up as a hidden folder: ".photo.png.chunks" stands for "photo.png".
        // The dot and ".chunks" make 8 characters, so a longer name leaves at least one character
        // for the file.
        if (dir.size() > 8 && dir.startsWith(QLatin1Char('.')) && dir.endsWith(QLatin1String(".chunks"))) {
            const QString name = dir.mid(1, dir.size() - 8);
            largeNames.insert(name);
            if (const std::optional<QString> replaced = pod::replacedByStandIn(name))
                standIns.append(*replaced);
            else
                out.append({prefix + name, true});
        }
    }
    // A replacement cut short: the file is read from its stand-in until it is whole again.
    for (const QString& name : standIns)
        if (!largeNames.contains(name))
            out.append({prefix + name, true});
    for (const QString& file : listing.files) {
        // Access and metadata resources must stay out: parsePayloadJson refuses a payload with
        // such paths, so one of them would make the whole backup unreadable.
        if (file.endsWith(QLatin1String(".acl")) || file.endsWith(QLatin1String(".meta")))
            continue;
        // With "photo.png" known as large, "photo.png.ttl" belongs to it and is no entry of its
        // own. This needs largeNames complete, hence the earlier pass over the folders.
        if (file.endsWith(QLatin1String(".ttl")) && largeNames.contains(file.chopped(4)))
            continue;
        out.append({prefix + file, false});
    }
    for (const QString& dir : listing.subDirs) {
        // Chunk folders are already covered by their large entry; going into them would export the
        // raw pieces as well.
        if (dir.startsWith(QLatin1Char('.')) && dir.endsWith(QLatin1String(".chunks")))
            continue;
        co_await collect(containerUrl + dir + QLatin1Char('/'), prefix + dir + QLatin1Char('/'), out);
    }
}

// `message` is a bare pointer held across a suspension, so pass a string literal.
QCoro::Task<void> requireLogin(const char* message)
{
    const auto loggedIn = co_await auth::isUserLoggedIn();
    if (!loggedIn)
        throw std::runtime_error(message);
}

// Entries restored or fetched at once: enough to keep the pod server busy, few enough to keep
// memory near a few entries.
constexpr int kRequestsInFlight = 4;

QByteArray decodeBase64(const QByteArray& text, const char* what)
{
    // Split over threads for the common strict text; anything else decides the slow way.
    if (std::optional<QByteArray> fast = fromBase64Parallel(text))
        return std::move(*fast);
    // Without the abort option Qt skips characters outside the alphabet and returns wrong bytes
    // with no error.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error(std::string("invalid Base64 in the ") + what);
    return *decoded;
}

// For the header's text fields, the salt and the IV; the payload and the entries' contents are
// bytes already.
QByteArray decodeBase64(const QString& text, const char* what)
{
    return decodeBase64(text.toLatin1(), what);
}

// Gives an entry in the form the payload stores: a large file's bytes as Base64, since JSON holds
// only text, and any other file as its UTF-8 text. Errors go to the caller, exportWorker.
QCoro::Task<BackupEntry> fetchEntry(CollectedEntry item)
{
    BackupEntry entry;
    entry.path = item.path;
    entry.large = item.large;
    if (item.large) {
        QByteArray bytes;
        // The sink refers to the local `bytes`, which is why the read is awaited before `bytes` is
        // moved away. The whole file is in memory from here on.
        const pod::LargeFileSink append = [&bytes](const QByteArray& chunk) { bytes.append(chunk); };
        co_await pod::readLargeFile(item.path, append);
        auto encode = [bytes = std::move(bytes)]() { return toBase64Parallel(bytes); };
        entry.content = co_await pod::offLoop(std::move(encode));
        entry.encrypted = true;
        co_return entry;
    }
    // One read: the stored copy says whether it is encrypted.
    QByteArray stored;
    entry.content = co_await pod::readPodUtf8(item.path, pod::PathType::relativeToData, &stored);
    const QString url = pod::generateResourceUrlFromPath(pod::PathType::relativeToData, item.path);
    auto decide = [stored = std::move(stored), url]() { return pod::isContentEncrypted(QByteArrayView(stored), url); };
    entry.encrypted = co_await pod::offLoop(std::move(decide));
    co_return entry;
}

// Slot i of `entries` belongs to found[i], so the file keeps the listing order whichever fetch
// ends first; a slot still empty at the end marks a failed fetch. No lock guards the fields: they
// rely on the workers being resumed on one thread.
struct ExportRun {
    QList<CollectedEntry> found;
    QList<std::optional<BackupEntry>> entries;
    qsizetype next = 0;
    int done = 0;
    int total = 0;
    BackupProgress progress;
};

// Takes the next entry to fetch until none is left; several of these run at once.
QCoro::Task<void> exportWorker(ExportRun& run)
{
    while (run.next < run.found.size()) {
        // The index is taken and advanced with no co_await in between, so two workers cannot get
        // the same entry.
        const qsizetype i = run.next++;
        const CollectedEntry item = run.found[i];
        try {
            BackupEntry entry = co_await fetchEntry(item);
            run.entries[i] = std::move(entry);
        } catch (const std::exception& error) {
            // One unreadable file does not end the export. Its slot stays empty and the file count
            // in the header covers the filled slots only.
            qWarning().noquote() << "[SolidBackupService] skipping \"" + item.path
                    + "\": " + QString::fromUtf8(error.what());
        }
        // Failed fetches count too, otherwise the progress would never reach the total.
        ++run.done;
        if (run.progress)
            run.progress(run.done, run.total);
    }
}

// Holds the app's own saves back for as long as it lives (see SolidPendingWrites::holdWrites).
struct WriteHold {
    // Holds are counted, so nested ones work as long as each is released once. The destructor does
    // that also when an exception leaves the import; a copy would release twice, hence no copying.
    WriteHold() { SolidPendingWrites::instance().holdWrites(); }
    ~WriteHold() { SolidPendingWrites::instance().releaseWrites(); }
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
};

// Makes the folders above `path` from the outermost inwards: for "a/b/c.ttl" first "a", then
// "a/b". The last segment is the file itself and is left out.
QCoro::Task<void> createParents(QString path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    QString folder = pod::getDataDirPath();
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        folder += QLatin1Char('/') + segments[i];
        const QString url = pod::getDirUrl(folder);
        const auto missing = co_await pod::checkResourceStatus(url, false) == pod::ResourceStatus::notExist;
        if (missing)
            co_await pod::createDir(url);
    }
}

// pod::replaceLargeFile takes a local file, so the content goes through a temporary one. Decoding
// and writing happen off the event loop.
QCoro::Task<void> restoreLarge(BackupEntry entry)
{
    QTemporaryDir scratch; // removed with this frame, whatever happens
    if (!scratch.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    const QString local = scratch.filePath(QStringLiteral("large.bin"));
    auto unpack = [content = std::move(entry.content), local]() {
        QFile file(local);
        const QByteArray bytes = decodeBase64(content, "large file");
        // The file holds decrypted content, so it is opened through the private-file helper. A
        // short write has to throw here, or a truncated file would be uploaded in place of the
        // real one.
        if (!platform::openPrivateForWriting(file) || file.write(bytes) != bytes.size())
            throw std::runtime_error(("cannot write " + local + ": " + file.errorString()).toStdString());
        return true;
    };
    co_await pod::offLoop(std::move(unpack));
    co_await pod::replaceLargeFile(entry.encrypted, local, entry.path);
}

QCoro::Task<void> restoreEntry(BackupEntry entry)
{
    if (entry.large) {
        co_await restoreLarge(std::move(entry));
        co_return;
    }
    pod::WriteOptions options;
    options.encrypted = entry.encrypted;
    options.overwrite = true;
    // The path is read and the content moved in one call; they are separate members, so the order
    // of evaluation does not matter.
    co_await pod::writePodUtf8(entry.path, std::move(entry.content), options);
}

// `order` names the entries left to the workers and must be complete before they start.
// importBackup writes the others itself, so `done` counts both kinds.
struct ImportRun {
    QList<BackupEntry> entries;
    QList<qsizetype> order; // indexes into entries
    qsizetype next = 0;
    int done = 0;
    int total = 0;
    BackupProgress progress;
    SolidBackupImport result;
};

// Keeps a failed write to itself: the error is logged and filed under the path, and the other
// entries go on. Those failures later decide whether importBackup may remove anything.
QCoro::Task<void> restoreOne(ImportRun& run, qsizetype index)
{
    BackupEntry entry = std::exchange(run.entries[index], BackupEntry{}); // held only while it is written
    // Copied because the entry is moved away before an error could need its path.
    const QString path = entry.path;
    try {
        co_await restoreEntry(std::move(entry));
        ++run.result.restored;
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        qWarning().noquote() << "[SolidBackupService] failed to restore \"" + path + "\": " + text;
        run.result.failures.insert(path, text);
    }
    ++run.done;
    if (run.progress)
        run.progress(run.done, run.total);
}

// Takes the next entry to restore until none is left; several of these run at once.
QCoro::Task<void> importWorker(ImportRun& run)
{
    while (run.next < run.order.size()) {
        const qsizetype index = run.order[run.next++];
        co_await restoreOne(run, index);
    }
}

// A QCoro task starts running when it is called, so the first loop sets all workers going and the
// second only waits for them. With fewer entries than workers, the surplus ones find nothing and
// end at once. A worker should handle its own errors: one that escapes ends the waiting while
// others still use `run`.
template <class Run, class Worker> QCoro::Task<void> runWorkers(Run& run, Worker worker)
{
    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < kRequestsInFlight; ++i)
        workers.push_back(worker(run));
    for (QCoro::Task<void>& running : workers)
        co_await std::move(running);
}

} // namespace

SolidBackupService& SolidBackupService::instance()
{
    static SolidBackupService service;
    return service;
}

QString SolidBackupService::currentAppId()
{
    // A data folder "notes/data" gives "notes".
    return pod::getDataDirPath().section(QLatin1Char('/'), 0, 0);
}

// Throws when the login, the key check or the listing fails; a single file that cannot be fetched
// is only logged and left out.
QCoro::Task<SolidBackupExport> SolidBackupService::exportBackup(QString securityKey, BackupProgress progress)
{
    co_await requireLogin("You must be logged in to create a backup.");
    const QString appId = currentAppId();
    const QString dataUrl = pod::getDirUrl(pod::getDataDirPath());
    // The two key derivations run on the pool meanwhile (a dropped future's work still ends on its own).
    const QByteArray salt = crypto::randomBytes(16);
    // Salt and IV are new for each backup, so the same key never has to encrypt two backups alike.
    // Both go into the header, where the import reads them back.
    const QByteArray iv = crypto::randomBytes(16);
    QFuture<QByteArray> payloadKey
        = QtConcurrent::run([securityKey, salt] { return backupPayloadKey(securityKey, salt); });
    QFuture<QByteArray> fingerprint
        = QtConcurrent::run([securityKey, salt] { return backupFingerprint(securityKey, salt); });
    co_await pod::KeyManager::verifyAppSecurityKey(pod::getDirUrl(appId), securityKey);

    ExportRun run;
    co_await collect(dataUrl, QString(), run.found);
    run.entries.resize(run.found.size());
    // The extra step is the sealing: with 10 files the workers get to 10 of 11, and the last call
    // reports 11 of 11.
    run.total = int(run.found.size()) + 1;
    run.progress = progress;
    co_await runWorkers(run, &exportWorker);
    QList<BackupEntry> entries;
    for (std::optional<BackupEntry>& entry : run.entries)
        if (entry)
            entries.append(std::move(*entry));
    run.entries.clear();

    // Taken before the entries move into the lambda. The import compares this number with the
    // entries it decrypts.
    const int count = int(entries.size());
    BackupHeaderInput header;
    header.appId = appId;
    header.appUrl = dataUrl;
    header.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    header.fileCount = count;
    header.salt = salt;
    header.iv = iv;
    header.fingerprint = co_await fingerprint;
    const QByteArray key = co_await payloadKey;
    auto seal = [entries = std::move(entries), header = std::move(header), key]() {
        // The lambda's captures are const, so the encrypted payload is set on a copy of the
        // header.
        BackupHeaderInput sealed = header;
        sealed.encryptedPayload = crypto::cbcEncrypt(payloadJson(entries), header.iv, key);
        return backupFileBytes(sealed);
    };
    SolidBackupExport result;
    result.bytes = co_await pod::offLoop(std::move(seal));
    result.fileName = backupFileName(appId);
    result.fileCount = count;
    if (progress)
        progress(run.total, run.total);
    co_return result;
}

SolidBackupHeader SolidBackupService::inspect(const QByteArray& fileBytes) const
{
    // Works on the bytes alone, with no key and no login, and throws InvalidBackupFileException
    // for a file it refuses.
    return inspectBackup(fileBytes);
}

bool SolidBackupService::isSameApplication(const SolidBackupHeader& header) const
{
    // Two empty names would compare equal, so an empty one in the header is ruled out first.
    return !header.appId.isEmpty() && header.appId == currentAppId();
}

// Derives the fingerprint again from the key and the header's salt, and compares the Base64 texts.
// An unreadable salt counts as a wrong key instead of an error.
QCoro::Task<bool> SolidBackupService::verifyOriginalKey(SolidBackupHeader header, QString key) const
{
    auto check = [header, key]() {
        const auto salt
            = QByteArray::fromBase64Encoding(header.salt.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!salt)
            return false;
        const QByteArray derived = backupFingerprint(key, *salt).toBase64();
        // The comparison takes the same time wherever the texts differ, so it does not tell how
        // much of them matched.
        return crypto::constantTimeEquals(derived, header.keyFingerprint.toLatin1());
    };
    co_return co_await pod::offLoop(std::move(check));
}

// Needs two keys: `originalKey` opens the file, `currentKey` is checked against this pod. Up to
// the write hold any failure throws with the pod unchanged; after that, entries that cannot be
// written are reported in `failures`.
QCoro::Task<SolidBackupImport> SolidBackupService::importBackup(
    QString currentKey, SolidBackupHeader header, QString originalKey, BackupProgress progress)
{
    co_await requireLogin("You must be logged in to restore a backup.");
    const QString appId = currentAppId();
    if (header.appId != appId)
        throw BackupAppMismatchException(header.appId, appId);
    // The payload key is derived while the fingerprint is checked (a dropped future's work still
    // ends on its own).
    const QString salt64 = header.salt;
    QFuture<QByteArray> payloadKey = QtConcurrent::run([originalKey, salt64]() {
        const auto salt = QByteArray::fromBase64Encoding(salt64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // An empty key is never used: verifyOriginalKey returns false for the same unreadable salt
        // and the import ends there.
        return salt ? backupPayloadKey(originalKey, *salt) : QByteArray();
    });
    const bool originalMatches = co_await verifyOriginalKey(header, originalKey);
    if (!originalMatches)
        throw pod::SecurityKeyVerificationException(
            QStringLiteral("The original security key does not match this backup."));
    co_await pod::KeyManager::verifyAppSecurityKey(pod::getDirUrl(appId), currentKey);

    const QByteArray key = co_await payloadKey;
    auto open = [header, key]() {
        try {
            // Only checked here, as the key has been derived from it already.
            decodeBase64(header.salt, "salt");
            const QByteArray iv = decodeBase64(header.iv, "IV");
            const QByteArray sealed = decodeBase64(header.payload, "payload");
            // Wrong padding, broken JSON, a refused path or a wrong count all end up as one
            // InvalidBackupFileException with the cause in brackets.
            QList<BackupEntry> entries = parsePayloadJson(crypto::cbcDecrypt(sealed, iv, key));
            checkPayloadEntries(entries, header.fileCount);
            return entries;
        } catch (const std::exception& error) {
            throw InvalidBackupFileException(QStringLiteral("Failed to decrypt the backup payload (")
                + QString::fromUtf8(error.what()) + QStringLiteral(")."));
        }
    };
    ImportRun run;
    run.entries = co_await pod::offLoop(std::move(open));
    header.payload = QByteArray();

    // From here the pod changes: the app's own saves wait, and those already running finish first.
    const WriteHold hold;
    // The hold must come first; otherwise a new save could start while this waits for the running
    // ones.
    co_await SolidPendingWrites::instance().settle();

    const QString dataUrl = pod::getDirUrl(pod::getDataDirPath());
    QList<CollectedEntry> present;
    try {
        // Listed before the first write, so it holds what was there before the import.
        co_await collect(dataUrl, QString(), present);
    } catch (const std::exception& error) {
        qWarning().noquote() << "[SolidBackupService] nothing to list at \"" + dataUrl
                + "\": " + QString::fromUtf8(error.what());
        // The walk may have added some entries before it failed. With an empty list nothing gets
        // removed below.
        present.clear();
    }

    QSet<QString> restoredPaths;
    run.total = int(run.entries.size()) + 1;
    run.progress = progress;
    // The first entry into a folder goes alone (it makes the folder); the rest several at a time.
    QSet<QString> folders{QString()};
    // With "a/b/1.ttl", "a/b/2.ttl" and "a/3.ttl", the first is written alone and marks "a/b" and
    // "a" as made; the other two are queued.
    for (qsizetype i = 0; i < run.entries.size(); ++i) {
        const BackupEntry& entry = run.entries[i];
        // Noted now, because restoreOne empties the entry's slot.
        restoredPaths.insert(entry.path);
        const QString folder = entry.path.section(QLatin1Char('/'), 0, -2);
        if (folders.contains(folder)) {
            run.order.append(i);
            continue;
        }
        for (QString parent = folder; !parent.isEmpty(); parent = parent.section(QLatin1Char('/'), 0, -2))
            folders.insert(parent);
        if (entry.large) {
            std::optional<QString> failed;
            try {
                // For a large file only the folders are made here; the upload itself can then wait
                // in the queue with the rest.
                co_await createParents(entry.path);
            } catch (const std::exception& error) {
                failed = QString::fromUtf8(error.what());
            }
            if (!failed) {
                run.order.append(i);
                continue;
            }
            qWarning().noquote() << "[SolidBackupService] failed to restore \"" + entry.path + "\": " + *failed;
            run.result.failures.insert(entry.path, *failed);
            // This entry never reaches restoreOne, so its failure and its progress step are
            // recorded here.
            ++run.done;
            if (run.progress)
                run.progress(run.done, run.total);
            continue;
        }
        co_await restoreOne(run, i);
    }
    co_await runWorkers(run, &importWorker);
    SolidBackupImport result = std::move(run.result);

    // Extras go only once the backup is fully on the pod: a failed restore must not also lose
    // what was there before.
    if (result.failures.isEmpty()) {
        for (const CollectedEntry& item : present) {
            if (restoredPaths.contains(item.path))
                continue;
            // A leftover that cannot be removed is only logged; every entry of the backup is
            // already written.
            try {
                if (item.large)
                    co_await pod::deleteLargeFile(item.path);
                else
                    co_await pod::deleteFile(pod::getFileUrl(pod::getDataDirPath() + QLatin1Char('/') + item.path));
            } catch (const std::exception& error) {
                qWarning().noquote() << "[SolidBackupService] could not remove \"" + item.path
                        + "\": " + QString::fromUtf8(error.what());
            }
        }
    } else {
        qWarning().noquote() << "[SolidBackupService] kept the resources the backup does not hold: "
                + QString::number(result.failures.size()) + " entries failed to restore";
    }
    if (progress)
        progress(run.total, run.total);
    co_return result;
}

} // namespace tessary::ui
