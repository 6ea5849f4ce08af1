/*
 * Gives a pod session its two links to the login: a signer that turns a URL and method into the
 * Authorization and DPoP headers, and a source for the WebID. Both are plain functions that ask
 * the auth layer at each call, so the setup itself stores no token and no user.
 */
#include "pod/session/login_pod_session.h"

#include "auth/session/auth_data_manager.h"
#include "auth/session/auth_session.h"
#include "auth/solid_auth_manager.h"

#include <utility>

namespace tessary::pod {
namespace {

QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> signWithLogin(QUrl url, QByteArray method)
{
    const auth::ResourceTokens tokens = co_await auth::getTokensForResource(url, QString::fromLatin1(method));
    QList<std::pair<QByteArray, QByteArray>> headers;
    headers.append({"Authorization", "DPoP " + tokens.accessToken.toUtf8()});
    headers.append({"DPoP", tokens.dPopToken.toUtf8()});
    co_return headers;
}

} // namespace

std::optional<QString> loginWebId()
{
    const std::shared_ptr<auth::SolidAuthManager> manager = auth::AuthDataManager::currentManager();
    if (!manager)
        return std::nullopt;
    // Set by the login or restore; else the client's current user (a login saved by another path).
    std::optional<auth::SolidAuthData> data = manager->authData();
    // Data with an empty WebID counts as missing, both here and after the fallback, so callers get
    // a non-empty WebID or nothing.
    if (!data || data->webId.isEmpty())
        data = manager->currentAuthData();
    if (!data || data->webId.isEmpty())
        return std::nullopt;
    return data->webId;
}

PodSessionSetup loginSessionSetup(QString appDirName)
{
    return PodSessionSetup{PodRequestSigner(signWithLogin), WebIdSource(loginWebId), std::move(appDirName)};
}

} // namespace tessary::pod
