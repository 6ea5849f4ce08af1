/*
 * Reads the JSON and JWT data of an OpenID Connect login and checks an ID token step by step.
 * decodeJwt splits the token, idTokenAlgorithm maps its "alg" text to a supported algorithm,
 * findSigningKey picks the matching JWKS entry, signatureVerifies applies that key, and
 * checkIdTokenClaims compares issuer, audience and expiry. None of these steps calls the next, so
 * the caller has to run each of them. Malformed JSON becomes an empty object and then fails as
 * missing fields.
 */
#include "auth/oidc/oidc_documents.h"

#include "auth/oidc/oidc_errors.h"
#include "crypto/ec.h"
#include "crypto/rsa_jws.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <vector>

namespace tessary::auth {
namespace {

QByteArray fromBase64Url(const QString& text)
{
    // Qt accepts the text without trailing "=" padding, which JWTs and JWKs leave out.
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding);
}

} // namespace

QJsonObject jsonObjectOf(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

std::optional<QJsonObject> parseDiscovery(const QByteArray& body)
{
    QJsonObject discovery = jsonObjectOf(body);
    // toString gives an empty string for a missing or non-string member, so absent, wrongly typed
    // and blank endpoints are all refused by one test.
    for (const char* field : {"issuer", "authorization_endpoint", "token_endpoint"})
        if (discovery.value(QLatin1String(field)).toString().isEmpty())
            return std::nullopt;
    return discovery;
}

DecodedJwt decodeJwt(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // split keeps empty parts, so "a.b." passes here with an empty signature, which is left for
    // signatureVerifies to judge.
    if (parts.size() != 3)
        throw OidcException(QStringLiteral("The ID token is not a signed JWT."));
    // The signing input is joined from the encoded parts ("a.b" out of "a.b.c"), not from
    // re-serialised JSON, because the signature covers those exact characters.
    return DecodedJwt{jsonObjectOf(fromBase64Url(parts[0])), jsonObjectOf(fromBase64Url(parts[1])),
        (parts[0] + QLatin1Char('.') + parts[1]).toLatin1(), fromBase64Url(parts[2])};
}

QJsonObject unverifiedClaims(const QString& token)
{
    // section yields an empty string when there is no second part, so unlike decodeJwt this
    // returns an empty object for such text instead of throwing.
    return jsonObjectOf(fromBase64Url(token.section(QLatin1Char('.'), 1, 1)));
}

std::optional<IdTokenAlgorithm> idTokenAlgorithm(const QString& alg)
{
    if (alg == QLatin1String("RS256"))
        return IdTokenAlgorithm::RS256;
    if (alg == QLatin1String("PS256"))
        return IdTokenAlgorithm::PS256;
    if (alg == QLatin1String("ES256"))
        return IdTokenAlgorithm::ES256;
    return std::nullopt;
}

std::optional<QJsonObject> findSigningKey(const QJsonObject& jwks, IdTokenAlgorithm algorithm, const QString& kid)
{
    // A new IdTokenAlgorithm value needs its own case here, in the line below and in
    // signatureVerifies: the final branches would otherwise treat it as an RSA type named "ES256".
    const QLatin1String kty(algorithm == IdTokenAlgorithm::ES256 ? "EC" : "RSA");
    const QLatin1String alg(algorithm == IdTokenAlgorithm::RS256 ? "RS256"
            : algorithm == IdTokenAlgorithm::PS256               ? "PS256"
                                                                 : "ES256");
    std::vector<QJsonObject> fitting;
    for (const QJsonValue& value : jwks.value(QLatin1String("keys")).toArray()) {
        const QJsonObject key = value.toObject();
        if (key.value(QLatin1String("kty")).toString() != kty)
            continue;
        // "alg" and "use" are optional in a JWK, so they exclude a key only when present with
        // another value.
        if (key.contains(QLatin1String("alg")) && key.value(QLatin1String("alg")).toString() != alg)
            continue;
        if (key.contains(QLatin1String("use")) && key.value(QLatin1String("use")).toString() != QLatin1String("sig"))
            continue;
        if (algorithm == IdTokenAlgorithm::ES256
            && key.value(QLatin1String("crv")).toString() != QLatin1String("P-256"))
            continue;
        // The name is compared after the filters, so a key with the right "kid" but the wrong type
        // is still passed over.
        if (!kid.isEmpty() && key.value(QLatin1String("kid")).toString() == kid)
            return key;
        fitting.push_back(key);
    }
    // With no "kid", two fitting keys are ambiguous and give nothing. A "kid" that matched no key
    // also gives nothing, even if one key fits.
    if (kid.isEmpty() && fitting.size() == 1)
        return fitting.front();
    return std::nullopt;
}

bool signatureVerifies(const DecodedJwt& jwt, IdTokenAlgorithm algorithm, const QJsonObject& jwk)
{
    const auto member = [&](const char* name) { return fromBase64Url(jwk.value(QLatin1String(name)).toString()); };
    if (algorithm == IdTokenAlgorithm::ES256)
        return crypto::es256Verify(member("x"), member("y"), jwt.signingInput, jwt.signature);
    return crypto::rsaSha256Verify(
        algorithm == IdTokenAlgorithm::PS256 ? crypto::RsaJwsPadding::Pss : crypto::RsaJwsPadding::Pkcs1v15,
        member("n"), member("e"), jwt.signingInput, jwt.signature);
}

void checkIdTokenClaims(const QJsonObject& claims, const QString& issuer, const QString& clientId, const QDateTime& now)
{
    const QString iss = claims.value(QLatin1String("iss")).toString();
    if (iss != issuer)
        throw OidcException(QStringLiteral("The ID token was issued by \"%1\", not by %2.").arg(iss, issuer));
    const QJsonValue aud = claims.value(QLatin1String("aud"));
    // "aud" may be one string or an array; in an array it is enough that the client id is among
    // the entries.
    const bool forUs = aud.isString() ? aud.toString() == clientId : aud.toArray().contains(QJsonValue(clientId));
    if (!forUs)
        throw OidcException(QStringLiteral("The ID token is not meant for this app (aud)."));
    // An "exp" of 1000 is accepted up to second 1060 and refused from 1061. A missing or
    // non-numeric "exp" reads as 0 and so counts as expired.
    if (double(now.toSecsSinceEpoch()) > claims.value(QLatin1String("exp")).toDouble() + 60)
        throw OidcException(QStringLiteral("The ID token has expired."));
}

} // namespace tessary::auth
