#include "crypto/rsa.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <gtest/gtest.h>

using namespace tessary::crypto;

namespace {

const RsaKeyPair& keyPair()
{
    static const RsaKeyPair pair = generateRsaKeyPair();
    return pair;
}

QByteArray fromBase64Url(const QString& text)
{
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding);
}

// Builds a public key from the JWK's n and e alone, independently of the PEM it came from.
bool verifyWithJwk(const QJsonObject& jwk, const QByteArray& data, const QByteArray& signature)
{
    const QByteArray n = fromBase64Url(jwk["n"].toString());
    const QByteArray e = fromBase64Url(jwk["e"].toString());
    BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n.constData()), int(n.size()), nullptr);
    BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e.constData()), int(e.size()), nullptr);
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn);
    OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_fromdata_init(ctx);
    EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key);
    const bool ok
        = EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
              reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        == 1;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(bn);
    BN_free(be);
    return ok;
}

} // namespace

TEST(Rsa, GeneratesDistinct2048BitPairsInPem)
{
    const RsaKeyPair& a = keyPair();
    EXPECT_TRUE(a.privatePem.startsWith("-----BEGIN PRIVATE KEY-----\n"));
    EXPECT_TRUE(a.publicPem.startsWith("-----BEGIN PUBLIC KEY-----\n"));
    const QJsonObject jwk = rsaPublicPemToJwk(a.publicPem);
    EXPECT_EQ(jwk["kty"].toString(), "RSA");
    EXPECT_EQ(jwk["e"].toString(), "AQAB");
    EXPECT_EQ(fromBase64Url(jwk["n"].toString()).size(), 256);
    EXPECT_FALSE(jwk["n"].toString().contains('='));
    EXPECT_NE(generateRsaKeyPair().publicPem, a.publicPem);
}

TEST(Rsa, Rs256SignatureVerifiesOnlyForItsDataAndKey)
{
    const RsaKeyPair& pair = keyPair();
    const RsaKeyPair other = generateRsaKeyPair();
    const QByteArray data = "eyJhbGciOiJSUzI1NiJ9.eyJodG0iOiJHRVQifQ";
    const QByteArray signature = RsaPrivateKey::fromPem(pair.privatePem).signSha256(data);
    EXPECT_EQ(signature.size(), 256);
    EXPECT_TRUE(rsaVerifySha256(pair.publicPem, data, signature));
    EXPECT_TRUE(verifyWithJwk(rsaPublicPemToJwk(pair.publicPem), data, signature));
    EXPECT_FALSE(rsaVerifySha256(pair.publicPem, data + "x", signature));
    EXPECT_FALSE(rsaVerifySha256(other.publicPem, data, signature));
    EXPECT_FALSE(verifyWithJwk(rsaPublicPemToJwk(other.publicPem), data, signature));
}

TEST(Rsa, Pkcs1EncryptionRoundTripsOnlyWithTheMatchingKey)
{
    const RsaKeyPair& pair = keyPair();
    const QByteArray secret = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const QByteArray sealed = rsaEncryptPkcs1(pair.publicPem, secret);
    EXPECT_EQ(sealed.size(), 256);
    EXPECT_NE(rsaEncryptPkcs1(pair.publicPem, secret), sealed); // random padding
    EXPECT_EQ(RsaPrivateKey::fromPem(pair.privatePem).decryptPkcs1(sealed), secret);
    const auto otherKey = RsaPrivateKey::fromPem(generateRsaKeyPair().privatePem);
    EXPECT_NE(
        [&] {
            try {
                return otherKey.decryptPkcs1(sealed);
            } catch (const std::runtime_error&) {
                return QByteArray();
            }
        }(),
        secret);
    EXPECT_THROW(rsaEncryptPkcs1(pair.publicPem, QByteArray(246, 'a')), std::runtime_error); // over 245 bytes
}

TEST(Rsa, RejectsWhatIsNotAnRsaKey)
{
    EXPECT_THROW(RsaPrivateKey::fromPem("not a key"), std::runtime_error);
    EXPECT_THROW(rsaPublicPemToJwk(keyPair().privatePem), std::runtime_error);
    EXPECT_THROW(rsaVerifySha256("", "data", "sig"), std::runtime_error);
}
