#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <optional>

// How the loopback listener reads what a local process sends it: any program on the machine can
// connect, so this is outside input.
namespace tessary::auth {

// The most a request head may hold before the listener gives up on it.
constexpr qsizetype maxRedirectRequestHead = 16384;

struct RedirectRequest {
    enum class Kind { Incomplete, TooLarge, NotFound, Redirect };
    Kind kind = Kind::Incomplete;
    QUrlQuery query; // for Redirect
};

// Reads the request head received so far: Incomplete until its blank line arrives, TooLarge past
// maxRedirectRequestHead, NotFound for anything but a GET of `path`, else the redirect's query.
RedirectRequest parseRedirectRequest(const QByteArray& received, const QString& path);

// The value of a query item as a form sends it: "+" is a space, then percent escapes.
QString formValue(const QUrlQuery& query, const QString& name);

} // namespace tessary::auth
