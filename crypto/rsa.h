#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <memory>

struct evp_pkey_st;

namespace tessary::crypto {

// PEM texts: the private key as PKCS#8 ("BEGIN PRIVATE KEY"), the public key as
// SubjectPublicKeyInfo ("BEGIN PUBLIC KEY"). Every function throws std::runtime_error on bad
// input or an OpenSSL failure; the message never contains key material.
struct RsaKeyPair {
    QByteArray privatePem;
    QByteArray publicPem;
};

// Slow (hundreds of milliseconds at 2048 bits): run it off the event loop.
RsaKeyPair generateRsaKeyPair(int bits = 2048);

// {"kty":"RSA","n":…,"e":…} with n and e in unpadded Base64url.
QJsonObject rsaPublicPemToJwk(const QByteArray& publicPem);

// A parsed private key, cheap to copy; parse once and reuse for many signatures.
class RsaPrivateKey {
public:
    static RsaPrivateKey fromPem(const QByteArray& privatePem);

    QByteArray signSha256(const QByteArray& data) const; // RSASSA-PKCS1-v1_5, SHA-256 (RS256)
    QByteArray decryptPkcs1(const QByteArray& cipherText) const; // RSAES-PKCS1-v1_5
    QByteArray publicPem() const; // the key's public half (SubjectPublicKeyInfo)

private:
    explicit RsaPrivateKey(std::shared_ptr<evp_pkey_st> key);
    std::shared_ptr<evp_pkey_st> _key;
};

bool rsaVerifySha256(const QByteArray& publicPem, const QByteArray& data, const QByteArray& signature);
QByteArray rsaEncryptPkcs1(const QByteArray& publicPem, const QByteArray& plainText);

} // namespace tessary::crypto
