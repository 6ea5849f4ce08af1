/*
 * Splits a WebID into server and user name and builds display texts and addresses from the parts.
 * tryParse() does the strict work; the two static text helpers try it first and fall back to plain
 * string cutting, so they return something for text that is no valid address.
 */
#include "ui_kit/login_services/web_id_parts.h"

#include <QUrl>

namespace tessary::ui {

std::optional<WebIdParts> WebIdParts::tryParse(const QString& webId)
{
    if (webId.trimmed().isEmpty())
        return std::nullopt;
    const QUrl url(webId.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    WebIdParts parts;
    // Kept as given, untrimmed; profileCardUrl() returns it when there is no user name.
    parts.source = webId;
    if (!url.scheme().isEmpty())
        parts.scheme = url.scheme();
    parts.host = url.host();
    // 0 stands for an address that names no port.
    parts.port = url.port(0);
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A pod at the server's root keeps the card in its profile folder: that name is no user's.
    if (segments.size() >= 2 && segments.first() != QLatin1String("profile"))
        parts.userName = segments.first();
    return parts;
}

QString WebIdParts::hostWithUsername() const
{
    return userName.isEmpty() ? host : host + QLatin1Char('/') + userName;
}

QString WebIdParts::serverUri() const
{
    if (port == 0 || port == 80 || port == 443)
        return scheme + QStringLiteral("://") + host;
    return scheme + QStringLiteral("://") + host + QLatin1Char(':') + QString::number(port);
}

QString WebIdParts::profileCardUrl() const
{
    if (userName.isEmpty())
        return source;
    // The port stays: a card on another port is another document.
    return serverUri() + QLatin1Char('/') + userName + QStringLiteral("/profile/card#");
}

QString WebIdParts::formatForDisplay(const QString& webId)
{
    if (const auto parts = tryParse(webId))
        return parts->hostWithUsername();
    QString text = webId;
    for (const char* prefix : {"https://", "http://"})
        if (text.startsWith(QLatin1String(prefix)))
            text = text.mid(int(qstrlen(prefix)));
    // The suffix is 16 characters long, the number chopped off.
    if (text.endsWith(QLatin1String("/profile/card#me")))
        text.chop(16);
    return text;
}

QString WebIdParts::serverOf(const QString& webId)
{
    if (const auto parts = tryParse(webId))
        return parts->serverUri();
    const QStringList pieces = webId.split(QLatin1Char('/'));
    if (pieces.size() < 3)
        return webId;
    return pieces[0] + QStringLiteral("//") + pieces[2];
}

} // namespace tessary::ui
