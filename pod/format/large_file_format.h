#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The stored form of a file kept in chunks: the chunk folder beside its manifest, the per-chunk
// AES-GCM parameters, and the manifest document.
namespace tessary::pod {

inline constexpr qint64 kLargeFileChunkBytes = 2 * 1024 * 1024;
// Pieces read from the local file; chunks close on the first piece that finds the buffer full.
inline constexpr qint64 kLargeFilePieceBytes = 64 * 1024;

// "APP/data/X" → "APP/data/.X.chunks" (no trailing "/").
QString getChunkDirPath(const QString& path);

// Where a replacement of the large file `name` is written before the file itself is removed:
// "dir/.X.replacing" for "dir/X". Readers fall back to it while the file is not whole.
QString largeFileStandIn(const QString& name);
// The name whose replacement `name` holds, for a stand-in name; nothing for any other.
std::optional<QString> replacedByStandIn(const QString& name);

// The base IV with its last 8 bytes XORed with the chunk index (big-endian).
QByteArray chunkIv(const QByteArray& baseIv, std::uint64_t index);
// The index (big-endian) followed by 1 for the last chunk, 0 otherwise.
QByteArray chunkAad(std::uint64_t index, bool last);

// AES-256-GCM of one chunk: ciphertext followed by the tag.
QByteArray encryptChunk(
    const QByteArray& baseIv, const QByteArray& chunk, std::uint64_t index, bool last, const QByteArray& key);
// Throws when the tag does not verify: the chunk was altered, moved, dropped or appended.
QByteArray decryptChunk(
    const QByteArray& baseIv, const QByteArray& chunk, std::uint64_t index, bool last, const QByteArray& key);

struct LargeFileManifest {
    qint64 dataSize = 0;
    QStringList chunkUrls; // in chunk order
    // Encrypted files only.
    std::optional<QByteArray> key;
    QByteArray baseIv;
    std::optional<QString> encryptionVersion; // "v2"; absent in version 1 files
};

QString largeFileManifestTurtle(
    const QString& manifestUrl, const QString& chunkDirUrl, const LargeFileManifest& manifest);
// Throws std::runtime_error for a document without the manifest's subject or size.
LargeFileManifest parseLargeFileManifest(const QString& turtle, const QString& manifestUrl);

// Decrypts one stored chunk as the manifest says (version 2 by position, version 1 in counter
// mode); plain files give the bytes back.
QByteArray openChunk(const LargeFileManifest& manifest, const QByteArray& stored, std::uint64_t index);

} // namespace tessary::pod
