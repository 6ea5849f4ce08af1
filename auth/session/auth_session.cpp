/*
 * Answers login questions by asking AuthDataManager, which restores or refreshes the login on the
 * way; nothing is stored here. getTokensForResource loads the login first and then takes the
 * current manager, whose key manager goes into the proof made for that token. isUserLoggedIn goes
 * by the token's own expiry, which jwtExpiry reads without checking the signature.
 */
#include "auth/session/auth_session.h"

#include "auth/dpop/dpop_token_generator.h"
#include "auth/secure/secure_storage.h"
#include "auth/session/auth_data_manager.h"
#include "auth/solid_auth_manager.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace tessary::auth {

std::optional<QDateTime> jwtExpiry(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    // Bad Base64 or JSON raises nothing here: it ends as an empty object, which the check for
    // "exp" turns away. An "exp" written as a string is turned away too.
    const QJsonObject claims
        = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding)).object();
    if (!claims.value("exp").isDouble())
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(claims.value("exp").toDouble()), Qt::UTC);
}

QCoro::Task<bool> isUserLoggedIn()
{
    co_await chooseSecureStorageOptions();
    const std::optional<QString> webId = co_await AuthDataManager::getWebId();
    if (!webId || webId->isEmpty())
        co_return false;
    const std::optional<QString> token = co_await AuthDataManager::getAccessToken();
    if (!token || token->isEmpty())
        co_return false;
    const std::optional<QDateTime> expiry = jwtExpiry(*token);
    // A token whose expiry cannot be read counts as logged out, and so does one that expires at
    // this very moment.
    co_return expiry&&* expiry > QDateTime::currentDateTimeUtc();
}

QCoro::Task<std::optional<QString>> getWebId()
{
    co_return co_await AuthDataManager::getWebId();
}

QCoro::Task<ResourceTokens> getTokensForResource(QUrl url, QString method)
{
    const std::optional<SolidAuthData> data = co_await AuthDataManager::loadAuthData();
    if (!data)
        throw std::runtime_error("Authentication data not available. Please login first.");
    const std::shared_ptr<SolidAuthManager> manager = AuthDataManager::currentManager();
    if (!manager)
        throw std::runtime_error("Auth manager not available. Please login first.");
    co_return ResourceTokens{data->accessToken,
        DpopTokenGenerator::generateForRequest(data->accessToken, url, method, *manager->keyManager())};
}

} // namespace tessary::auth
