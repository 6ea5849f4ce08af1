#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace tessary::crypto {

// HKDF-SHA-256 (RFC 5869); salt and info may be empty.
QByteArray hkdfSha256(const QByteArray& inputKey, const QByteArray& salt, const QByteArray& info, int length);

// PBKDF2-HMAC-SHA-256 without the SP 800-132 minimum checks (short salts are accepted).
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

struct Argon2idParams {
    std::uint32_t iterations;
    std::uint32_t memoryKiB;
    std::uint32_t parallelism;
};

// Argon2id (RFC 9106) without a secret value or associated data. CPU- and memory-heavy: callers on
// the event loop run it through QtConcurrent.
QByteArray argon2id(const QByteArray& password, const QByteArray& salt, const Argon2idParams& params, int length);

// Different lengths answer false at once; equal lengths are compared in full, without an early exit.
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

} // namespace tessary::crypto
