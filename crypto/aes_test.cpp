/*
 * Tests the AES functions with known answers, round trips around the block size, and input that
 * must be refused. The tests share a fixed key, IV and text, and the expected hex strings hold
 * only while those three stay as they are, so a test that needs another key changes a copy. The
 * refusals also fix which exception type belongs to which fault.
 */
#include "crypto/aes.h"
#include "crypto/random.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary::crypto;

namespace {

// Counts upwards from start: sequence(100, 16) holds the bytes 100 to 115.
QByteArray sequence(int start, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(start + i));
    return out;
}

const QByteArray kKey = sequence(0, 32);
const QByteArray kIv = sequence(100, 16);
// 31 bytes, one short of two blocks, so the padded modes add a single byte and give 32.
const QByteArray kText = "Tessary keeps the pod encrypted";

} // namespace

// Expected values come from an independent AES implementation (Python's cryptography package).
TEST(Aes, KnownAnswers)
{
    EXPECT_EQ(gcmEncrypt(kText, kIv, kKey).toHex(),
        "8cd6302285665ef8d99cc8f934f7980d3f5128aff8cf8565a6f26d1eed9263dc5d182497b60f4803814b17dc826490");
    // Associated data leaves the 31 ciphertext bytes as above and changes only the 16-byte tag.
    EXPECT_EQ(gcmEncrypt(kText, kIv, kKey, "chunk-0").toHex(),
        "8cd6302285665ef8d99cc8f934f7980d3f5128aff8cf8565a6f26d1eed9263855cd6cea82455afe2f7893e6ab89a86");
    // With no plaintext the result is the tag alone.
    EXPECT_EQ(gcmEncrypt({}, kIv, kKey).toHex(), "8cdb05afd6965abaee9c833e43d04b1c");
    EXPECT_EQ(ctrEncrypt(kText, kIv, kKey).toHex(), "c7bd6253d752c26d15e8dadb959fe4b4d0c9fb6a64f370b61104ed2aeee98593");
    // The counter carries across all 128 bits: ff…ff is followed by 00…00.
    EXPECT_EQ(ctrEncrypt(kText, QByteArray(16, char(0xff)), kKey).toHex(),
        "bdfc976e2dd509fa38e2740b2eaf238697b070d94e69fabeca81e31aa94b1381");
    EXPECT_EQ(cbcEncrypt(kText, kIv, kKey).toHex(), "75afbf38388162945fa3c2d62e4d93f9ed33bb2836448508b036f2e49550ad82");
}

TEST(Aes, RoundTripsAtBlockBoundaries)
{
    // Empty, just below, on and just above one block, two full blocks, and a longer text that ends
    // inside a block.
    for (int length : {0, 1, 15, 16, 17, 32, 1000}) {
        const QByteArray data = randomBytes(length);
        // The data is random, so the trace names the length at which a check failed.
        SCOPED_TRACE(length);
        EXPECT_EQ(gcmDecrypt(gcmEncrypt(data, kIv, kKey), kIv, kKey), data);
        EXPECT_EQ(ctrDecrypt(ctrEncrypt(data, kIv, kKey), kIv, kKey), data);
        EXPECT_EQ(cbcDecrypt(cbcEncrypt(data, kIv, kKey), kIv, kKey), data);
        // Padding always adds between one byte and one block.
        EXPECT_EQ(ctrEncrypt(data, kIv, kKey).size(), (length / 16 + 1) * 16);
    }
}

TEST(Aes, GcmRefusesShortInputAndAcceptsBareTag)
{
    // Written out instead of using EXPECT_THROW because the message is checked as well as the
    // type.
    try {
        gcmDecrypt(QByteArray(15, 'x'), kIv, kKey);
        FAIL() << "15 bytes were accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "AES-GCM ciphertext of 15 bytes is too short to hold its 16-byte tag");
    }
    // 16 bytes is the shortest input accepted: a sealed empty message.
    const QByteArray tagOnly = gcmEncrypt({}, kIv, kKey);
    ASSERT_EQ(tagOnly.size(), 16);
    EXPECT_TRUE(gcmDecrypt(tagOnly, kIv, kKey).isEmpty());
}

TEST(Aes, GcmDetectsTampering)
{
    const QByteArray sealed = gcmEncrypt(kText, kIv, kKey, "aad");
    // Each variant changes one thing, be it a ciphertext bit, a tag bit, the key, the associated
    // data or the IV, so each check shows that this part alone is covered by the tag.
    QByteArray flippedBody = sealed;
    flippedBody[3] = char(flippedBody[3] ^ 1);
    QByteArray flippedTag = sealed;
    flippedTag[sealed.size() - 1] = char(flippedTag[sealed.size() - 1] ^ 0x80);
    QByteArray otherKey = kKey;
    otherKey[0] = 'k';
    EXPECT_THROW(gcmDecrypt(flippedBody, kIv, kKey, "aad"), std::runtime_error);
    EXPECT_THROW(gcmDecrypt(flippedTag, kIv, kKey, "aad"), std::runtime_error);
    EXPECT_THROW(gcmDecrypt(sealed, kIv, otherKey, "aad"), std::runtime_error);
    EXPECT_THROW(gcmDecrypt(sealed, kIv, kKey, "other"), std::runtime_error);
    // A 12-byte prefix of the IV is a different nonce, not the same one.
    EXPECT_THROW(gcmDecrypt(sealed, kIv.left(12), kKey, "aad"), std::runtime_error);
}

TEST(Aes, PaddedModesRejectBadInput)
{
    QByteArray otherKey = kKey;
    otherKey[5] = 'k';
    // With the wrong key the padding comes out wrong (a 1-in-256 false pass is ruled out by this fixed key).
    EXPECT_THROW(cbcDecrypt(cbcEncrypt(kText, kIv, kKey), kIv, otherKey), std::runtime_error);
    EXPECT_THROW(ctrDecrypt(ctrEncrypt(kText, kIv, kKey), kIv, otherKey), std::runtime_error);
    // CTR itself can decrypt 15 bytes; the unpadding refuses them for not being whole blocks.
    EXPECT_THROW(ctrDecrypt(QByteArray(15, 'x'), kIv, kKey), std::runtime_error);
    EXPECT_THROW(cbcDecrypt(QByteArray(), kIv, kKey), std::runtime_error);
    // Sizes are checked before the cipher starts, hence the other exception type. A 16-byte key
    // and a 12-byte IV are both too short here, though gcmEncrypt would take that IV.
    EXPECT_THROW(ctrEncrypt(kText, kIv, kKey.left(16)), std::invalid_argument);
    EXPECT_THROW(cbcEncrypt(kText, kIv.left(12), kKey), std::invalid_argument);
}
