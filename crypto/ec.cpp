/*
 * Verifies ES256 signatures with OpenSSL, which wants its input in other forms than JWS delivers.
 * p256Key builds a key object from the raw coordinates, es256Verify re-encodes r‖s as DER, and the
 * last call hashes the data and checks the signature. A wrong size, a rejected key or a failed
 * OpenSSL call gives false, not an exception.
 */
#include "crypto/ec.h"

#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

namespace tessary::crypto {
namespace {

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(ECDSA_SIG* p) const { ECDSA_SIG_free(p); }
};

std::unique_ptr<EVP_PKEY, Free> p256Key(const QByteArray& x, const QByteArray& y)
{
    QByteArray point = QByteArray(1, '\x04') + x + y; // uncompressed form
    char group[] = "prime256v1";
    // These entries only point at group and point, so both must live until EVP_PKEY_fromdata has
    // run.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point.data(), size_t(point.size())),
        OSSL_PARAM_construct_end(),
    };
    std::unique_ptr<EVP_PKEY_CTX, Free> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1
        || EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
        return nullptr;
    return std::unique_ptr<EVP_PKEY, Free>(key);
}

} // namespace

bool es256Verify(const QByteArray& x, const QByteArray& y, const QByteArray& data, const QByteArray& signature)
{
    // The fixed 32-byte reads of r and s below depend on this check.
    if (x.size() != 32 || y.size() != 32 || signature.size() != 64)
        return false;
    auto key = p256Key(x, y);
    if (!key)
        return false;

    std::unique_ptr<ECDSA_SIG, Free> sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(reinterpret_cast<const unsigned char*>(signature.constData()), 32, nullptr);
    BIGNUM* s = BN_bin2bn(reinterpret_cast<const unsigned char*>(signature.constData()) + 32, 32, nullptr);
    // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds, so they are freed here on
    // failure. BN_free accepts null.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return false;
    }
    // Given a null pointer, OpenSSL allocates the buffer itself and the caller must free it.
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig.get(), &der);
    if (derLength <= 0)
        return false;
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> derOwner(der, [](unsigned char* p) { OPENSSL_free(p); });

    std::unique_ptr<EVP_MD_CTX, Free> ctx(EVP_MD_CTX_new());
    // Compared with 1 because an error may come back as a negative number, which would count as
    // true.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1
        && EVP_DigestVerify(ctx.get(), der, size_t(derLength), reinterpret_cast<const unsigned char*>(data.constData()),
               size_t(data.size()))
        == 1;
}

} // namespace tessary::crypto
