/*
 * Defines how a large file is stored as chunks: their folder's name, their encryption and the
 * manifest that ties them together. The manifest holds the size, the chunk addresses in order and,
 * for encrypted files, key, IV and version. openChunk reads a stored chunk by what the manifest
 * holds. Encryption and decryption derive their IV and additional data from the chunk's position
 * through the same helpers, so changing a helper makes stored chunks unreadable.
 */
#include "pod/format/large_file_format.h"

#include "crypto/aes.h"
#include "pod/format/turtle_reader.h"
#include "pod/format/turtle_writer.h"
#include "pod/format/vocabularies.h"

#include <stdexcept>

namespace tessary::pod {
namespace {

const QString kDataSize = vocab::kLargeFile + QStringLiteral("dataSize");
const QString kDataChunk = vocab::kLargeFile + QStringLiteral("dataChunk");
const QString kEncryptionVersion = vocab::kLargeFile + QStringLiteral("encryptionVersion");

// Most significant byte first: 258 ends in 0x01, 0x02 after six zero bytes.
QByteArray bigEndian(std::uint64_t value)
{
    QByteArray bytes(8, '\0');
    for (int i = 7; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xff);
    return bytes;
}

QByteArray fromBase64(const QString& text, const char* what)
{
    // The option makes a bad character an error; by default Qt skips it and would return a wrong
    // key or IV.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error(std::string("invalid Base64 in the large-file manifest's ") + what);
    return *decoded;
}

} // namespace

QString getChunkDirPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : path.left(slash + 1);
    // "a/film.mp4" gives "a/.film.mp4.chunks".
    return folder + QLatin1Char('.') + path.mid(slash + 1) + QStringLiteral(".chunks");
}

namespace {
const QString kStandInSuffix = QStringLiteral(".replacing");
}

QString largeFileStandIn(const QString& name)
{
    // Without a slash this is -1, so left(0) is empty and mid(0) the whole name: no special case
    // is needed.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return name.left(slash + 1) + QLatin1Char('.') + name.mid(slash + 1) + kStandInSuffix;
}

std::optional<QString> replacedByStandIn(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString last = name.mid(slash + 1);
    if (last.size() <= kStandInSuffix.size() + 1 || !last.startsWith(QLatin1Char('.'))
        || !last.endsWith(kStandInSuffix))
        return std::nullopt;
    // Undoes largeFileStandIn: "a/.film.mp4.replacing" gives "a/film.mp4".
    return name.left(slash + 1) + last.mid(1, last.size() - 1 - kStandInSuffix.size());
}

QByteArray chunkIv(const QByteArray& baseIv, std::uint64_t index)
{
    if (baseIv.size() != 16)
        throw std::invalid_argument("Expected a 16-byte base IV, got " + std::to_string(baseIv.size()));
    QByteArray iv = baseIv;
    const QByteArray counter = bigEndian(index);
    // Only the last eight bytes change, and index 0 leaves the base as it is. Different indices
    // give different IVs, which GCM needs under one key. A last byte of 0x05 with index 3 becomes
    // 0x06.
    for (int i = 0; i < 8; ++i)
        iv[8 + i] = char(iv[8 + i] ^ counter[i]);
    return iv;
}

QByteArray chunkAad(std::uint64_t index, bool last)
{
    // Nine bytes that are authenticated but not stored: a chunk read at another position, or an
    // inner chunk taken for the last, fails the tag check.
    return bigEndian(index) + QByteArray(1, last ? '\1' : '\0');
}

QByteArray encryptChunk(
    const QByteArray& baseIv, const QByteArray& chunk, std::uint64_t index, bool last, const QByteArray& key)
{
    // `last` goes into the tag, so the caller must know whether more data follows before it
    // encrypts a chunk.
    return crypto::gcmEncrypt(chunk, chunkIv(baseIv, index), key, chunkAad(index, last));
}

QByteArray decryptChunk(
    const QByteArray& baseIv, const QByteArray& chunk, std::uint64_t index, bool last, const QByteArray& key)
{
    return crypto::gcmDecrypt(chunk, chunkIv(baseIv, index), key, chunkAad(index, last));
}

QString largeFileManifestTurtle(
    const QString& manifestUrl, const QString& chunkDirUrl, const LargeFileManifest& manifest)
{
    TurtleSubject subject{manifestUrl, {}};
    subject.add(kDataSize, TurtleTerm::literal(QString::number(manifest.dataSize)));
    QList<TurtleTerm> chunks;
    // The order is part of the format: a chunk's index is its position in this list.
    for (const QString& url : manifest.chunkUrls)
        chunks.append(TurtleTerm::iri(url));
    // An empty file has no chunks, and the property is then left out.
    if (!chunks.isEmpty())
        subject.add(kDataChunk, chunks);
    // IV and version are written only along with a key.
    if (manifest.key) {
        subject.add(vocab::kLargeFileKey, TurtleTerm::literal(QString::fromLatin1(manifest.key->toBase64())));
        subject.add(vocab::kLargeFileIv, TurtleTerm::literal(QString::fromLatin1(manifest.baseIv.toBase64())));
        if (manifest.encryptionVersion)
            subject.add(kEncryptionVersion, TurtleTerm::literal(*manifest.encryptionVersion));
    }
    const TurtlePrefixes prefixes{{QStringLiteral("lf"), vocab::kLargeFile}, {QStringLiteral("c"), chunkDirUrl}};
    return tripleMapToTurtle({subject}, prefixes);
}

LargeFileManifest parseLargeFileManifest(const QString& turtle, const QString& manifestUrl)
{
    const TripleMap map = turtleToTripleMap(turtle);
    // The size is the one property that every manifest must have, so its absence marks the
    // document as something else.
    const std::optional<QString> size = map.single(manifestUrl, kDataSize);
    if (!size)
        throw std::runtime_error(("Invalid large-file manifest: \"" + manifestUrl + "\"").toStdString());
    LargeFileManifest manifest;
    bool numeric = false;
    // The flag is needed because text that is no number also converts to 0, the size of an empty
    // file.
    manifest.dataSize = size->toLongLong(&numeric);
    if (!numeric || manifest.dataSize < 0)
        throw std::runtime_error(("Invalid size in the large-file manifest \"" + manifestUrl + "\"").toStdString());
    manifest.chunkUrls = map.values(manifestUrl, kDataChunk);
    if (const std::optional<QString> key = map.single(manifestUrl, vocab::kLargeFileKey)) {
        manifest.key = fromBase64(*key, "key");
        // A key without an IV can't open anything, so it is refused here. A missing version is
        // accepted and decides the cipher in openChunk.
        const std::optional<QString> iv = map.single(manifestUrl, vocab::kLargeFileIv);
        if (!iv)
            throw std::runtime_error(("No IV in the large-file manifest \"" + manifestUrl + "\"").toStdString());
        manifest.baseIv = fromBase64(*iv, "IV");
        manifest.encryptionVersion = map.single(manifestUrl, kEncryptionVersion);
    }
    return manifest;
}

QByteArray openChunk(const LargeFileManifest& manifest, const QByteArray& stored, std::uint64_t index)
{
    if (!manifest.key)
        return stored;
    // The version's presence counts, not its value. Without one the chunk is read in CTR mode with
    // the base IV, and `index` plays no part.
    if (!manifest.encryptionVersion)
        return crypto::ctrDecrypt(stored, manifest.baseIv, *manifest.key);
    // Must match the flag given at encryption: of three chunks, index 2 is the last. A manifest
    // with a chunk address missing at the end therefore fails on its new last chunk.
    const bool last = index + 1 == std::uint64_t(manifest.chunkUrls.size());
    return decryptChunk(manifest.baseIv, stored, index, last, *manifest.key);
}

} // namespace tessary::pod
