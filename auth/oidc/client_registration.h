#pragma once

#include "platform/preferences_store.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tessary::auth {

// Whether the provider of `discovery` can take the app's client identifier document. A document
// describes a public client, which authenticates at the token endpoint with "none"; a provider
// with a registration endpoint that lists no "none" knows only the clients it registered (Node
// Solid Server answers such a client_id with 401 "Unknown client"). Without a registration
// endpoint the document is the only way in.
bool acceptsClientIdDocument(const QJsonObject& discovery);

// Preference: {issuer: {"client_id", "redirect_uri"}} of the registrations made so far.
inline constexpr const char* kClientRegistrationsKey = "oidcClientRegistrations";

// The client id this app holds at the provider of `discovery`: the one kept for its issuer and
// `redirectUri`, else a new registration as a native public client (loopback redirect,
// token_endpoint_auth_method "none"), which is then kept. Throws OidcException when the provider
// refuses to register us.
QCoro::Task<QString> registeredClientId(QJsonObject discovery, QUrl redirectUri,
    std::optional<QUrl> postLogoutRedirectUri, QStringList scopes,
    std::shared_ptr<platform::PreferencesStore> preferences);

} // namespace tessary::auth
