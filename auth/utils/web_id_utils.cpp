#include "auth/utils/web_id_utils.h"

#include "auth/models/solid_auth_exceptions.h"
#include "auth/utils/http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace tessary::auth::WebIdUtils {
namespace {

const QString oidcIssuerIri = QStringLiteral("http://www.w3.org/ns/solid/terms#oidcIssuer");

// Expects the full IRI as key and an array as its value. A Turtle body fails the JSON parse and
// gives empty text, which sends the caller on to the pattern.
QString fromJsonLd(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    QJsonArray items;
    // A lone object becomes a list of one, so both forms go through the same loop.
    if (document.isArray())
        items = document.array();
    else
        items.append(document.object());
    for (const QJsonValue& item : items) {
        const QJsonArray issuers = item.toObject().value(oidcIssuerIri).toArray();
        if (issuers.isEmpty())
            continue;
        const QJsonObject first = issuers.first().toObject();
        if (first.value("@id").isString())
            return first.value("@id").toString();
        if (first.value("@value").isString())
            return first.value("@value").toString();
    }
    return {};
}

// A server address (no path) whose root is not public, as on a single-user Node Solid Server where
// the root is the owner's pod: the server itself is the provider when it serves the discovery document.
QCoro::Task<bool> servesOwnDiscovery(const QUrl& url)
{
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        co_return false;
    if (url.hasQuery() || url.hasFragment())
        co_return false;
    QNetworkRequest request(url.resolved(QUrl(QStringLiteral("/.well-known/openid-configuration"))));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Connection", "close");
    // The shared client, for the same reason as getIssuer's.
    const HttpResponse response = co_await sendRequest(authNetwork(), "GET", request);
    co_return response.status == 200;
}

} // namespace

QString issuerFromProfile(const QByteArray& body)
{
    const QString fromJson = fromJsonLd(body);
    if (!fromJson.isEmpty())
        return fromJson;
    static const QRegularExpression turtle(
        QStringLiteral(R"(solid:oidcIssuer\s+<([^>]+)>)"), QRegularExpression::CaseInsensitiveOption);
    return turtle.match(QString::fromUtf8(body)).captured(1);
}

QCoro::Task<QString> getIssuer(QString webIdOrServer)
{
    const QUrl url(webIdOrServer);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/ld+json, text/turtle;q=0.9");
    // Closed after the answer. The shared client, not one of this frame: a reply that times out
    // resumes this from inside its abort, and a manager that ended with the frame would delete
    // the reply Qt is still working on.
    request.setRawHeader("Connection", "close");
    const HttpResponse response = co_await sendRequest(authNetwork(), "GET", request);
    if (response.status == 0)
        throw SolidAuthDiscoveryException(
            webIdOrServer, QStringLiteral("Failed to fetch WebID profile: %1").arg(response.networkError));
    if (response.status != 200 && co_await servesOwnDiscovery(url))
        co_return url.adjusted(QUrl::RemovePath | QUrl::RemoveUserInfo).toString();
    if (response.status != 200)
        throw SolidAuthDiscoveryException(
            webIdOrServer, QStringLiteral("Failed to fetch WebID profile: HTTP %1").arg(response.status));
    const QString issuer = issuerFromProfile(response.body);
    if (!issuer.isEmpty())
        co_return issuer;
    co_return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

} // namespace tessary::auth::WebIdUtils
