#include "crypto/kdf.h"

#include <QString>

#include <gtest/gtest.h>

using namespace tessary::crypto;

TEST(Kdf, HkdfRfc5869Vectors)
{
    // Test case 1, and test case 3 (empty salt and info).
    const QByteArray ikm = QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
    EXPECT_EQ(hkdfSha256(ikm, QByteArray::fromHex("000102030405060708090a0b0c"),
                  QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9"), 42)
                  .toHex(),
        "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    EXPECT_EQ(hkdfSha256(ikm, {}, {}, 42).toHex(),
        "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

// PBKDF2 and Argon2id expectations come from Python's hashlib and cryptography packages.
TEST(Kdf, Pbkdf2Vectors)
{
    EXPECT_EQ(pbkdf2HmacSha256("passwd", "salt", 1, 64).toHex(),
        "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
        "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    // A 4-byte salt is below the SP 800-132 minimum and must still work.
    EXPECT_EQ(pbkdf2HmacSha256("password", "salt", 4096, 32).toHex(),
        "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

TEST(Kdf, Argon2idAtThePodParameters)
{
    const QByteArray out
        = argon2id(QString::fromUtf8("correct horse ☃").toUtf8(), "0123456789abcdef", {1, 10000, 4}, 32);
    EXPECT_EQ(out.toHex(), "9d3078dcaa92aa5fd23dab27a8c16ac5d543aba12db2a0d4386c75af88645d20");
    EXPECT_THROW(argon2id("pw", "short", {1, 10000, 4}, 32), std::runtime_error); // salt under 8 bytes
}

TEST(Kdf, ConstantTimeEquals)
{
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_TRUE(constantTimeEquals("", ""));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    // A difference in the first byte must survive the matching bytes after it.
    EXPECT_FALSE(constantTimeEquals("xbc", "abc"));
    // A matching prefix is not enough when the lengths differ.
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(constantTimeEquals("abc", ""));
}
