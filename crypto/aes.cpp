/*
 * Wraps AES-256 from OpenSSL's EVP interface in two families. CTR and CBC share the one-pass
 * runCipher and differ in who pads: CTR data is padded and unpadded here, while CBC leaves that to
 * OpenSSL. GCM has its own path: gcmEncrypt drives a GcmEncryptor through construction, update()
 * and finish(), in that order, and gcmDecrypt does the matching steps inline. Keys and IVs of a
 * wrong size throw std::invalid_argument; failures inside OpenSSL throw std::runtime_error.
 */
#include "crypto/aes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace tessary::crypto {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    // The deleter travels with the pointer, so the context is freed even when a later step throws.
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw std::runtime_error("cipher context allocation failed");
    return ctx;
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// data() detaches a shared array first, so writes through this pointer never reach another copy.
// Const arrays take the overload above, which reads in place.
unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// OpenSSL gets the key as a bare pointer and reads 32 bytes from it, so a shorter array would be
// read past its end.
void requireKey(const QByteArray& key)
{
    if (key.size() != kAesKeyBytes)
        throw std::invalid_argument(
            "AES-256 needs a " + std::to_string(kAesKeyBytes) + "-byte key, got " + std::to_string(key.size()));
}

// The same holds for the 16 bytes of a CTR or CBC IV. GCM does not come here, because it sets its
// IV length explicitly.
void requireBlockIv(const QByteArray& iv)
{
    if (iv.size() != kAesBlockBytes)
        throw std::invalid_argument(
            "AES needs a " + std::to_string(kAesBlockBytes) + "-byte IV, got " + std::to_string(iv.size()));
}

QByteArray pkcs7Pad(const QByteArray& data)
{
    // The pad is 1 to 16 bytes, each holding the pad's length: 31 bytes get one byte of 1, and 32
    // bytes get a whole block of 16s. The last byte can therefore always be read back as a length.
    const int pad = kAesBlockBytes - int(data.size() % kAesBlockBytes);
    QByteArray out = data;
    out.append(pad, char(pad));
    return out;
}

QByteArray pkcs7Unpad(const QByteArray& data)
{
    // Even an empty plaintext is padded to one block, so empty input is an error. The check also
    // makes back() valid below.
    if (data.isEmpty() || data.size() % kAesBlockBytes != 0)
        throw std::runtime_error("bad decrypt: padded data has the wrong length");
    const int pad = static_cast<unsigned char>(data.back());
    // This range keeps the loop below inside the last block.
    if (pad < 1 || pad > kAesBlockBytes)
        throw std::runtime_error("bad decrypt: invalid padding");
    // Checked without an early exit so the time does not show where the padding went wrong.
    unsigned char diff = 0;
    for (int i = 0; i < pad; ++i)
        diff |= static_cast<unsigned char>(data[data.size() - 1 - i]) ^ static_cast<unsigned char>(pad);
    if (diff != 0)
        throw std::runtime_error("bad decrypt: invalid padding");
    return data.left(data.size() - pad);
}

// One pass of an unauthenticated cipher; padding is left to the caller when `padding` is false.
QByteArray runCipher(const EVP_CIPHER* cipher, bool encrypt, bool padding, const QByteArray& input,
    const QByteArray& iv, const QByteArray& key)
{
    requireKey(key);
    requireBlockIv(iv);
    CipherContext ctx = newContext();
    if (EVP_CipherInit_ex2(ctx.get(), cipher, bytes(key), bytes(iv), encrypt ? 1 : 0, nullptr) != 1)
        throw std::runtime_error("cipher initialisation failed");
    // This matters for CBC, where OpenSSL then adds the padding or checks it in the final call.
    // CTR is a stream mode and ignores it.
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    // Padding can make the output longer than the input: 32 bytes become 48 under CBC. The spare
    // block leaves room, and truncate() cuts to what was written.
    QByteArray out(input.size() + kAesBlockBytes, Qt::Uninitialized);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), bytes(out), &written, bytes(input), int(input.size())) != 1)
        throw std::runtime_error("cipher update failed");
    int tail = 0;
    // CBC padding is checked here when decrypting. CTR has nothing to check at this point, so its
    // caller relies on pkcs7Unpad.
    if (EVP_CipherFinal_ex(ctx.get(), bytes(out) + written, &tail) != 1)
        throw std::runtime_error("bad decrypt");
    out.truncate(written + tail);
    return out;
}

} // namespace

// Keeps OpenSSL types out of the header. newContext() throws instead of returning null, so the
// methods use the cipher unchecked.
struct GcmEncryptor::Context {
    CipherContext cipher = newContext();
};

GcmEncryptor::GcmEncryptor(const QByteArray& iv, const QByteArray& key, const QByteArray& aad)
        : _context(std::make_unique<Context>())
{
    requireKey(key);
    if (iv.isEmpty())
        throw std::invalid_argument("AES-GCM needs a non-empty IV");
    EVP_CIPHER_CTX* ctx = _context->cipher.get();
    // The order is fixed: choose the cipher, set the IV length, then load key and IV. GCM assumes
    // 12 bytes unless told otherwise, so without the middle step a 16-byte IV would be used only
    // in part.
    if (EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) != 1
        || EVP_EncryptInit_ex(ctx, nullptr, nullptr, bytes(key), bytes(iv)) != 1)
        throw std::runtime_error("AES-GCM initialisation failed");
    int written = 0;
    // A null output marks the input as associated data: it counts towards the tag but yields no
    // ciphertext. It must go in before any plaintext.
    if (!aad.isEmpty() && EVP_EncryptUpdate(ctx, nullptr, &written, bytes(aad), int(aad.size())) != 1)
        throw std::runtime_error("AES-GCM associated data failed");
}

// Defined here because unique_ptr needs the complete Context to destroy it.
GcmEncryptor::~GcmEncryptor() = default;

void GcmEncryptor::update(const char* in, qsizetype size, char* out)
{
    // OpenSSL counts in int: megabytes go in slices.
    constexpr qsizetype kSlice = 1 << 30;
    // The cipher state carries on in the context, so slices and repeated calls join into one
    // message. 3 GiB takes three slices; a size of 0 makes no call.
    for (qsizetype done = 0; done < size; done += kSlice) {
        const int length = int(std::min(kSlice, size - done));
        int written = 0;
        if (EVP_EncryptUpdate(_context->cipher.get(), reinterpret_cast<unsigned char*>(out + done), &written,
                reinterpret_cast<const unsigned char*>(in + done), length)
                != 1
            || written != length)
            throw std::runtime_error("AES-GCM encryption failed");
    }
}

QByteArray GcmEncryptor::finish()
{
    // GCM holds no bytes back, so the final call should write nothing here. It must still run,
    // since the tag is ready only afterwards.
    unsigned char none[kAesBlockBytes];
    int tail = 0;
    if (EVP_EncryptFinal_ex(_context->cipher.get(), none, &tail) != 1 || tail != 0)
        throw std::runtime_error("AES-GCM encryption failed");
    QByteArray tag(kGcmTagBytes, Qt::Uninitialized);
    if (EVP_CIPHER_CTX_ctrl(_context->cipher.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagBytes, bytes(tag)) != 1)
        throw std::runtime_error("AES-GCM tag failed");
    return tag;
}

QByteArray gcmEncrypt(const QByteArray& plaintext, const QByteArray& iv, const QByteArray& key, const QByteArray& aad)
{
    GcmEncryptor encryptor(iv, key, aad);
    // Sized for both parts at once, so update() writes straight into the result: for 31 bytes of
    // plaintext the tag starts at offset 31 of 47.
    QByteArray out(plaintext.size() + kGcmTagBytes, Qt::Uninitialized);
    encryptor.update(plaintext.constData(), plaintext.size(), out.data());
    const QByteArray tag = encryptor.finish();
    std::memcpy(out.data() + plaintext.size(), tag.constData(), kGcmTagBytes);
    return out;
}

QByteArray gcmDecrypt(QByteArray ciphertextWithTag, const QByteArray& iv, const QByteArray& key, const QByteArray& aad)
{
    if (ciphertextWithTag.size() < kGcmTagBytes)
        throw std::invalid_argument("AES-GCM ciphertext of " + std::to_string(ciphertextWithTag.size())
            + " bytes is too short to hold its " + std::to_string(kGcmTagBytes) + "-byte tag");
    requireKey(key);
    if (iv.isEmpty())
        throw std::invalid_argument("AES-GCM needs a non-empty IV");
    const int cipherLength = int(ciphertextWithTag.size()) - kGcmTagBytes;
    QByteArray tag = ciphertextWithTag.right(kGcmTagBytes);
    CipherContext ctx = newContext();
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(iv.size()), nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(iv)) != 1)
        throw std::runtime_error("AES-GCM initialisation failed");
    int written = 0;
    if (!aad.isEmpty() && EVP_DecryptUpdate(ctx.get(), nullptr, &written, bytes(aad), int(aad.size())) != 1)
        throw std::runtime_error("AES-GCM associated data failed");
    // GCM is a stream mode: OpenSSL decrypts onto the input itself, and the tag is already copied.
    char* data = ciphertextWithTag.data();
    // The associated data call may have left its own length here. A bare tag skips the next call,
    // so a stale count would shift the final write and the truncation.
    written = 0;
    if (cipherLength > 0
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(data), &written,
               reinterpret_cast<const unsigned char*>(data), cipherLength)
            != 1)
        throw std::runtime_error("AES-GCM decryption failed");
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagBytes, tag.data()) != 1)
        throw std::runtime_error("AES-GCM tag failed");
    int tail = 0;
    // The tag is verified only here. On failure the exception drops the decrypted bytes, so the
    // caller never receives unverified text.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(data) + written, &tail) != 1)
        throw std::runtime_error("AES-GCM authentication failed: wrong key or altered data");
    ciphertextWithTag.truncate(written + tail);
    return ciphertextWithTag;
}

QByteArray ctrEncrypt(const QByteArray& plaintext, const QByteArray& iv, const QByteArray& key)
{
    return runCipher(EVP_aes_256_ctr(), true, false, pkcs7Pad(plaintext), iv, key);
}

QByteArray ctrDecrypt(const QByteArray& ciphertext, const QByteArray& iv, const QByteArray& key)
{
    // A ciphertext that is not whole blocks passes through runCipher and is refused by pkcs7Unpad
    // afterwards.
    return pkcs7Unpad(runCipher(EVP_aes_256_ctr(), false, false, ciphertext, iv, key));
}

QByteArray cbcEncrypt(const QByteArray& plaintext, const QByteArray& iv, const QByteArray& key)
{
    return runCipher(EVP_aes_256_cbc(), true, true, plaintext, iv, key);
}

QByteArray cbcDecrypt(const QByteArray& ciphertext, const QByteArray& iv, const QByteArray& key)
{
    // Empty input fails in the final call, because padded CBC data holds at least one block.
    return runCipher(EVP_aes_256_cbc(), false, true, ciphertext, iv, key);
}

} // namespace tessary::crypto
