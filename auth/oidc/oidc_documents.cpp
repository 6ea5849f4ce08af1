/*
 * Parses the JSON documents and tokens of an OpenID Connect login and checks ID-token claims,
 * without network access or state. decodeJwt splits a token for signature checking,
 * findEcSigningKey supplies the matching key, and checkIdTokenClaims judges the claims; verifying
 * the signature in between is the caller's task.
 */
#include "auth/oidc/oidc_documents.h"

#include "auth/oidc/oidc_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace tessary::auth {
namespace {

QByteArray fromBase64Url(const QString& text)
{
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding);
}

} // namespace

// Invalid JSON or a top-level array gives an empty object, not an error.
QJsonObject jsonObjectOf(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

std::optional<QJsonObject> parseDiscovery(const QByteArray& body)
{
    QJsonObject discovery = jsonObjectOf(body);
    // Without these three no login can start; other endpoints are optional and read as empty.
    for (const char* field : {"issuer", "authorization_endpoint", "token_endpoint"})
        if (discovery.value(QLatin1String(field)).toString().isEmpty())
            return std::nullopt;
    return discovery;
}

DecodedJwt decodeJwt(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw OidcException(QStringLiteral("The ID token is not a signed JWT."));
    // The signature covers the encoded text as received, so that text is kept; encoding the parsed
    // JSON again could give different bytes.
    return DecodedJwt{jsonObjectOf(fromBase64Url(parts[0])), jsonObjectOf(fromBase64Url(parts[1])),
                      (parts[0] + QLatin1Char('.') + parts[1]).toLatin1(), fromBase64Url(parts[2])};
}

// Takes the middle part without checking anything; a text without dots gives an empty object.
QJsonObject unverifiedClaims(const QString& token)
{
    return jsonObjectOf(fromBase64Url(token.section(QLatin1Char('.'), 1, 1)));
}

std::optional<EcPublicKey> findEcSigningKey(const QJsonObject& jwks, const QString& kid)
{
    for (const QJsonValue& value : jwks.value(QLatin1String("keys")).toArray()) {
        const QJsonObject key = value.toObject();
        if (key.value(QLatin1String("kid")).toString() != kid || key.value(QLatin1String("kty")).toString() != QLatin1String("EC"))
            continue;
        // A matching kid on another curve ends the search: ES256 needs P-256.
        if (key.value(QLatin1String("crv")).toString() != QLatin1String("P-256"))
            return std::nullopt;
        return EcPublicKey{fromBase64Url(key.value(QLatin1String("x")).toString()),
                           fromBase64Url(key.value(QLatin1String("y")).toString())};
    }
    return std::nullopt;
}

void checkIdTokenClaims(const QJsonObject& claims, const QString& issuer, const QString& clientId, const QDateTime& now)
{
    const QString iss = claims.value(QLatin1String("iss")).toString();
    if (iss != issuer)
        throw OidcException(QStringLiteral("The ID token was issued by \"%1\", not by %2.").arg(iss, issuer));
    const QJsonValue aud = claims.value(QLatin1String("aud"));
    // aud may be one string or an array that contains the client id.
    const bool forUs = aud.isString() ? aud.toString() == clientId : aud.toArray().contains(QJsonValue(clientId));
    if (!forUs)
        throw OidcException(QStringLiteral("The ID token is not meant for this app (aud)."));
    // Allows 60 seconds of clock difference: exp 1000 passes at 1060 and fails at 1061. A missing
    // exp counts as 0, so it fails.
    if (double(now.toSecsSinceEpoch()) > claims.value(QLatin1String("exp")).toDouble() + 60)
        throw OidcException(QStringLiteral("The ID token has expired."));
}

} // namespace tessary::auth
