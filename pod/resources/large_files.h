#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

// Files too big for one encrypted resource: a folder of chunks (each sealed on its own under a
// per-file key) plus a manifest written like any other app resource. Names are below the data
// folder. Chunks stream from and to the local disk, so memory stays at about one chunk.
namespace tessary::pod {

// Bytes stored so far, total size of the file.
using LargeFileProgress = std::function<void(qint64 sent, qint64 total)>;

struct LargeFileWritten {
    qint64 bytes = 0;
    int chunks = 0;
};

QCoro::Task<LargeFileWritten> writeLargeFile(
    bool encrypted, QString localPath, QString name, LargeFileProgress progress = {});

// Every plaintext chunk in order, handed to `sink` one at a time; the whole file is never held.
using LargeFileSink = std::function<void(const QByteArray& chunk)>;
QCoro::Task<qint64> readLargeFile(QString name, LargeFileSink sink);
QCoro::Task<QByteArray> readLargeFileAsBytes(QString name);
// Into a local file, replaced only once the whole file has been read and verified.
QCoro::Task<qint64> readLargeFileToFile(QString name, QString localPath);

// Also removes a half-written file (chunks without a manifest, access documents a crash left
// empty or torn) and a replacement's stand-in, so the name can be written again; the manifest's
// individual key goes too.
QCoro::Task<void> deleteLargeFile(QString name);

// Puts the local file in the place of `name`, keeping a whole copy (the old one or the new) on the
// pod at every moment: the new copy is written beside the old as its stand-in first, then the old
// is removed and the file written again in its place. Also finishes a replacement cut short.
QCoro::Task<void> replaceLargeFile(bool encrypted, QString localPath, QString name);

} // namespace tessary::pod
