/*
 * Keeps the login's issuer, scopes and key pair, with the login facts beside them, as separate
 * entries in the "oidc" namespace of the secure store. Loading starts the four session reads at
 * once and picks the results by position, while saving and clearing go key by key. The facts are
 * optional: a failed read of them is logged and counts as none, but a failed read of the session
 * reaches the caller.
 */
#include "auth/session/solid_auth_session_store.h"

#include "auth/secure/secure_storage.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

namespace tessary::auth {
namespace {

// The reads go out together; each is awaited, also after an earlier one failed.
QCoro::Task<std::vector<std::optional<QString>>> readTogether(
    std::shared_ptr<platform::SecureStore> store, std::vector<QString> keys)
{
    // A QCoro task runs as soon as it is made, so this loop starts every read before the first one
    // is awaited.
    std::vector<QCoro::Task<std::optional<QString>>> reads;
    for (const QString& key : keys)
        reads.push_back(store->read(key));
    std::vector<std::optional<QString>> values;
    std::exception_ptr failure;
    for (QCoro::Task<std::optional<QString>>& read : reads) {
        try {
            values.push_back(co_await std::move(read));
        } catch (...) {
            // Only the first failure is kept, and it is thrown once all the reads have ended.
            if (!failure)
                failure = std::current_exception();
            values.emplace_back();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return values;
}

// Made outside the coroutine: g++ 12 mishandles braced initialisers inside them.
std::vector<QString> sessionKeys()
{
    // loadSession takes the values by index, so this order must match its own: issuer, private
    // key, public key, scopes.
    return {QString::fromLatin1(SolidAuthSessionStore::issuerKey),
        QString::fromLatin1(SolidAuthSessionStore::privateKey), QString::fromLatin1(SolidAuthSessionStore::publicKey),
        QString::fromLatin1(SolidAuthSessionStore::scopesKey)};
}

} // namespace

std::shared_ptr<platform::SecureStore> createSolidTokenStore()
{
    return secureStorage()->inNamespace(QStringLiteral("oidc"));
}

SolidAuthSessionStore::SolidAuthSessionStore(std::shared_ptr<platform::SecureStore> store)
        : _store(std::move(store)) { }

QCoro::Task<void> SolidAuthSessionStore::saveSession(
    QString issuer, QString rsaPrivatePem, QString rsaPublicPem, QStringList scopes)
{
    // The entries are written one after another, and a write that throws ends the save. In a store
    // that was empty before, a save that stops before the public key loads as no session.
    co_await _store->write(issuerKey, issuer);
    co_await _store->write(
        scopesKey, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(scopes)).toJson(QJsonDocument::Compact)));
    co_await _store->write(privateKey, rsaPrivatePem);
    co_await _store->write(publicKey, rsaPublicPem);
}

QCoro::Task<std::optional<SolidAuthSessionData>> SolidAuthSessionStore::loadSession()
{
    const std::vector<std::optional<QString>> values = co_await readTogether(_store, sessionKeys());
    const std::optional<QString>& issuer = values[0];
    const std::optional<QString>& privatePem = values[1];
    const std::optional<QString>& publicPem = values[2];
    const std::optional<QString>& scopes = values[3];
    if (!issuer || issuer->isEmpty() || !privatePem || privatePem->isEmpty() || !publicPem || publicPem->isEmpty())
        co_return std::nullopt;
    SolidAuthSessionData data{*issuer, {}, *privatePem, *publicPem};
    // Missing scopes do not void the session: the list stays empty, and initForIssuer then makes
    // it just "webid".
    if (scopes)
        for (const QJsonValue& scope : QJsonDocument::fromJson(scopes->toUtf8()).array())
            data.scopes << scope.toString();
    co_return data;
}

QCoro::Task<void> SolidAuthSessionStore::clearSession()
{
    // The facts go with the session, so that a later login does not start on those of an earlier
    // one.
    for (const char* key : {issuerKey, scopesKey, privateKey, publicKey, factsKey})
        co_await _store->remove(QString::fromLatin1(key));
}

QCoro::Task<std::optional<LoginFacts>> SolidAuthSessionStore::loadFacts()
{
    std::optional<QString> text;
    try {
        text = co_await _store->read(QString::fromLatin1(factsKey));
    } catch (const std::exception& e) {
        qWarning().noquote() << "SolidAuthSessionStore: the kept login facts cannot be read:" << e.what();
    }
    co_return text ? loginFactsFromJson(*text) : std::nullopt;
}

QCoro::Task<void> SolidAuthSessionStore::saveFacts(LoginFacts facts)
{
    // Unlike a failed read in loadFacts, a failed write is passed on to the caller.
    co_await _store->write(QString::fromLatin1(factsKey), loginFactsJson(facts));
}

} // namespace tessary::auth
