#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace tessary::auth {

// One login configuration.
struct SolidOidcConfig {
    static QStringList defaultScopes() { return {"openid", "profile", "offline_access", "webid"}; }
    // Where the loopback listener receives the browser's redirect (the only one on Linux).
    static QUrl loopbackRedirectUri() { return QUrl(QStringLiteral("http://127.0.0.1:4400/redirect.html")); }
    // Where the project publishes the app's client identifier document (host/client-id.jsonld).
    static constexpr const char* projectClientId = "https://tessary.github.io/client-id.jsonld";
    // The app's client identifier: TESSARY_OIDC_CLIENT_ID when set, else the "oidcClientId"
    // setting, else the project's own document.
    static QString configuredClientId();

    QString oidcClientId; // the address of the app's client identifier document
    QUrl redirectUri;
    std::optional<QUrl> postLogoutRedirectUri; // absent when rebuilt from storage
    QStringList scopes = defaultScopes();
    QStringList prompt; // extra prompt values; none by default
    // How long the interactive login waits for the browser to come back.
    std::chrono::milliseconds loginTimeout{std::chrono::seconds(300)};
};

} // namespace tessary::auth
