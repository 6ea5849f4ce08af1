/*
 * Tests es256Verify with signatures made on the spot. signEs256 creates a new key on each call and
 * returns the public key and signature in the raw form the verifier takes; the test then changes
 * one input at a time and expects false.
 */
#include "crypto/ec.h"

#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

using namespace tessary::crypto;

namespace {

struct Signed {
    QByteArray x, y, signature;
};

// A fresh P-256 key signs `data`; the signature is turned from DER into JWS's r‖s.
Signed signEs256(const QByteArray& data)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    // One marker byte, then x and y of 32 bytes each.
    unsigned char point[65];
    size_t pointLength = 0;
    EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &pointLength);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, key);
    // A P-256 signature in DER takes at most 72 bytes.
    unsigned char der[80];
    size_t derLength = sizeof der;
    EVP_DigestSign(md, der, &derLength, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    // d2i_ECDSA_SIG advances the pointer it is given, so it gets a separate one.
    const unsigned char* p = der;
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, long(derLength));
    QByteArray raw(64, '\0');
    // Padded to 32 bytes because r or s may have leading zeros, which would otherwise shift the
    // fixed layout.
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), reinterpret_cast<unsigned char*>(raw.data()), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
    ECDSA_SIG_free(sig);
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(key);
    return {QByteArray(reinterpret_cast<const char*>(point) + 1, 32),
        QByteArray(reinterpret_cast<const char*>(point) + 33, 32), raw};
}

} // namespace

TEST(Es256, VerifiesOnlyTheSignedDataUnderItsKey)
{
    const QByteArray data = "eyJhbGciOiJFUzI1NiJ9.eyJpc3MiOiJ4In0";
    const Signed s = signEs256(data);
    EXPECT_TRUE(es256Verify(s.x, s.y, data, s.signature));
    EXPECT_FALSE(es256Verify(s.x, s.y, data + "x", s.signature));
    QByteArray flipped = s.signature;
    // Byte 10 lies in r, the first half.
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(es256Verify(s.x, s.y, data, flipped));
    // The same data under a second, fresh key.
    const Signed other = signEs256(data);
    EXPECT_FALSE(es256Verify(other.x, other.y, data, s.signature));
    EXPECT_FALSE(es256Verify(s.x, s.y, data, s.signature.left(63)));
    EXPECT_FALSE(es256Verify(s.x, QByteArray(32, '\x01'), data, s.signature)); // not a point on the curve
}
