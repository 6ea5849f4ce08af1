/*
 * Signs the user in, restores a stored login and logs out again, keeping the state that hangs on a
 * login in step. A login or restore ends with the WebID's storage root remembered, since pod
 * addresses are built on it; it comes from the profile and discovery, or from facts kept with the
 * login. The login data and current manager live in AuthDataManager, and a manager prepared ahead
 * waits in a slot of this process. Failures are often held in an exception_ptr and dealt with
 * after the handler, because co_await is not allowed inside a catch block.
 */
#include "pod/session/login_session.h"

#include "auth/dpop/server_clock.h"
#include "auth/oidc/oidc_client.h"
#include "auth/oidc/oidc_errors.h"
#include "auth/secure/secure_storage.h"
#include "auth/session/auth_data_manager.h"
#include "auth/session/auth_session.h"
#include "auth/solid_auth_manager.h"
#include "auth/utils/http.h"
#include "pod/address/storage_root.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/http/storage_discovery.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"

#include <QDebug>
#include <QNetworkRequest>

#include <exception>
#include <memory>
#include <stdexcept>

namespace tessary::pod {
namespace {

// A manager prepared ahead of a login, with the three values it was prepared for. A login may take
// it over only when all three are equal to its own.
struct PrewarmSlot {
    std::shared_ptr<auth::SolidAuthManager> manager;
    QString server;
    QString clientId;
    QString redirect;
};

std::optional<PrewarmSlot>& prewarmSlot()
{
    // One slot for the whole process, empty until a prewarm fills it.
    static std::optional<PrewarmSlot> slot;
    return slot;
}

std::shared_ptr<auth::SolidAuthManager> newManager(const QString& clientId, const QString& redirect)
{
    auth::SolidOidcConfig config;
    config.oidcClientId = clientId;
    config.redirectUri = QUrl(redirect);
    config.postLogoutRedirectUri = QUrl(redirect);
    return std::make_shared<auth::SolidAuthManager>(config, std::make_shared<auth::SolidAuthSessionStore>());
}

// Rethrows the held exception because an exception_ptr gives no other way to its text. The pointer
// must not be null: rethrowing a null one is undefined behaviour.
QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The last step of a browser login and of a restore with profile. The profile comes first because
// the storage discovery is given its text; a failure in either request fails the whole call.
QCoro::Task<LoginResult> withProfile(auth::SolidAuthData data)
{
    const QString profile = co_await fetchProfile(data.webId);
    // Every pod address below depends on it: found once per login or restore.
    const QString storage = co_await discoverStorageRoot(data.webId, profile);
    rememberStorageRoot(data.webId, storage);
    co_return LoginResult{data, data.webId, profile};
}

QCoro::Task<LoginResult> authenticate(QString server, QString oidcClientId, QStringList redirectUris)
{
    const auto loggedIn = co_await auth::isUserLoggedIn();
    if (loggedIn) {
        const std::optional<auth::SolidAuthData> stored = co_await auth::AuthDataManager::loadAuthData();
        // A login that is reported but cannot be loaded falls through to the browser login below.
        if (stored)
            co_return co_await withProfile(*stored);
    }
    if (oidcClientId.isEmpty())
        throw std::runtime_error(
            "oidcClientId is required for Solid-OIDC authentication. Provide the URL of your app's "
            "client profile JSON-LD document.");
    // An empty list is caught here because pickRedirectUri would throw its own
    // std::invalid_argument for it, and the caller should get the message below.
    const QString redirect = redirectUris.isEmpty() ? QString() : pickRedirectUri(redirectUris);
    if (redirect.isEmpty())
        throw std::runtime_error("A redirect URI is required. Provide at least one URI via redirectUris.");
    std::shared_ptr<auth::SolidAuthManager> manager;
    // The prepared manager fits only the same server, client and redirect address. A prewarm for
    // the default server is therefore no use to a login at another one, which gets a new manager.
    if (const auto& slot = prewarmSlot();
        slot && slot->server == server && slot->clientId == oidcClientId && slot->redirect == redirect)
        manager = slot->manager;
    else
        manager = newManager(oidcClientId, redirect);
    // Emptied whether it matched or not, and before the login starts, so a prepared manager serves
    // one attempt at most. The local pointer keeps the chosen manager alive.
    prewarmSlot().reset();
    const auth::SolidAuthData data = co_await manager->authenticate(server);
    // Saved before the profile is fetched: if that request fails, the finished browser login has
    // already been handed to the store.
    co_await auth::AuthDataManager::saveAuthData(data, manager, oidcClientId, redirect);
    co_return co_await withProfile(data);
}

// Restores the stored login without handing out a profile text. With fromKeptFacts the load may
// rest on facts kept earlier; without it the load takes the ordinary way, as relearnLoginFacts
// needs. Outages are raised, other failures are logged and give none.
QCoro::Task<RestoredLogin> restoreCommandLogin(bool fromKeptFacts)
{
    std::exception_ptr failure;
    bool outage = false;
    try {
        std::optional<auth::SolidAuthData> data;
        if (fromKeptFacts)
            data = co_await auth::AuthDataManager::loadAuthDataFromKeptFacts();
        else
            data = co_await auth::AuthDataManager::loadAuthData();
        const std::shared_ptr<auth::SolidAuthManager> manager = auth::AuthDataManager::currentManager();
        if (!data || !manager)
            co_return RestoredLogin::none;
        // The WebID is compared so that facts kept for one login never supply the storage root of
        // another. On a match, neither the profile nor the storage discovery is requested.
        if (const std::optional<auth::LoginFacts>& kept = manager->keptFacts(); kept && kept->webId == data->webId) {
            rememberStorageRoot(data->webId, kept->storageRoot);
            co_return RestoredLogin::fromKeptFacts;
        }
        const QString profile = co_await fetchProfile(data->webId);
        const QString storage = co_await discoverStorageRoot(data->webId, profile);
        rememberStorageRoot(data->webId, storage);
        // Caught apart from the rest: the login is already usable here, so a failed save costs
        // only the same requests in the next command, and the result is still "learned".
        std::exception_ptr unkept;
        try {
            co_await manager->keepFacts(data->webId, storage);
        } catch (...) {
            unkept = std::current_exception();
        }
        if (unkept)
            qWarning().noquote() << "the login's facts could not be kept (learned again next time): "
                    + messageOf(unkept);
        co_return RestoredLogin::learned;
    } catch (const auth::ProviderUnreachableException&) {
        failure = std::current_exception();
        outage = true;
    } catch (...) {
        failure = std::current_exception();
    }
    qWarning().noquote() << "restoreKeptLogin failed: " + messageOf(failure);
    // An outage must not look like "none", which tells the caller that there is no login to
    // restore.
    if (outage)
        std::rethrow_exception(failure);
    co_return RestoredLogin::none;
}

} // namespace

QCoro::Task<RestoredLogin> restoreKeptLogin()
{
    // The store's once-per-process check runs beside the restore instead of before the first request.
    QCoro::Task<void> probing = auth::chooseSecureStorageOptions();
    // Held until the probe has finished. Letting the exception out at once would leave this
    // function while the probe may still be running.
    std::exception_ptr failure;
    RestoredLogin restored = RestoredLogin::none;
    try {
        restored = co_await restoreCommandLogin(true);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await std::move(probing);
    if (failure)
        std::rethrow_exception(failure);
    co_return restored;
}

QCoro::Task<bool> relearnLoginFacts()
{
    const std::shared_ptr<auth::SolidAuthManager> manager = auth::AuthDataManager::currentManager();
    if (!manager || !manager->keptFacts())
        co_return false; // learned in this process already: the refusal stands
    // Copied, because it is compared with what the restore below learns after the login in memory
    // has been reset.
    const auth::LoginFacts before = *manager->keptFacts();
    // Nothing that rests on the kept facts survives: keys and connections of the old storage included.
    co_await KeyManager::clear(true);
    closePodHttpClient();
    forgetStorageRoots();
    // Dropped before the restore, so that it starts from neither the login in memory nor the clock
    // offset measured earlier.
    auth::AuthDataManager::resetInMemoryState();
    auth::ServerClock::reset();
    const RestoredLogin restored = co_await restoreCommandLogin(false);
    const std::shared_ptr<auth::SolidAuthManager> again = auth::AuthDataManager::currentManager();
    if (restored == RestoredLogin::none || !again)
        co_return false;
    // Starts from the old facts and overwrites only the three that can be learned again, so any
    // other field compares equal. A new storage root alone makes the result true; if all three
    // come back the same, repeating the request would meet the same refusal and the result is
    // false.
    auth::LoginFacts after = before;
    after.discovery = again->oidcManager().discoveryDocument();
    after.clockOffset = auth::ServerClock::offset();
    after.storageRoot = rememberedStorageRoot(before.webId).value_or(QString());
    const bool changed = !auth::sameFacts(before, after);
    if (changed)
        qInfo().noquote() << "the login's kept facts were out of date; the command is tried again";
    co_return changed;
}

QString pickRedirectUri(const QStringList& redirectUris)
{
    if (redirectUris.isEmpty())
        throw std::invalid_argument("redirectUris must not be empty");
    if (redirectUris.size() == 1)
        return redirectUris.first();
    // Takes the first address that is neither http nor https: from an https, an http and a
    // custom-scheme address in that order, the third is chosen. A single address was returned
    // above whatever its scheme.
    for (const QString& uri : redirectUris)
        if (!uri.startsWith(QLatin1String("http://")) && !uri.startsWith(QLatin1String("https://")))
            return uri;
    return redirectUris.first();
}

QCoro::Task<QString> fetchProfile(QString webId)
{
    co_return QString::fromUtf8(co_await getResource(QString(webId).remove(QStringLiteral("#me"))));
}

QCoro::Task<std::optional<LoginResult>> solidAuthenticate(
    QString server, QString oidcClientId, QStringList redirectUris)
{
    // Takes the same path as the variant that keeps the words, and drops them: here a refused
    // login and any other failure look alike, as no result.
    LoginAttempt attempt = co_await solidAuthenticateAttempt(server, oidcClientId, redirectUris);
    co_return std::move(attempt.result);
}

QCoro::Task<LoginAttempt> solidAuthenticateAttempt(QString server, QString oidcClientId, QStringList redirectUris)
{
    co_await auth::chooseSecureStorageOptions();
    std::exception_ptr failure;
    LoginAttempt attempt;
    try {
        attempt.result = co_await authenticate(server, oidcClientId, redirectUris);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return attempt;
    // Every failure is logged, but only two kinds are put into words for the user below.
    qWarning().noquote() << "Solid Authenticate Failed: " + messageOf(failure);
    try {
        // Rethrown a second time to sort it by type. A refusal by the provider or a browser that
        // did not open passes on its message; anything else leaves the refusal empty, so the
        // caller can tell the two apart.
        std::rethrow_exception(failure);
    } catch (const auth::OidcProtocolException& e) {
        attempt.refusal = QString::fromStdString(e.what());
    } catch (const auth::BrowserNotOpenedException& e) {
        attempt.refusal = QString::fromStdString(e.what());
    } catch (...) {
    }
    co_return attempt;
}

QCoro::Task<void> prewarmSolidAuthenticate(QString oidcClientId, QStringList redirectUris)
{
    if (oidcClientId.isEmpty() || redirectUris.isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        const auto loggedIn = co_await auth::isUserLoggedIn();
        // With a login present, authenticate tries the stored one first, so there is nothing to
        // prepare.
        if (loggedIn)
            co_return;
        const QString redirect = pickRedirectUri(redirectUris);
        std::shared_ptr<auth::SolidAuthManager> manager = newManager(oidcClientId, redirect);
        const QString server = auth::SolidAuthManager::defaultServer();
        // Has its own handler so that a failed preparation does not skip filling the slot below.
        std::exception_ptr prewarmFailure;
        try {
            co_await manager->prewarm();
        } catch (...) {
            prewarmFailure = std::current_exception();
        }
        if (prewarmFailure)
            qWarning().noquote() << "prewarm() failed for " + server
                    + " — authenticate() will retry at login time: " + messageOf(prewarmFailure);
        // Filled even after a failed prewarm, and only once the attempt has ended, so a login that
        // starts meanwhile finds no half-prepared manager and makes its own.
        prewarmSlot() = PrewarmSlot{manager, server, oidcClientId, redirect};
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qWarning().noquote() << "prewarmSolidAuthenticate() failed: " + messageOf(failure);
}

QCoro::Task<std::optional<LoginResult>> tryRestoreSession()
{
    std::exception_ptr failure;
    bool outage = false;
    try {
        const std::optional<auth::SolidAuthData> data = co_await auth::AuthDataManager::loadAuthData();
        if (!data)
            co_return std::nullopt;
        // Awaited inside the try, so a failed profile request or storage discovery is handled
        // below like a failed load.
        co_return co_await withProfile(*data);
    } catch (const auth::ProviderUnreachableException&) {
        failure = std::current_exception();
        outage = true;
    } catch (...) {
        failure = std::current_exception();
    }
    qWarning().noquote() << "tryRestoreSession failed: " + messageOf(failure);
    if (outage)
        std::rethrow_exception(failure); // not "no login": the caller says the server cannot be reached
    co_return std::nullopt;
}

QCoro::Task<bool> logoutPod()
{
    std::exception_ptr failure;
    try {
        co_await KeyManager::clear();
        // The provider's end-session may fail, for instance while offline. That is only logged,
        // since the local login data must be removed in any case.
        std::exception_ptr logoutFailure;
        try {
            if (const auto manager = auth::AuthDataManager::currentManager())
                co_await manager->logout();
        } catch (...) {
            logoutFailure = std::current_exception();
        }
        if (logoutFailure)
            qWarning().noquote() << "logoutPod() OAuth2 logout warning (non-critical): " + messageOf(logoutFailure);
        const bool removed = co_await auth::AuthDataManager::removeAuthData();
        closePodHttpClient();
        forgetStorageRoots();
        co_return removed;
    } catch (...) {
        failure = std::current_exception();
    }
    qWarning().noquote() << "logoutPod() CRITICAL ERROR: " + messageOf(failure);
    // Second attempt after a failure at any step above. Removal and key clearing each have their
    // own handler, so that one failing does not skip the other; the result stays false even if
    // both succeed now.
    try {
        co_await auth::AuthDataManager::removeAuthData();
    } catch (...) {
    }
    try {
        co_await KeyManager::clear();
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<bool> silentLogout(bool keepSecurityKey)
{
    std::exception_ptr failure;
    try {
        co_await KeyManager::clear(keepSecurityKey);
        // Read before forgetUser and removeAuthData, which drop the login it belongs to. If it
        // cannot be had, the request to the provider is left out and the local part goes on.
        std::optional<QString> logoutUrl;
        try {
            logoutUrl = auth::AuthDataManager::getLogoutUrl();
        } catch (...) {
        }
        if (const auto manager = auth::AuthDataManager::currentManager())
            co_await manager->forgetUser();
        // The local data goes before the request is sent, so the result is settled by then and
        // does not depend on the provider's answer.
        const bool removed = co_await auth::AuthDataManager::removeAuthData();
        if (logoutUrl && !logoutUrl->isEmpty()) {
            const auth::HttpResponse response
                = co_await auth::sendRequest(auth::authNetwork(), "GET", QNetworkRequest(QUrl(*logoutUrl)));
            // A network error arrives as text in the response, so it is looked at here and logged
            // without changing the result.
            if (!response.networkError.isEmpty())
                qWarning().noquote() << "silentLogout() headless logout failed (non-critical): "
                        + response.networkError;
        }
        closePodHttpClient();
        forgetStorageRoots();
        co_return removed;
    } catch (...) {
        failure = std::current_exception();
    }
    qWarning().noquote() << "silentLogout() CRITICAL: " + messageOf(failure);
    try {
        co_await auth::AuthDataManager::removeAuthData();
    } catch (...) {
    }
    try {
        // The caller's choice about the security key holds on the failure path too.
        co_await KeyManager::clear(keepSecurityKey);
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<bool> deleteLogIn()
{
    // Removes the login data alone: this call makes no provider logout and leaves the keys, pod
    // client and remembered storage roots to the fuller logouts above.
    co_return co_await auth::AuthDataManager::removeAuthData();
}

} // namespace tessary::pod
