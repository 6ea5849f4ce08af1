#include "auth/oidc/oidc_documents.h"
#include "auth/oidc/oidc_errors.h"

#include <cstddef>
#include <cstdint>

// An ID token and the provider's key set (JWKS), both from the provider's answers: the input is
// the token, a newline, then the key set.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tessary::auth;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QString token = QString::fromLatin1(split < 0 ? input : input.left(split));
    const QJsonObject jwks = jsonObjectOf(split < 0 ? QByteArray() : input.mid(split + 1));
    unverifiedClaims(token);
    try {
        const DecodedJwt jwt = decodeJwt(token);
        if (const auto algorithm = idTokenAlgorithm(jwt.header.value(QLatin1String("alg")).toString()))
            if (const auto key = findSigningKey(jwks, *algorithm, jwt.header.value(QLatin1String("kid")).toString()))
                signatureVerifies(jwt, *algorithm, *key);
        checkIdTokenClaims(jwt.claims, QStringLiteral("http://localhost:3000/"),
            QStringLiteral("http://localhost:3001/client-id.jsonld"),
            QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    } catch (const OidcException&) {
    }
    return 0;
}
