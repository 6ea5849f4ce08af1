#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The provider's documents as the login reads them: discovery, the ID token, its signing keys.
// Pure functions over the bytes received, kept apart from the requests so that they can be tried
// on any input.
namespace tessary::auth {

// The JSON object of `bytes`; empty for anything else.
QJsonObject jsonObjectOf(const QByteArray& bytes);

// The discovery document, or nothing when it lacks the issuer, authorization or token endpoint.
std::optional<QJsonObject> parseDiscovery(const QByteArray& body);

// A compact JWS split into its parts. Throws OidcException when it is not three dot-separated parts.
struct DecodedJwt {
    QJsonObject header;
    QJsonObject claims;
    QByteArray signingInput; // "header.payload" as received
    QByteArray signature;
};
DecodedJwt decodeJwt(const QString& token);

// The claims of a token without any check (stored tokens, already verified when received).
QJsonObject unverifiedClaims(const QString& token);

// The signature algorithms an ID token may use. "none" and the HMAC family are never among them:
// an HMAC key would be the client's own secret, which a public client does not have.
enum class IdTokenAlgorithm { RS256, PS256, ES256 };
// Nothing for any other "alg" value.
std::optional<IdTokenAlgorithm> idTokenAlgorithm(const QString& alg);

// The key of a JWKS document that fits `algorithm`: named `kid` (any key of the right type when
// the token names none and the set holds exactly one), not restricted to another algorithm or
// to encryption. Nothing when there is none.
std::optional<QJsonObject> findSigningKey(const QJsonObject& jwks, IdTokenAlgorithm algorithm, const QString& kid);

// Whether `jwt`'s signature verifies with `jwk` under `algorithm`.
bool signatureVerifies(const DecodedJwt& jwt, IdTokenAlgorithm algorithm, const QJsonObject& jwk);

// Throws OidcException when the ID token's claims are not from `issuer`, not for `clientId`, or
// expired at `now` (a minute's leeway for the round trip).
void checkIdTokenClaims(
    const QJsonObject& claims, const QString& issuer, const QString& clientId, const QDateTime& now);

} // namespace tessary::auth
