#pragma once

#include <QByteArray>

#include <memory>

namespace tessary::crypto {

inline constexpr int kAesKeyBytes = 32;
inline constexpr int kAesBlockBytes = 16;
inline constexpr int kGcmTagBytes = 16;

// AES-256-GCM. The nonce length is whatever the IV holds (the pod format uses 16 bytes, not the
// usual 12). The result is the ciphertext followed by the 16-byte tag.
QByteArray gcmEncrypt(
    const QByteArray& plaintext, const QByteArray& iv, const QByteArray& key, const QByteArray& aad = {});
// The same encryption handed its plaintext in parts: each update() writes as many ciphertext
// bytes as it is given plaintext; finish() gives the tag. For megabytes that should not be copied
// into one buffer first, or whose ciphertext goes straight on (into Base64, say).
class GcmEncryptor {
public:
    GcmEncryptor(const QByteArray& iv, const QByteArray& key, const QByteArray& aad = {});
    ~GcmEncryptor();
    GcmEncryptor(const GcmEncryptor&) = delete;
    GcmEncryptor& operator=(const GcmEncryptor&) = delete;

    void update(const char* in, qsizetype size, char* out);
    QByteArray finish(); // the 16-byte tag; nothing may follow

private:
    struct Context;
    std::unique_ptr<Context> _context;
};

// Throws std::invalid_argument for input shorter than the tag and std::runtime_error when the tag
// does not verify (wrong key, altered data or associated data). Decrypts in place when handed
// the only reference to its input, so that megabytes are not held twice.
QByteArray gcmDecrypt(
    QByteArray ciphertextWithTag, const QByteArray& iv, const QByteArray& key, const QByteArray& aad = {});

// AES-256 in counter mode (the IV is the first counter block, incremented as a 128-bit big-endian
// number) over PKCS#7-padded data. Decryption throws std::runtime_error on bad padding.
QByteArray ctrEncrypt(const QByteArray& plaintext, const QByteArray& iv, const QByteArray& key);
QByteArray ctrDecrypt(const QByteArray& ciphertext, const QByteArray& iv, const QByteArray& key);

// AES-256-CBC with PKCS#7 padding. Decryption throws std::runtime_error on bad padding.
QByteArray cbcEncrypt(const QByteArray& plaintext, const QByteArray& iv, const QByteArray& key);
QByteArray cbcDecrypt(const QByteArray& ciphertext, const QByteArray& iv, const QByteArray& key);

} // namespace tessary::crypto
