#pragma once

#include <QByteArray>

namespace tessary::crypto {

// ES256 (ECDSA over P-256 with SHA-256) as JWS uses it: the public key as the JWK's raw 32-byte
// coordinates x and y, the signature as r‖s (64 bytes). False for a bad signature or key.
bool es256Verify(const QByteArray& x, const QByteArray& y, const QByteArray& data, const QByteArray& signature);

} // namespace tessary::crypto
