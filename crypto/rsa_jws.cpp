#include "crypto/rsa_jws.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <memory>

namespace tessary::crypto {
namespace {

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
};

std::unique_ptr<BIGNUM, Free> bigNumber(const QByteArray& bytes)
{
    return std::unique_ptr<BIGNUM, Free>(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), nullptr));
}

std::unique_ptr<EVP_PKEY, Free> rsaPublicKey(const QByteArray& n, const QByteArray& e)
{
    const auto modulus = bigNumber(n);
    const auto exponent = bigNumber(e);
    std::unique_ptr<OSSL_PARAM_BLD, Free> build(OSSL_PARAM_BLD_new());
    if (!modulus || !exponent || !build
        || OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) != 1
        || OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get()) != 1)
        return nullptr;
    std::unique_ptr<OSSL_PARAM, Free> params(OSSL_PARAM_BLD_to_param(build.get()));
    std::unique_ptr<EVP_PKEY_CTX, Free> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1
        || EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    return std::unique_ptr<EVP_PKEY, Free>(key);
}

} // namespace

bool rsaSha256Verify(RsaJwsPadding padding, const QByteArray& n, const QByteArray& e, const QByteArray& data,
    const QByteArray& signature)
{
    // Keys below 2048 bits are refused, as JWA requires for both algorithms.
    if (n.isEmpty() || e.isEmpty() || BN_num_bits(bigNumber(n).get()) < 2048)
        return false;
    const auto key = rsaPublicKey(n, e);
    std::unique_ptr<EVP_MD_CTX, Free> ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr; // owned by ctx
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), &keyContext, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    if (padding == RsaJwsPadding::Pss
        && (EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING) != 1
            || EVP_PKEY_CTX_set_rsa_mgf1_md(keyContext, EVP_sha256()) != 1
            || EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_DIGEST) != 1))
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        == 1;
}

} // namespace tessary::crypto
