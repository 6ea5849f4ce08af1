#include "crypto/rsa.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <stdexcept>

namespace tessary::crypto {
namespace {

// Serves both the unique_ptr alias below and the shared_ptr that RsaPrivateKey holds.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct BnFree {
    void operator()(BIGNUM* bn) const { BN_free(bn); }
};

using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// Marked noreturn so that the compiler knows code after a failed check is not reached.
[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string("RSA: ") + what);
}

std::unique_ptr<BIO, BioFree> readBio(const QByteArray& pem)
{
    // The BIO reads straight from pem's memory without copying it, so pem must outlive the
    // returned object.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        fail("out of memory");
    return bio;
}

Pkey readPublic(const QByteArray& pem)
{
    auto bio = readBio(pem);
    Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // The PEM reader accepts other key types as well, so a valid EC key, for example, gets this
    // far and is turned away by its type.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        fail("not an RSA public key in PEM form");
    return key;
}

QByteArray writePem(EVP_PKEY* key, bool isPrivate)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // With a null cipher and passphrase the private key is written as unencrypted PKCS#8, so the
    // caller has to keep the result secret.
    const int ok = isPrivate ? PEM_write_bio_PKCS8PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                             : PEM_write_bio_PUBKEY(bio.get(), key);
    if (!bio || ok != 1)
        fail("could not write PEM");
    char* data = nullptr;
    // The pointer leads into memory the BIO owns and has no terminating zero, so the bytes are
    // copied out by length before the BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(length));
}

QByteArray base64Url(const QByteArray& bytes)
{
    // JWK values use the URL alphabet without trailing equals signs: the bytes 01 00 01 become
    // AQAB.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray bigNumber(EVP_PKEY* key, const char* name)
{
    // Starting from null makes OpenSSL allocate the number, which then belongs to this function
    // and is handed to a unique_ptr.
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1)
        fail("could not read key component");
    std::unique_ptr<BIGNUM, BnFree> bn(raw);
    // The size is the smallest that holds the number, without leading zero bytes, as a JWK
    // requires: 65537 takes the three bytes 01 00 01.
    QByteArray out(BN_num_bytes(bn.get()), Qt::Uninitialized);
    BN_bn2bin(bn.get(), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

} // namespace

RsaKeyPair generateRsaKeyPair(int bits)
{
    Pkey key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
    if (!key)
        fail("key generation failed");
    // Both texts come from the same key object, the private one first.
    return {writePem(key.get(), true), writePem(key.get(), false)};
}

QJsonObject rsaPublicPemToJwk(const QByteArray& publicPem)
{
    Pkey key = readPublic(publicPem);
    return QJsonObject{{"kty", "RSA"},
        {"n", QString::fromLatin1(base64Url(bigNumber(key.get(), OSSL_PKEY_PARAM_RSA_N)))},
        {"e", QString::fromLatin1(base64Url(bigNumber(key.get(), OSSL_PKEY_PARAM_RSA_E)))}};
}

RsaPrivateKey::RsaPrivateKey(std::shared_ptr<evp_pkey_st> key) : _key(std::move(key)) { }

RsaPrivateKey RsaPrivateKey::fromPem(const QByteArray& privatePem)
{
    auto bio = readBio(privatePem);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr);
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        // The key is still a bare pointer here and fail throws, so it has to be freed first.
        // EVP_PKEY_free accepts null, which covers a failed parse.
        EVP_PKEY_free(key);
        fail("not an RSA private key in PEM form");
    }
    return RsaPrivateKey(std::shared_ptr<EVP_PKEY>(key, PkeyFree{}));
}

QByteArray RsaPrivateKey::signSha256(const QByteArray& data) const
{
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    size_t length = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, _key.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(data.constData()),
               size_t(data.size()))
            != 1)
        fail("signing failed");
    QByteArray signature(int(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
            reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        != 1)
        fail("signing failed");
    signature.truncate(int(length));
    return signature;
}

QByteArray RsaPrivateKey::publicPem() const
{
    // A private key object also contains the public half, which is all this writer puts out.
    return writePem(_key.get(), false);
}

QByteArray RsaPrivateKey::decryptPkcs1(const QByteArray& cipherText) const
{
    Ctx ctx(EVP_PKEY_CTX_new(_key.get(), nullptr));
    size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(cipherText.constData());
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_decrypt(ctx.get(), nullptr, &length, in, size_t(cipherText.size())) != 1)
        fail("decryption failed");
    QByteArray plain(int(length), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(
            ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, in, size_t(cipherText.size()))
        != 1)
        fail("decryption failed");
    plain.truncate(int(length));
    return plain;
}

bool rsaVerifySha256(const QByteArray& publicPem, const QByteArray& data, const QByteArray& signature)
{
    Pkey key = readPublic(publicPem);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        fail("verification set-up failed");
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        == 1;
}

QByteArray rsaEncryptPkcs1(const QByteArray& publicPem, const QByteArray& plainText)
{
    Pkey key = readPublic(publicPem);
    Ctx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(plainText.constData());
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_encrypt(ctx.get(), nullptr, &length, in, size_t(plainText.size())) != 1)
        fail("encryption failed");
    QByteArray out(int(length), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, in, size_t(plainText.size()))
        != 1)
        fail("encryption failed (message too long?)");
    out.truncate(int(length));
    return out;
}

} // namespace tessary::crypto
