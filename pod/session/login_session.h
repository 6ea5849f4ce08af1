#pragma once

#include "auth/models/solid_auth_data.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessary::pod {

// A login as the screens receive it: the login data, the WebID and the profile document's text.
struct LoginResult {
    auth::SolidAuthData data;
    QString webId;
    QString profile;
};

// A login's end: its result, or for a login the browser or the provider refused, their words
// ("The login was cancelled in the browser.").
struct LoginAttempt {
    std::optional<LoginResult> result;
    QString refusal;
};

// Signs in through the browser (or hands back the stored login); never raises: failures are
// logged and give nothing.
QCoro::Task<std::optional<LoginResult>> solidAuthenticate(
    QString server, QString oidcClientId, QStringList redirectUris);
// The same, keeping the words of a refusal.
QCoro::Task<LoginAttempt> solidAuthenticateAttempt(QString server, QString oidcClientId, QStringList redirectUris);
// Does the slow preparations of a login to the default server ahead of time; never raises.
QCoro::Task<void> prewarmSolidAuthenticate(QString oidcClientId, QStringList redirectUris);
// A custom-scheme address when there is one, else the first; throws std::invalid_argument for none.
QString pickRedirectUri(const QStringList& redirectUris);
// The stored login with its profile, or nothing when none can be restored. Raises
// auth::ProviderUnreachableException when the server cannot be reached: the login is kept.
QCoro::Task<std::optional<LoginResult>> tryRestoreSession();

// How a terminal command's login came back.
enum class RestoredLogin {
    none, // no login to restore
    fromKeptFacts, // on the facts kept with the login: no clock, discovery or profile request
    learned, // the long way, and what it learned is kept with the login for the next command
};
// The stored login for a command that needs no profile text: its storage root comes from the facts
// kept with the login while they are fresh. Raises auth::ProviderUnreachableException like
// tryRestoreSession; other failures are logged and give none.
QCoro::Task<RestoredLogin> restoreKeptLogin();
// After a request of a login restored from kept facts was refused (a moved storage, a rotated
// provider, a clock gone off): the login is restored again the long way and its facts kept anew.
// True when they differ from the kept ones, so that the request is worth making again.
QCoro::Task<bool> relearnLoginFacts();

// Provider end-session, then every cache and the pod client dropped; false when the local login
// data could not be removed.
QCoro::Task<bool> logoutPod();
// Local forgetting plus a credential-free request to the end-session address.
QCoro::Task<bool> silentLogout(bool keepSecurityKey = false);
QCoro::Task<bool> deleteLogIn();

// The WebID's profile document ("#me" removed), fetched through the pod client.
QCoro::Task<QString> fetchProfile(QString webId);

} // namespace tessary::pod
