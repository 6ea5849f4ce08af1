#include "crypto/sha.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace tessary::crypto {
namespace {

QByteArray digest(const EVP_MD* md, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &length, md, nullptr) != 1)
        throw std::runtime_error("digest failed");
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

} // namespace

QByteArray sha224(const QByteArray& data)
{
    return digest(EVP_sha224(), data);
}

QByteArray sha256(const QByteArray& data)
{
    return digest(EVP_sha256(), data);
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), key.size(), reinterpret_cast<const unsigned char*>(data.constData()),
            static_cast<size_t>(data.size()), out, &length))
        throw std::runtime_error("HMAC failed");
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

} // namespace tessary::crypto
