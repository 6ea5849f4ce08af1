/*
 * Obtains the app's client id from an OpenID provider described by its discovery document.
 * acceptsClientIdDocument tells whether registration can be skipped; registeredClientId looks for
 * a registration kept in the preferences and otherwise posts the client metadata and keeps the
 * answer. A refused registration throws, but one that cannot be stored is still used.
 */
#include "auth/oidc/client_registration.h"

#include "auth/oidc/oidc_errors.h"
#include "auth/utils/http.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace tessary::auth {
namespace {

// Missing or unreadable text ends as an empty object, which simply leads to a new registration.
QJsonObject storedRegistrations(const platform::PreferencesStore& preferences)
{
    const QString text = preferences.getString(QString::fromLatin1(kClientRegistrationsKey)).value_or(QString());
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

bool acceptsClientIdDocument(const QJsonObject& discovery)
{
    if (discovery.value(QLatin1String("registration_endpoint")).toString().isEmpty())
        return true;
    // A missing list reads as an empty array, so a provider with a registration endpoint that
    // names no methods gives false.
    return discovery.value(QLatin1String("token_endpoint_auth_methods_supported"))
        .toArray()
        .contains(QJsonValue(QStringLiteral("none")));
}

// Parameters are taken by value because the coroutine still needs them after its co_await, when
// the caller's originals may be gone.
QCoro::Task<QString> registeredClientId(QJsonObject discovery, QUrl redirectUri,
    std::optional<QUrl> postLogoutRedirectUri, QStringList scopes,
    std::shared_ptr<platform::PreferencesStore> preferences)
{
    const QString issuer = discovery.value(QLatin1String("issuer")).toString();
    QJsonObject registrations = storedRegistrations(*preferences);
    const QJsonObject kept = registrations.value(issuer).toObject();
    // The redirect address has to match too: after a change of port, say, the app registers again,
    // and the new entry replaces the old one for that issuer.
    if (!kept.value(QLatin1String("client_id")).toString().isEmpty()
        && kept.value(QLatin1String("redirect_uri")).toString() == redirectUri.toString())
        co_return kept.value(QLatin1String("client_id")).toString();

    QJsonObject metadata;
    metadata.insert(QStringLiteral("client_name"), QStringLiteral("Tessary"));
    metadata.insert(QStringLiteral("application_type"), QStringLiteral("native"));
    metadata.insert(QStringLiteral("redirect_uris"), QJsonArray{redirectUri.toString()});
    if (postLogoutRedirectUri)
        metadata.insert(QStringLiteral("post_logout_redirect_uris"), QJsonArray{postLogoutRedirectUri->toString()});
    metadata.insert(QStringLiteral("token_endpoint_auth_method"), QStringLiteral("none"));
    metadata.insert(QStringLiteral("grant_types"),
        QJsonArray{QStringLiteral("authorization_code"), QStringLiteral("refresh_token")});
    metadata.insert(QStringLiteral("response_types"), QJsonArray{QStringLiteral("code")});
    metadata.insert(QStringLiteral("scope"), scopes.join(QLatin1Char(' ')));

    // Expects a provider with a registration endpoint, which is given wherever
    // acceptsClientIdDocument returned false.
    const QUrl endpoint(discovery.value(QLatin1String("registration_endpoint")).toString());
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Accept", "application/json");
    const HttpResponse response
        = co_await sendRequest(authNetwork(), "POST", request, QJsonDocument(metadata).toJson(QJsonDocument::Compact));
    // A body that is not a JSON object gives an empty client id, and so counts as a failure even
    // with status 200.
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    const QString clientId = answer.value(QLatin1String("client_id")).toString();
    if (response.status < 200 || response.status >= 300 || clientId.isEmpty()) {
        // Status 0 means that no HTTP answer came, so the network error is told. Otherwise the
        // provider's own error is preferred: status 400 with "invalid_redirect_uri" and no
        // description gives "HTTP 400: invalid_redirect_uri", the trailing blank trimmed.
        const QString why = response.status == 0 ? response.networkError
            : answer.contains(QLatin1String("error"))
            ? QStringLiteral("HTTP %1: %2 %3")
                  .arg(response.status)
                  .arg(answer.value(QLatin1String("error")).toString(),
                      answer.value(QLatin1String("error_description")).toString())
                  .trimmed()
            : QStringLiteral("HTTP %1").arg(response.status);
        throw OidcException(QStringLiteral("Registering the app with %1 failed: %2").arg(endpoint.toString(), why));
    }
    QJsonObject registration;
    registration.insert(QStringLiteral("client_id"), clientId);
    registration.insert(QStringLiteral("redirect_uri"), redirectUri.toString());
    // Replaces this issuer's entry only; those of other issuers are written back unchanged.
    registrations.insert(issuer, registration);
    if (!preferences->setString(QString::fromLatin1(kClientRegistrationsKey),
            QString::fromUtf8(QJsonDocument(registrations).toJson(QJsonDocument::Compact))))
        qWarning().noquote() << "OidcClient: the client registration at" << issuer
                             << "could not be kept; the next login registers again";
    qInfo().noquote() << "OidcClient: registered with" << issuer;
    co_return clientId;
}

} // namespace tessary::auth
