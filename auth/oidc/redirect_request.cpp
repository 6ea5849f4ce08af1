/*
 * Sorts the bytes a loopback connection has sent so far into a verdict, and decodes single values
 * from the resulting query. Parsing keeps no state between calls, so it needs the whole buffer
 * from its first byte each time.
 */
#include "auth/oidc/redirect_request.h"

#include <QList>
#include <QUrl>

namespace tessary::auth {

RedirectRequest parseRedirectRequest(const QByteArray& received, const QString& path)
{
    RedirectRequest request;
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        if (received.size() >= maxRedirectRequestHead)
            request.kind = RedirectRequest::Kind::TooLarge;
        return request;
    }
    // value() yields an empty array for a missing part, so a one-word request line is read without
    // an index out of range.
    const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    if (requestLine.value(0) != "GET" || target.path() != path) {
        request.kind = RedirectRequest::Kind::NotFound;
        return request;
    }
    request.kind = RedirectRequest::Kind::Redirect;
    request.query = QUrlQuery(target);
    return request;
}

QString formValue(const QUrlQuery& query, const QString& name)
{
    QByteArray raw = query.queryItemValue(name, QUrl::FullyEncoded).toLatin1();
    // Must come before the percent decoding: "a%2Bb+c" becomes "a+b c", while the other order
    // would turn the escaped plus into a space too.
    raw.replace('+', ' ');
    return QUrl::fromPercentEncoding(raw);
}

} // namespace tessary::auth
