#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace tessary::auth {

struct ResourceTokens {
    QString accessToken;
    QString dPopToken;
};

// True when a WebID is known and a current access token (restored or refreshed as needed) has
// not expired by its own "exp". Throws when the secure store cannot be read.
QCoro::Task<bool> isUserLoggedIn();
QCoro::Task<std::optional<QString>> getWebId();
// The access token and a fresh DPoP proof for one request; throws std::runtime_error with
// "Authentication data not available. Please login first." or "Auth manager not available.
// Please login first." when nobody is logged in.
QCoro::Task<ResourceTokens> getTokensForResource(QUrl url, QString method);

// The "exp" claim of a JWT, or nothing when it has none or is not a JWT.
std::optional<QDateTime> jwtExpiry(const QString& token);

} // namespace tessary::auth
