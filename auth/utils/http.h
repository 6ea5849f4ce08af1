#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QString>

#include <chrono>

class QNetworkAccessManager;

namespace tessary::auth {

// A line for each request as it is sent ("sent GET URL") and as its answer ends ("answered 200 GET
// URL"), pod and provider alike; off unless turned on (QT_LOGGING_RULES="tessary.requests.info=true").
// Addresses only, without their query: no header or body.
Q_DECLARE_LOGGING_CATEGORY(requestLog)

struct HttpResponse {
    int status = 0; // 0 when no HTTP answer arrived
    QString networkError; // empty when the transfer itself worked (whatever the status)
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
};

// An HTTP date ("Mon, 21 Dec 2026 07:26:27 GMT", or RFC 2822 with a numeric zone) in UTC;
// invalid when unreadable.
QDateTime parseHttpDate(const QByteArray& text);

// Preference: seconds without any byte exchanged after which a request to the pod server is given
// up, pod and login provider alike (on a Solid server they are one): a command against a hanging
// server then ends within it.
inline constexpr const char* kTransferTimeoutKey = "podTransferTimeoutSeconds";
inline constexpr std::chrono::seconds kDefaultTransferTimeout{30};
// The preference kTransferTimeoutKey, else kDefaultTransferTimeout.
std::chrono::milliseconds transferTimeout();
// Preference: seconds after which a request is given up even while bytes still trickle in (the
// transfer time-out only catches silence).
inline constexpr const char* kRequestDeadlineKey = "podRequestDeadlineSeconds";
inline constexpr std::chrono::seconds kDefaultRequestDeadline{300};
// The preference kRequestDeadlineKey, else kDefaultRequestDeadline.
std::chrono::milliseconds requestDeadline();

// The process-wide client for identity-provider traffic (discovery, tokens, profiles).
QNetworkAccessManager& authNetwork();
// A client of its own for the server clock: its HEAD never rides on a kept-alive connection, so
// reuse does not skew the timing.
QNetworkAccessManager& clockNetwork();
// Closes both clients: their managers go at the next deferred delete, and each takes its worker
// thread with it. A program calls it before its application object ends (and has the deferred
// deletes done): a request thread still delivering events while the application is torn down
// crashes the exit. A later request makes a new client.
void closeAuthNetworks();
// At a program's end, before its application object goes: closes both clients and has them
// deleted, again while the requests their end set going made new ones.
void endAuthNetworks();

// The form of an address in requestLog.
QString loggedAddress(const QUrl& url);

// One request, awaited on the event loop; never throws for HTTP or network failures. Without a
// transfer time-out of its own it gets transferTimeout().
QCoro::Task<HttpResponse> sendRequest(
    QNetworkAccessManager& network, QByteArray verb, QNetworkRequest request, QByteArray body = {});

} // namespace tessary::auth
