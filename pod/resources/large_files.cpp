#include "pod/resources/large_files.h"

#include "auth/session/auth_session.h"
#include "platform/private_files.h"
#include "pod/address/pod_paths.h"
#include "pod/core/off_loop.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/acl_documents.h"
#include "pod/format/large_file_format.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/key_derivation.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/sharing/permissions.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <deque>
#include <exception>
#include <stdexcept>
#include <utility>

namespace tessary::pod {
namespace {

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

struct LargeFileUrls {
    QString manifest;
    QString chunkDir; // ends in "/"
};

// The single place where a name becomes URLs, so writing, reading and deleting agree on them. For
// "video" the manifest is "video.ttl" in the data folder, and the chunk folder is derived from the
// same base without the extension.
LargeFileUrls urlsFor(const QString& name)
{
    const QString base = getDataDirPath() + QLatin1Char('/') + name;
    return {getFileUrl(base + QStringLiteral(".ttl")), getDirUrl(getChunkDirPath(base))};
}

AclOptions ownerOnly(bool isFile)
{
    AclOptions options;
    options.isFile = isFile;
    return options;
}

CreateOptions binaryFile()
{
    CreateOptions options;
    options.contentType = ResourceContentType::binary;
    return options;
}

// The two parts are kept apart because an interrupted write or delete can leave just one of them.
struct Presence {
    bool manifest = false;
    bool chunkDir = false;
};

QCoro::Task<Presence> probe(LargeFileUrls urls)
{
    Presence presence;
    // Any status other than `exist` counts as absent here.
    presence.manifest = co_await checkResourceStatus(urls.manifest, true, true) == ResourceStatus::exist;
    presence.chunkDir = co_await checkResourceStatus(urls.chunkDir, false, true) == ResourceStatus::exist;
    co_return presence;
}

// Chunks on their way to or from the pod at once: the server works on the next while one is
// sealed or opened here, and memory stays at a few chunks.
constexpr int kChunksInFlight = 10;

// A stored chunk holds a little more than kLargeFileChunkBytes (its last piece, the tag); a much
// larger answer is no chunk of ours.
constexpr qsizetype kMaxStoredChunkBytes = 4 * kLargeFileChunkBytes;

// One chunk stored, with its own access control.
QCoro::Task<void> storeChunk(QString chunkUrl, QByteArray body)
{
    // A chunk counts as stored, and shows up in the progress, only after its access control has
    // been written too.
    co_await createResource(chunkUrl, std::move(body), binaryFile());
    const QString acl = genAclTurtle(chunkUrl, ownerOnly(true));
    co_await createResource(getResAclFile(chunkUrl), acl);
}

// Collects plaintext in `buffer` and turns it into uploads. The caller fills the buffer, calls
// flush() for each chunk, and finally settle(); until then `sent` is not final. An empty `key`
// means the chunks are stored as they are. The first five members are initialised by position, so
// their order matters.
struct ChunkWriter {
    QString chunkDir;
    std::optional<QByteArray> key;
    QByteArray baseIv;
    qint64 total = 0;
    LargeFileProgress progress;
    QByteArray buffer;
    QStringList chunkUrls;
    qint64 sent = 0;
    // Oldest first: progress is reported in the file's order.
    std::deque<std::pair<QCoro::Task<void>, qint64>> inFlight;

    // `last` is sealed into the chunk together with its index, so the caller must already know
    // whether more data follows.
    QCoro::Task<void> flush(bool last)
    {
        // The number of chunks started so far is the next index: the first chunk is "0.bin", the
        // second "1.bin".
        const std::uint64_t index = std::uint64_t(chunkUrls.size());
        const QString chunkUrl = chunkDir + QString::number(index) + QStringLiteral(".bin");
        // Taken before sealing, so progress and the manifest count plaintext bytes whatever the
        // size of the sealed body.
        const qint64 size = buffer.size();
        QByteArray body = std::exchange(buffer, QByteArray());
        if (key) {
            const QByteArray fileKey = *key;
            const QByteArray iv = baseIv;
            // The job gets its own copies of the key, the IV and the body, and so does not touch
            // the writer while it runs elsewhere.
            auto seal = [iv, body = std::move(body), index, last, fileKey]() {
                return encryptChunk(iv, body, index, last, fileKey);
            };
            body = co_await offLoop(std::move(seal));
        }
        // With ten uploads running, the eleventh waits for the oldest. If that one failed, the
        // error leaves from here and the new chunk is not started.
        if (inFlight.size() >= std::size_t(kChunksInFlight))
            co_await settleOldest();
        // A QCoro task starts running when it is called, so the upload is under way before anyone
        // awaits it.
        inFlight.emplace_back(storeChunk(chunkUrl, std::move(body)), size);
        chunkUrls.append(chunkUrl);
    }

    // Waits for the oldest chunk in flight and reports it stored.
    QCoro::Task<void> settleOldest()
    {
        QCoro::Task<void> running = std::move(inFlight.front().first);
        const qint64 size = inFlight.front().second;
        // Removed before the wait, so a failed upload does not stay in the queue and settle()
        // still reaches its end.
        inFlight.pop_front();
        co_await std::move(running);
        // Skipped when the wait throws, so a failed chunk is not counted.
        sent += size;
        if (progress)
            progress(sent, total);
    }

    // Waits for every chunk in flight; the first failure is raised once all have ended.
    QCoro::Task<void> settle()
    {
        std::exception_ptr failure;
        while (!inFlight.empty()) {
            try {
                co_await settleOldest();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }
};

// Deletes one resource of a large file. A crash can leave its access-control document empty or
// torn, which shuts the owner out of the resource: then the owner-only document is put back
// (the pod's owner keeps control of access documents) or, when even that is refused, removed,
// and the delete is tried once more.
QCoro::Task<void> deleteMending(QString url, ResourceContentType type, bool isFile)
{
    std::exception_ptr refused;
    try {
        co_await deleteResource(url, type);
        co_return;
    } catch (const PodConnectionError&) {
        throw;
    } catch (const std::exception&) {
        refused = std::current_exception();
    }
    const QString acl = getResAclFile(url, isFile);
    bool mended = false;
    try {
        co_await createResource(acl, genAclTurtle(url, ownerOnly(isFile)));
        mended = true;
    } catch (const PodConnectionError&) {
        throw;
    } catch (const std::exception&) {
    }
    if (!mended) {
        try {
            co_await deleteResource(acl, ResourceContentType::any);
            mended = true;
        } catch (const PodConnectionError&) {
            throw;
        } catch (const std::exception&) {
        }
    }
    if (!mended)
        std::rethrow_exception(refused);
    qInfo().noquote() << "Put back the access rules of \"" + url + "\" to delete it";
    co_await deleteResource(url, type);
}

// Deletes the chunk folder's files a few at a time; the first failure is raised once all requests
// have ended.
QCoro::Task<void> settleOldest(std::deque<QCoro::Task<void>>& inFlight, std::exception_ptr& failure)
{
    QCoro::Task<void> running = std::move(inFlight.front());
    inFlight.pop_front();
    // Unlike the writer's version, this one notes the failure instead of raising it, so the
    // remaining files are still deleted.
    try {
        co_await std::move(running);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
}

QCoro::Task<void> deleteChunks(QString chunkDir, QStringList files)
{
    std::deque<QCoro::Task<void>> inFlight;
    std::exception_ptr failure;
    for (const QString& file : files) {
        if (inFlight.size() >= std::size_t(kChunksInFlight))
            co_await settleOldest(inFlight, failure);
        inFlight.push_back(deleteMending(chunkDir + file, ResourceContentType::binary, true));
    }
    while (!inFlight.empty())
        co_await settleOldest(inFlight, failure);
    if (failure)
        std::rethrow_exception(failure);
}

// Removes whatever is stored under `name` (a manifest, a chunk folder in any state); false when
// there was nothing.
QCoro::Task<bool> deleteOne(QString name)
{
    const LargeFileUrls urls = urlsFor(name);
    const Presence present = co_await probe(urls);
    if (!present.manifest && !present.chunkDir)
        co_return false;
    // Whatever was shared of the file goes first, as for any deleted resource.
    for (int step = 0; step < 2; ++step) {
        const bool isFile = step == 0;
        const QString url = isFile ? urls.manifest : urls.chunkDir;
        try {
            co_await revokePermissionToRecipients(url, isFile, true);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Warning: could not revoke permissions for \"" + url
                    + "\" (ACL may not exist or it was never shared): " + QString::fromUtf8(error.what());
        }
    }
    // The manifest first: while it exists, the file is whole. Its key goes with it, so that a
    // later file of the same name is read as what it is (plain or encrypted).
    if (present.manifest) {
        co_await deleteMending(urls.manifest, ResourceContentType::any, true);
        co_await KeyManager::removeIndividualKey(extractResourcePathFromUrl(urls.manifest));
    }
    if (present.chunkDir) {
        // The folder's own listing, not the manifest: a write cut short left chunks and no manifest.
        const ContainerListing listing = co_await getResourcesInContainer(urls.chunkDir);
        const QString marker = QStringLiteral(".init.ttl");
        QStringList chunks = listing.files;
        chunks.removeAll(marker);
        co_await deleteChunks(urls.chunkDir, chunks);
        if (listing.files.contains(marker))
            co_await deleteMending(urls.chunkDir + marker, ResourceContentType::turtleText, true);
        // The folder's own rules go with it (both servers delete them with the folder): a folder
        // whose delete is refused keeps them, and a later delete finds it as it was.
        co_await deleteMending(urls.chunkDir, ResourceContentType::directory, false);
    }
    co_return true;
}

} // namespace

QCoro::Task<LargeFileWritten> writeLargeFile(
    bool encrypted, QString localPath, QString name, LargeFileProgress progress)
{
    const auto loggedIn = co_await auth::isUserLoggedIn();
    if (!loggedIn)
        throw NotLoggedInException(QStringLiteral("User must be logged in to write to a POD."));
    const LargeFileUrls urls = urlsFor(name);
    const Presence present = co_await probe(urls);
    // One part alone is enough to refuse, so the remains of an interrupted write must be removed
    // with deleteLargeFile first.
    if (present.manifest || present.chunkDir)
        fail(QStringLiteral("ERROR: ") + name + QStringLiteral(" already exists."));

    // Opened before anything is created on the pod, so an unreadable local file leaves no traces
    // there.
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read \"") + localPath + QStringLiteral("\": ") + file.errorString());
    // Used for progress only. The manifest records the bytes really stored, which differ if the
    // file changes size meanwhile.
    const qint64 total = file.size();

    co_await createDir(urls.chunkDir);
    co_await createResource(urls.chunkDir + QStringLiteral(".init.ttl"), QString());
    // The folder gets its access control before the first chunk is put into it.
    const QString folderAcl = genAclTurtle(urls.chunkDir, ownerOnly(false));
    co_await createResource(urls.chunkDir + QStringLiteral(".acl"), folderAcl);

    const QByteArray baseIv = genRandIV();
    std::optional<QByteArray> key;
    if (encrypted)
        key = genRandIndividualKey();

    // A full buffer is stored only once the next piece shows it is not the last chunk, so every
    // chunk is sealed once, with its final position flag.
    ChunkWriter writer{urls.chunkDir, key, baseIv, total, std::move(progress)};
    // Errors are kept rather than raised at once, because uploads may still be running and
    // co_await is not permitted inside a catch handler.
    std::exception_ptr failure;
    try {
        for (;;) {
            const QByteArray piece = file.read(kLargeFilePieceBytes);
            if (piece.isEmpty()) {
                // read() returns an empty array both at the end and on an error; only the error
                // state tells them apart. Without this check a read error would pass for a
                // complete file.
                if (file.error() != QFileDevice::NoError)
                    fail(QStringLiteral("Cannot read \"") + localPath + QStringLiteral("\": ") + file.errorString());
                break;
            }
            // If the pieces add up to exactly one chunk size, the next read is empty and the
            // buffer leaves below as the only chunk, marked last. With one byte more, this line
            // sends the full chunk as not last and the single byte follows as the last one.
            if (writer.buffer.size() >= kLargeFileChunkBytes)
                co_await writer.flush(false);
            // flush() takes the buffer's storage away, so each chunk reserves anew. The extra
            // piece covers a buffer that was just below the limit when one more piece was added.
            if (writer.buffer.isEmpty())
                writer.buffer.reserve(kLargeFileChunkBytes + kLargeFilePieceBytes);
            writer.buffer.append(piece);
        }
        // An empty file gets no chunk at all, only a manifest with size 0.
        if (!writer.buffer.isEmpty())
            co_await writer.flush(true);
    } catch (...) {
        failure = std::current_exception();
    }
    // The chunk still in flight ends before anything is raised.
    try {
        // Also needed when nothing failed: up to ten uploads are still running, and their bytes
        // are missing from `sent` until they end.
        co_await writer.settle();
    } catch (...) {
        // An error from the loop came first and takes precedence.
        if (!failure)
            failure = std::current_exception();
    }
    // Leaves before the manifest is written, so an incomplete upload cannot be read as a finished
    // file.
    if (failure)
        std::rethrow_exception(failure);

    LargeFileManifest manifest;
    manifest.chunkUrls = writer.chunkUrls;
    const qint64 sent = writer.sent;
    manifest.dataSize = sent;
    // For a plain file these fields stay unset, which also keeps the unused IV out of the
    // manifest.
    if (key) {
        manifest.key = key;
        manifest.baseIv = baseIv;
        manifest.encryptionVersion = QStringLiteral("v2");
    }
    WriteOptions options;
    // The manifest holds the file's key, so it is encrypted whenever the chunks are.
    options.encrypted = encrypted;
    options.createAcl = true;
    options.pathType = PathType::relativeToData;
    const QString turtle = largeFileManifestTurtle(urls.manifest, urls.chunkDir, manifest);
    co_await writePod(name + QStringLiteral(".ttl"), turtle, options);
    co_return LargeFileWritten{sent, int(manifest.chunkUrls.size())};
}

QCoro::Task<qint64> readLargeFile(QString name, LargeFileSink sink)
{
    LargeFileUrls urls = urlsFor(name);
    const Presence present = co_await probe(urls);
    if (!present.manifest || !present.chunkDir) {
        // A replacement cut short: its stand-in holds the whole file until it is done.
        const LargeFileUrls standIn = urlsFor(largeFileStandIn(name));
        const Presence spare = co_await probe(standIn);
        if (!spare.manifest || !spare.chunkDir)
            fail(QStringLiteral("Failed to get the requested file \"") + name);
        urls = standIn;
    }
    const QString text = co_await readPod(urls.manifest, PathType::absoluteUrl);
    const LargeFileManifest manifest = parseLargeFileManifest(text, urls.manifest);
    // Chunks are fetched with the user's credentials, and a plain chunk has nothing to show where
    // it came from: exactly the file's own 0.bin, 1.bin, … in order, nothing else.
    for (qsizetype i = 0; i < manifest.chunkUrls.size(); ++i) {
        const QString expected = urls.chunkDir + QString::number(i) + QStringLiteral(".bin");
        if (manifest.chunkUrls[i] != expected)
            fail(QStringLiteral("The manifest of \"%1\" names \"%2\" as chunk %3, not the file's own \"%4\"")
                     .arg(name, manifest.chunkUrls[i])
                     .arg(i)
                     .arg(expected));
    }

    // A few chunks are fetched ahead while the current one is opened; whatever is still on its
    // way when a chunk fails ends before the failure is raised.
    std::deque<QCoro::Task<QByteArray>> ahead;
    qsizetype requested = 0;
    const auto fetchAhead = [&] {
        while (requested < manifest.chunkUrls.size() && ahead.size() < std::size_t(kChunksInFlight))
            ahead.push_back(getResource(manifest.chunkUrls[requested++], kMaxStoredChunkBytes));
    };
    qint64 delivered = 0;
    std::exception_ptr failure;
    try {
        for (qsizetype i = 0; i < manifest.chunkUrls.size(); ++i) {
            fetchAhead();
            QCoro::Task<QByteArray> next = std::move(ahead.front());
            ahead.pop_front();
            QByteArray stored = co_await std::move(next);
            fetchAhead();
            const std::uint64_t index = std::uint64_t(i);
            auto open = [manifest, stored = std::move(stored), index]() { return openChunk(manifest, stored, index); };
            QByteArray plain;
            try {
                plain = co_await offLoop(std::move(open));
            } catch (const std::exception& error) {
                throw ResourceNotDecryptableException(QStringLiteral("Chunk %1 of \"%2\" does not verify (altered, "
                                                                     "moved, missing or extra chunk): %3")
                                                          .arg(i)
                                                          .arg(name, QString::fromUtf8(error.what())));
            }
            delivered += plain.size();
            sink(plain);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    while (!ahead.empty()) {
        QCoro::Task<QByteArray> pending = std::move(ahead.front());
        ahead.pop_front();
        try {
            (void)co_await std::move(pending);
        } catch (...) {
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // Plain chunks carry no tag: a lost chunk shows only in the size.
    if (delivered != manifest.dataSize)
        fail(QStringLiteral("The chunks of \"%1\" hold %2 bytes, its manifest says %3")
                 .arg(name)
                 .arg(delivered)
                 .arg(manifest.dataSize));
    co_return delivered;
}

QCoro::Task<QByteArray> readLargeFileAsBytes(QString name)
{
    QByteArray all;
    // The reference to `all` stays valid because the read is awaited before this function ends.
    const LargeFileSink append = [&all](const QByteArray& chunk) { all.append(chunk); };
    co_await readLargeFile(std::move(name), append);
    co_return all;
}

QCoro::Task<qint64> readLargeFileToFile(QString name, QString localPath)
{
    QSaveFile out(localPath);
    if (!platform::openPrivateForWriting(out))
        fail(QStringLiteral("Cannot write \"") + localPath + QStringLiteral("\": ") + out.errorString());
    bool written = true;
    const LargeFileSink write
        = [&out, &written](const QByteArray& chunk) { written = written && out.write(chunk) == chunk.size(); };
    const qint64 size = co_await readLargeFile(std::move(name), write);
    if (!written || !out.commit())
        fail(QStringLiteral("Cannot write \"") + localPath + QStringLiteral("\": ") + out.errorString());
    co_return size;
}

QCoro::Task<void> deleteLargeFile(QString name)
{
    const bool file = co_await deleteOne(name);
    const bool standIn = co_await deleteOne(largeFileStandIn(name));
    if (!file && !standIn)
        qInfo().noquote() << "The requested file does not exist.";
}

QCoro::Task<void> replaceLargeFile(bool encrypted, QString localPath, QString name)
{
    const QString standInName = largeFileStandIn(name);
    const Presence file = co_await probe(urlsFor(name));
    const Presence standIn = co_await probe(urlsFor(standInName));
    const bool fileWhole = file.manifest && file.chunkDir;
    if (standIn.manifest || standIn.chunkDir) {
        if (fileWhole || !(standIn.manifest && standIn.chunkDir)) {
            co_await deleteOne(standInName); // left by a replacement that got further, or torn
        } else {
            // The stand-in is the one whole copy: the file's place is free to write.
            co_await deleteOne(name);
            co_await writeLargeFile(encrypted, localPath, name);
            co_await deleteOne(standInName);
            co_return;
        }
    }
    if (file.manifest || file.chunkDir) {
        co_await writeLargeFile(encrypted, localPath, standInName);
        co_await deleteOne(name);
    }
    co_await writeLargeFile(encrypted, localPath, name);
    co_await deleteOne(standInName);
}

} // namespace tessary::pod
