/*
 * Derives keys with HKDF, PBKDF2 and Argon2id, and compares byte strings in full. HKDF and PBKDF2
 * share a path through OpenSSL: newKdf finds the algorithm by name, the caller builds a parameter
 * list, and derive runs it. Argon2id goes straight to the argon2 library. Lengths and iteration
 * counts below 1 are refused with std::invalid_argument where they are checked here; library
 * failures become std::runtime_error.
 */
#include "crypto/kdf.h"

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessary::crypto {
namespace {

using KdfContext = std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)>;

KdfContext newKdf(const char* name)
{
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, name, nullptr);
    if (!kdf)
        throw std::runtime_error(std::string(name) + " is not available");
    KdfContext ctx(EVP_KDF_CTX_new(kdf), &EVP_KDF_CTX_free);
    // The context holds its own reference to the algorithm. Releasing ours before the null check
    // covers both outcomes.
    EVP_KDF_free(kdf);
    if (!ctx)
        throw std::runtime_error(std::string(name) + " context allocation failed");
    return ctx;
}

// The entry points at the value's bytes and does not copy them, so the value must outlive the
// derivation.
OSSL_PARAM octets(const char* key, const QByteArray& value)
{
    return OSSL_PARAM_construct_octet_string(key, const_cast<char*>(value.constData()), size_t(value.size()));
}

QByteArray derive(EVP_KDF_CTX* ctx, const std::vector<OSSL_PARAM>& params, int length, const char* name)
{
    // Checked before the cast to size_t, which would turn -1 into a huge length.
    if (length <= 0)
        throw std::invalid_argument(std::string(name) + " output length must be positive");
    QByteArray out(length, Qt::Uninitialized);
    // No count is passed: OpenSSL reads entries up to the end marker, so each list must finish
    // with OSSL_PARAM_construct_end().
    if (EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), size_t(length), params.data()) != 1)
        throw std::runtime_error(std::string(name) + " derivation failed");
    return out;
}

} // namespace

QByteArray hkdfSha256(const QByteArray& inputKey, const QByteArray& salt, const QByteArray& info, int length)
{
    KdfContext ctx = newKdf("HKDF");
    char digest[] = "SHA256";
    std::vector<OSSL_PARAM> params;
    params.push_back(OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0));
    params.push_back(octets(OSSL_KDF_PARAM_KEY, inputKey));
    // OpenSSL fails without a message on an empty octet string, so empty salt and info are left out.
    if (!salt.isEmpty())
        params.push_back(octets(OSSL_KDF_PARAM_SALT, salt));
    if (!info.isEmpty())
        params.push_back(octets(OSSL_KDF_PARAM_INFO, info));
    params.push_back(OSSL_PARAM_construct_end());
    return derive(ctx.get(), params, length, "HKDF");
}

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    // Checked while still signed: as unsigned, -1 would become 4294967295 iterations.
    if (iterations < 1)
        throw std::invalid_argument("PBKDF2 needs at least one iteration");
    KdfContext ctx = newKdf("PBKDF2");
    char digest[] = "SHA256";
    unsigned int iter = unsigned(iterations);
    // The value 1 turns off OpenSSL's minimum checks, so a 4-byte salt works. Like iter, it is
    // passed by address and must live until derive returns.
    int pkcs5 = 1;
    std::vector<OSSL_PARAM> params;
    params.push_back(OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0));
    params.push_back(octets(OSSL_KDF_PARAM_PASSWORD, password));
    params.push_back(octets(OSSL_KDF_PARAM_SALT, salt));
    params.push_back(OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iter));
    params.push_back(OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5));
    params.push_back(OSSL_PARAM_construct_end());
    return derive(ctx.get(), params, length, "PBKDF2");
}

QByteArray argon2id(const QByteArray& password, const QByteArray& salt, const Argon2idParams& params, int length)
{
    if (length <= 0)
        throw std::invalid_argument("Argon2id output length must be positive");
    QByteArray out(length, Qt::Uninitialized);
    // The library applies its own limits as well, such as a salt of at least 8 bytes, and reports
    // them through rc.
    const int rc = argon2id_hash_raw(params.iterations, params.memoryKiB, params.parallelism, password.constData(),
        size_t(password.size()), salt.constData(), size_t(salt.size()), out.data(), size_t(length));
    if (rc != ARGON2_OK)
        throw std::runtime_error(std::string("Argon2id failed: ") + argon2_error_message(rc));
    return out;
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences gather in diff and later equal bytes cannot clear them: 'c' against 'd' leaves
    // 0x63 ^ 0x64 = 7. Two empty views skip the loop and count as equal.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

} // namespace tessary::crypto
