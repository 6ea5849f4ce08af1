#pragma once

#include <QByteArray>

namespace tessary::crypto {

// RSA signatures as JWS uses them, with the public key given as the JWK's raw modulus n and
// exponent e (big-endian bytes). False for a bad signature or key.
enum class RsaJwsPadding { Pkcs1v15, Pss };

// RS256 (PKCS #1 v1.5) or PS256 (PSS, MGF1 with SHA-256, salt as long as the digest).
bool rsaSha256Verify(RsaJwsPadding padding, const QByteArray& n, const QByteArray& e, const QByteArray& data,
    const QByteArray& signature);

} // namespace tessary::crypto
