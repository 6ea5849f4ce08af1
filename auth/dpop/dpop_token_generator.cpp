/*
 * Builds DPoP proofs as compact JWTs. signingInput joins the encoded header and claims, and
 * generateForRequest has signRs256 sign that text and appends the signature as the third part. The
 * header carries the public JWK for checking the signature, so both keys must come from the same
 * DpopKeyManager. The issue time follows ServerClock, so an offset learned there shifts the proofs
 * made afterwards.
 */
#include "auth/dpop/dpop_token_generator.h"

#include "auth/dpop/dpop_key_manager.h"
#include "auth/dpop/server_clock.h"
#include "crypto/rsa.h"
#include "crypto/sha.h"

#include <QJsonValue>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

namespace tessary::auth {
namespace {

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Meant for a JWK whose values are strings; toString would turn any other kind into an empty one.
nlohmann::ordered_json toJson(const QJsonObject& object)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto it = object.begin(); it != object.end(); ++it)
        out[it.key().toStdString()] = it.value().toString().toStdString();
    return out;
}

QByteArray segment(const nlohmann::ordered_json& json)
{
    return base64Url(QByteArray::fromStdString(json.dump()));
}

} // namespace

namespace DpopTokenGenerator {

QString htu(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // For other schemes -1 matches no explicit port, so theirs is kept. With https, 443 is left
    // out and 8443 stays.
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    QString out = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (url.port() != -1 && url.port() != defaultPort)
        out += QLatin1Char(':') + QString::number(url.port());
    return out + url.path(QUrl::FullyEncoded);
}

QString signingInput(const QString& accessToken, const QUrl& url, const QString& method, const QJsonObject& publicJwk)
{
    nlohmann::ordered_json header;
    header["alg"] = "RS256";
    header["typ"] = "dpop+jwt";
    header["jwk"] = toJson(publicJwk);

    nlohmann::ordered_json claims;
    claims["htu"] = htu(url).toStdString();
    claims["htm"] = method.toUpper().toStdString();
    // A new id each time, so two proofs for the same request still differ.
    claims["jti"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    // Whole seconds, rounded to the nearest: 1500 ms becomes 2.
    claims["iat"] = static_cast<qint64>(std::llround(double(ServerClock::now().toMSecsSinceEpoch()) / 1000.0));
    // The token's hash ties the proof to this one access token.
    if (!accessToken.isEmpty())
        claims["ath"] = base64Url(crypto::sha256(accessToken.toLatin1())).toStdString();

    return QString::fromLatin1(segment(header) + '.' + segment(claims));
}

QString generateForTokenEndpoint(const DpopKeyManager& keyManager, const QUrl& tokenEndpoint)
{
    return generateForRequest(QString(), tokenEndpoint, QStringLiteral("POST"), keyManager);
}

QString generateForRequest(
    const QString& accessToken, const QUrl& url, const QString& method, const DpopKeyManager& keyManager)
{
    const QString input = signingInput(accessToken, url, method, keyManager.publicJwk());
    return input + QLatin1Char('.') + signRs256(input, keyManager.rsaPrivatePem());
}

} // namespace DpopTokenGenerator

QString signRs256(const QString& signingInput, const QByteArray& rsaPrivatePem)
{
    // Entries stay until the process ends, so a key is parsed at its first signature only.
    static std::map<QByteArray, crypto::RsaPrivateKey> parsedKeys;
    auto it = parsedKeys.find(rsaPrivatePem);
    if (it == parsedKeys.end())
        it = parsedKeys.emplace(rsaPrivatePem, crypto::RsaPrivateKey::fromPem(rsaPrivatePem)).first;
    return QString::fromLatin1(base64Url(it->second.signSha256(signingInput.toUtf8())));
}

} // namespace tessary::auth
