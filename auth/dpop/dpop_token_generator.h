#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace tessary::auth {

class DpopKeyManager;

// DPoP proofs (RFC 9449): a fresh RS256-signed JWT for every request.
namespace DpopTokenGenerator {

// For the token endpoint: method POST, no access token.
QString generateForTokenEndpoint(const DpopKeyManager& keyManager, const QUrl& tokenEndpoint);
// For a resource request; an empty access token leaves out "ath".
QString generateForRequest(
    const QString& accessToken, const QUrl& url, const QString& method, const DpopKeyManager& keyManager);
// Base64url(header) "." Base64url(claims), unpadded.
QString signingInput(const QString& accessToken, const QUrl& url, const QString& method, const QJsonObject& publicJwk);

// Scheme, host, port when not the scheme's default, and path; no query or fragment.
QString htu(const QUrl& url);

} // namespace DpopTokenGenerator

// Unpadded Base64url RS256 signature; parsed private keys are cached by their PEM text.
QString signRs256(const QString& signingInput, const QByteArray& rsaPrivatePem);

} // namespace tessary::auth
