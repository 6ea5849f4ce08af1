/*
 * Checks the stored form of chunked files part by part: the chunk folder's name, the per-chunk IV
 * and associated data, sealing and opening one chunk, and a manifest written out and read back.
 * The IV and associated data are compared with fixed bytes, so a changed byte layout shows up
 * here. The cases share no state and need no server.
 */
#include "pod/format/large_file_format.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

namespace tessary::pod {
namespace {

TEST(LargeFileFormat, ChunkFolderSitsBesideTheFile)
{
    EXPECT_EQ(getChunkDirPath("app/data/X"), "app/data/.X.chunks");
    EXPECT_EQ(getChunkDirPath("app/data/sub/big.bin"), "app/data/sub/.big.bin.chunks");
    EXPECT_EQ(getChunkDirPath("X"), ".X.chunks");
}

TEST(LargeFileFormat, PerChunkIvAndAssociatedData)
{
    const QByteArray base = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(chunkIv(base, 0), base);
    // The index 0x0102 touches the last two bytes alone: 0e XOR 01 is 0f, and 0f XOR 02 is 0d.
    EXPECT_EQ(chunkIv(base, 0x0102).toHex(), "000102030405060708090a0b0c0d0f0d");
    EXPECT_EQ(chunkAad(0x0102, true).toHex(), "000000000000010201");
    EXPECT_EQ(chunkAad(3, false).toHex(), "000000000000000300");
    try {
        // Reaching FAIL means a 12-byte IV was accepted; it must be refused with exactly this
        // message.
        chunkIv(QByteArray(12, 'x'), 1);
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Expected a 16-byte base IV, got 12");
    }
}

TEST(LargeFileFormat, ASealedChunkOpensOnlyAtItsPlace)
{
    const QByteArray key(32, 'k');
    const QByteArray base(16, 'i');
    const QByteArray sealed = encryptChunk(base, "chunk bytes", 2, true, key);
    EXPECT_EQ(sealed.size(), 11 + 16);
    EXPECT_EQ(decryptChunk(base, sealed, 2, true, key), "chunk bytes");
    EXPECT_ANY_THROW(decryptChunk(base, sealed, 2, false, key)); // not the last chunk after all
    EXPECT_ANY_THROW(decryptChunk(base, sealed, 1, true, key)); // moved
}

TEST(LargeFileFormat, ManifestKeepsChunkOrderPastTen)
{
    const QString url = "http://localhost:3000/u/app/data/f.ttl";
    const QString dir = "http://localhost:3000/u/app/data/.f.chunks/";
    LargeFileManifest manifest;
    manifest.dataSize = 25 * 1024 * 1024;
    // Twelve chunks bring in "10.bin" and "11.bin", which sort before "2.bin" as text, so an order
    // taken from the names would fail the comparison.
    for (int i = 0; i < 12; ++i)
        manifest.chunkUrls.append(dir + QString::number(i) + ".bin");
    manifest.key = QByteArray(32, 'k');
    manifest.baseIv = QByteArray(16, 'v');
    manifest.encryptionVersion = "v2";
    const LargeFileManifest read = parseLargeFileManifest(largeFileManifestTurtle(url, dir, manifest), url);
    EXPECT_EQ(read.dataSize, manifest.dataSize);
    EXPECT_EQ(read.chunkUrls, manifest.chunkUrls);
    EXPECT_EQ(read.key, manifest.key);
    EXPECT_EQ(read.baseIv, manifest.baseIv);
    EXPECT_EQ(read.encryptionVersion, manifest.encryptionVersion);

    // A default manifest has no chunks and no key, so neither property may be written, and reading
    // it back must give an empty list rather than throw.
    LargeFileManifest empty;
    const QString plain = largeFileManifestTurtle(url, dir, empty);
    EXPECT_FALSE(plain.contains("dataChunk"));
    EXPECT_FALSE(plain.contains("encryptionKey"));
    EXPECT_EQ(parseLargeFileManifest(plain, url).chunkUrls, QStringList());
}

} // namespace
} // namespace tessary::pod
