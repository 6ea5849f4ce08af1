#include "auth/session/solid_auth_session_store.h"

#include "auth/secure/secure_storage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tessary::auth {

std::shared_ptr<platform::SecureStore> createSolidTokenStore()
{
    return secureStorage()->inNamespace(QStringLiteral("oidc"));
}

SolidAuthSessionStore::SolidAuthSessionStore(std::shared_ptr<platform::SecureStore> store)
        : _store(std::move(store)) { }

QCoro::Task<void> SolidAuthSessionStore::saveSession(
    QString issuer, QString rsaPrivatePem, QString rsaPublicPem, QStringList scopes)
{
    co_await _store->write(issuerKey, issuer);
    co_await _store->write(
        scopesKey, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(scopes)).toJson(QJsonDocument::Compact)));
    co_await _store->write(privateKey, rsaPrivatePem);
    co_await _store->write(publicKey, rsaPublicPem);
}

QCoro::Task<std::optional<SolidAuthSessionData>> SolidAuthSessionStore::loadSession()
{
    const auto issuer = co_await _store->read(issuerKey);
    const auto privatePem = co_await _store->read(privateKey);
    const auto publicPem = co_await _store->read(publicKey);
    if (!issuer || issuer->isEmpty() || !privatePem || privatePem->isEmpty() || !publicPem || publicPem->isEmpty())
        co_return std::nullopt;
    SolidAuthSessionData data{*issuer, {}, *privatePem, *publicPem};
    const std::optional<QString> scopes = co_await _store->read(scopesKey);
    if (scopes)
        for (const QJsonValue& scope : QJsonDocument::fromJson(scopes->toUtf8()).array())
            data.scopes << scope.toString();
    co_return data;
}

QCoro::Task<void> SolidAuthSessionStore::clearSession()
{
    for (const char* key : {issuerKey, scopesKey, privateKey, publicKey})
        co_await _store->remove(QString::fromLatin1(key));
}

} // namespace tessary::auth
