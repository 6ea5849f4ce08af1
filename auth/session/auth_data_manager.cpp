/*
 * Keeps the process's current login and moves it between memory, the secure store and the
 * provider. With no manager in memory, loading restores the login from the stored record; with
 * one, it returns the current data or refreshes it. saveAuthData and removeAuthData change memory,
 * record and notifier together. The record holds only the WebID, client id and redirect URI, and
 * SolidAuthManager restores the session from there. All state sits in one static State without
 * locking.
 */
#include "auth/session/auth_data_manager.h"

#include "auth/oidc/oidc_client.h"
#include "auth/oidc/oidc_errors.h"
#include "auth/secure/secure_storage.h"
#include "auth/solid_auth_manager.h"
#include "platform/single_flight.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

namespace tessary::auth {
namespace {

struct State {
    std::shared_ptr<SolidAuthManager> manager;
    // Can be set while manager is still empty, since restore fills it before the session is back.
    std::optional<QString> webId;
    platform::SingleFlight<std::optional<SolidAuthData>> restoring;
    platform::SingleFlight<std::optional<SolidAuthData>> refreshing;
    // Replaceable through setClock; refresh takes the current time from here for both of its
    // expiry checks.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void AuthStateNotifier::setValue(bool value)
{
    // The signal goes out on every call, even when the value stays the same, and after the field
    // is updated so that listeners read the new one.
    _value = value;
    emit changed(value);
}

AuthStateNotifier& AuthDataManager::authStateNotifier()
{
    static AuthStateNotifier notifier;
    return notifier;
}

std::shared_ptr<SolidAuthManager> AuthDataManager::currentManager()
{
    return state().manager;
}

void AuthDataManager::setClock(std::function<QDateTime()> clock)
{
    state().clock = std::move(clock);
}

void AuthDataManager::resetInMemoryState()
{
    // The stored record stays and the notifier is not told, so the next load restores the login
    // from the store.
    state().manager.reset();
    state().webId.reset();
}

QCoro::Task<std::optional<SolidAuthData>> AuthDataManager::loadAuthData()
{
    // The manager decides the path: restore sets it on success, so later calls go to refresh.
    // After a failed restore it is still empty and the next call tries again.
    if (!state().manager)
        co_return co_await state().restoring.run([]() { return restore(); });
    co_return co_await state().refreshing.run(&AuthDataManager::refresh);
}

QCoro::Task<std::optional<SolidAuthData>> AuthDataManager::loadAuthDataFromKeptFacts()
{
    if (state().manager)
        co_return co_await state().refreshing.run(&AuthDataManager::refresh);
    co_return co_await state().restoring.run([]() { return restore(true); });
}

QCoro::Task<std::optional<SolidAuthData>> AuthDataManager::restore(bool fromKeptFacts)
{
    // A failing read reaches the caller: the login screen tells the user the keyring is locked.
    const std::optional<QString> record = co_await secureStorage()->read(storageKey);
    if (!record)
        co_return std::nullopt;
    try {
        const QJsonObject json = QJsonDocument::fromJson(record->toUtf8()).object();
        const QString clientId = json.value("oidc_client_id").toString();
        const QString redirect = json.value("redirect_uri").toString();
        // Kept even if the steps below fail, so getWebId can still answer while the provider is
        // unreachable.
        state().webId = json.value("web_id").toString();
        if (clientId.isEmpty() || redirect.isEmpty())
            co_return std::nullopt;
        SolidOidcConfig config;
        config.oidcClientId = clientId;
        config.redirectUri = QUrl(redirect);
        auto manager = std::make_shared<SolidAuthManager>(config, std::make_shared<SolidAuthSessionStore>());
        std::optional<SolidAuthData> data = co_await manager->tryRestoreSession(fromKeptFacts);
        if (!data)
            co_return std::nullopt;
        // Published only once the session is restored, and before the notifier fires, so that
        // listeners find a manager that is ready.
        state().manager = manager;
        state().webId = data->webId;
        authStateNotifier().setValue(true);
        co_return data;
    } catch (const ProviderUnreachableException&) {
        // This handler has to stand before the general one, which would also match the type and
        // turn an outage into "not logged in".
        throw; // the login is kept; the caller says the server cannot be reached
    } catch (const std::exception& e) {
        qWarning().noquote() << "AuthDataManager: restoring the login failed:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<SolidAuthData>> AuthDataManager::refresh()
{
    // The local copy keeps the manager alive across the await, even if removeAuthData or
    // resetInMemoryState clears the shared one meanwhile. One must be set on entry, which both
    // loading functions check.
    const std::shared_ptr<SolidAuthManager> manager = state().manager;
    std::optional<SolidAuthData> data;
    std::exception_ptr outage;
    try {
        data = manager->currentAuthData();
        // With expiry at 12:00:00 the data is returned as it is up to 11:58:00; from 11:58:01 a
        // refresh is tried first.
        if (data && state().clock().addSecs(120) <= data->expiresAt)
            co_return data;
        std::optional<SolidAuthData> refreshed = co_await manager->refreshToken();
        co_return refreshed ? refreshed : data;
    } catch (const ProviderUnreachableException& e) {
        qWarning().noquote() << "AuthDataManager: refreshing the login failed:" << e.what();
        // Stored and not thrown at once, because the remaining lifetime decides below whether the
        // caller needs to hear of it. It is the only way past the try block, so the pointer is set
        // there.
        outage = std::current_exception();
    } catch (const std::exception& e) {
        qWarning().noquote() << "AuthDataManager: refreshing the login failed:" << e.what();
        // The manager stays in place, so the next load tries another refresh and does not go back
        // to restore.
        co_return std::nullopt;
    }
    // The token may still have some time left; once it has run out, the outage is the answer.
    if (data && state().clock() < data->expiresAt)
        co_return data;
    std::rethrow_exception(outage);
}

QCoro::Task<void> AuthDataManager::saveAuthData(
    SolidAuthData data, std::shared_ptr<SolidAuthManager> manager, QString clientId, QString redirectUri)
{
    state().manager = manager;
    state().webId = data.webId;
    nlohmann::ordered_json record; // members in this order
    record["web_id"] = data.webId.toStdString();
    record["oidc_client_id"] = clientId.toStdString();
    record["redirect_uri"] = redirectUri.toStdString();
    const QString text = QString::fromStdString(record.dump());
    // A failing write throws from here, so the notifier does not announce the login, though
    // manager and WebID are already set in memory.
    co_await writeToSecureStorage(storageKey, text);
    authStateNotifier().setValue(true);
}

QCoro::Task<bool> AuthDataManager::removeAuthData()
{
    // Memory is cleared before the store is touched, so this process is logged out even if the
    // keyring fails. On false the record may still exist, and a later load could restore from it.
    state().manager.reset();
    state().webId.reset();
    try {
        const bool stored = co_await secureStorage()->contains(storageKey);
        if (stored)
            co_await deleteFromSecureStorage(storageKey);
    } catch (const std::exception& e) {
        qWarning().noquote() << "AuthDataManager: removing the login failed:" << e.what();
        authStateNotifier().setValue(false);
        co_return false;
    }
    authStateNotifier().setValue(false);
    co_return true;
}

QCoro::Task<std::optional<QString>> AuthDataManager::getAccessToken()
{
    // May restore or refresh on the way, so an unreadable store or an outage with an expired token
    // throws; an empty result means there is no usable login.
    const std::optional<SolidAuthData> data = co_await loadAuthData();
    if (!data)
        co_return std::nullopt;
    co_return std::optional<QString>(data->accessToken);
}

QCoro::Task<std::optional<QString>> AuthDataManager::getWebId()
{
    // Answers from memory first. A value read from the store below is returned without being kept,
    // so the next call reads the store again.
    if (state().webId)
        co_return std::optional<QString>(*state().webId);
    // A store that cannot be read raises (a locked keyring); a record that cannot be decoded is no WebID.
    const std::optional<QString> record = co_await secureStorage()->read(storageKey);
    if (!record)
        co_return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(record->toUtf8()).object();
    if (!json.value("web_id").isString())
        co_return std::nullopt;
    co_return std::optional<QString>(json.value("web_id").toString());
}

std::optional<QString> AuthDataManager::getLogoutUrl()
{
    // Needs the live manager, so the URL has to be fetched before removeAuthData drops it.
    if (!state().manager)
        return std::nullopt;
    try {
        const QString url = state().manager->oidcManager().discoveryDocument().value("end_session_endpoint").toString();
        // The end-session endpoint is optional in discovery, and parseDiscovery does not require
        // it, so an empty value means the provider offers no logout page.
        return url.isEmpty() ? std::nullopt : std::optional<QString>(url);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

} // namespace tessary::auth
