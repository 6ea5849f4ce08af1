#include "crypto/random.h"
#include "crypto/sha.h"

#include <gtest/gtest.h>

using namespace tessary::crypto;

TEST(Sha, KnownVectors)
{
    // FIPS 180-4 "abc" and RFC 4231 test case 2.
    EXPECT_EQ(sha256("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha224("abc").toHex(), "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7");
    EXPECT_EQ(hmacSha256("Jefe", "what do ya want for nothing?").toHex(),
        "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Random, GivesRequestedLengthAndVaries)
{
    const QByteArray a = randomBytes(32);
    const QByteArray b = randomBytes(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    EXPECT_TRUE(randomBytes(0).isEmpty());
}
