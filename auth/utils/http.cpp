#include "auth/utils/http.h"

#include "auth/utils/tls_trust.h"
#include "platform/preferences_store.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

namespace tessary::auth {

Q_LOGGING_CATEGORY(requestLog, "tessary.requests", QtWarningMsg)

namespace {

// Discovery and profile documents, key sets, token answers: none comes near this.
constexpr qsizetype kMaxBodyBytes = 8 * 1024 * 1024;

// The coroutine may resume from inside the reply's own signal, so the reply is deleted later, from
// the event loop.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString loggedAddress(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

QDateTime parseHttpDate(const QByteArray& text)
{
    const QString value = QString::fromLatin1(text).trimmed();
    QDateTime parsed = QDateTime::fromString(value, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (parsed.isValid()) {
        // Relabels without shifting: 07:26:27 stays 07:26:27, where toUTC() on a UTC+10 machine
        // would give 21:26:27 of the day before.
        parsed.setTimeSpec(Qt::UTC); // the fields are UTC; only the label was local
        return parsed;
    }
    return QDateTime::fromString(value, Qt::RFC2822Date).toUTC();
}

std::chrono::milliseconds transferTimeout()
{
    const std::optional<qint64> seconds = platform::preferences()->getInt(QString::fromLatin1(kTransferTimeoutKey));
    // Zero must not get through: Qt takes it as no time-out at all.
    if (!seconds || *seconds <= 0)
        return kDefaultTransferTimeout;
    return std::chrono::seconds(*seconds);
}

std::chrono::milliseconds requestDeadline()
{
    const std::optional<qint64> seconds = platform::preferences()->getInt(QString::fromLatin1(kRequestDeadlineKey));
    if (!seconds || *seconds <= 0)
        return kDefaultRequestDeadline;
    return std::chrono::seconds(*seconds);
}

namespace {

// Never deleted by the end of the process: static destruction runs after the application object
// is gone, too late for a manager's thread. closeAuthNetworks() is the one way they go.
struct AuthNetworks {
    QPointer<QNetworkAccessManager> shared;
    QPointer<QNetworkAccessManager> clock;
};

AuthNetworks& authNetworks()
{
    static AuthNetworks* networks = new AuthNetworks();
    return *networks;
}

QNetworkAccessManager& made(QPointer<QNetworkAccessManager>& slot)
{
    if (!slot)
        slot = new QNetworkAccessManager();
    return *slot;
}

} // namespace

QNetworkAccessManager& authNetwork()
{
    return made(authNetworks().shared);
}

QNetworkAccessManager& clockNetwork()
{
    return made(authNetworks().clock);
}

void closeAuthNetworks()
{
    // Later, not now: a caller inside a reply's signal must not take the reply's manager away.
    for (QPointer<QNetworkAccessManager>* slot : {&authNetworks().shared, &authNetworks().clock}) {
        if (*slot)
            (*slot)->deleteLater();
        *slot = nullptr;
    }
}

void endAuthNetworks()
{
    // Every deferred delete is done (the pod clients' managers among them), then again while a
    // coroutine woken by an aborted reply sent again and made a new login client.
    for (int round = 0; round < 5; ++round) {
        closeAuthNetworks();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!authNetworks().shared && !authNetworks().clock)
            return;
    }
}

namespace {

constexpr int kMaxRedirects = 5;

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto port = [](const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

// Where a GET or HEAD answered with a redirect goes next, with what may follow it there; nothing
// when the answer stands (any other verb: a redirected token request is a failed one).
std::optional<QNetworkRequest> followed(
    const QByteArray& verb, const QNetworkRequest& sent, const HttpResponse& response)
{
    if (verb != "GET" && verb != "HEAD")
        return std::nullopt;
    if (response.status != 301 && response.status != 302 && response.status != 303 && response.status != 307
        && response.status != 308)
        return std::nullopt;
    const QUrl target
        = sent.url().resolved(QUrl::fromEncoded(response.header("location"))).adjusted(QUrl::RemoveFragment);
    const bool safer = target.scheme() == QLatin1String("https")
        || (target.scheme() == QLatin1String("http") && sent.url().scheme() == QLatin1String("http"));
    if (response.header("location").isEmpty() || !safer)
        return std::nullopt;
    QNetworkRequest next = sent;
    next.setUrl(target);
    if (!sameOrigin(target, sent.url()))
        for (const QByteArray& credential : {QByteArrayLiteral("Authorization"), QByteArrayLiteral("DPoP")})
            next.setRawHeader(credential, QByteArray());
    return next;
}

QCoro::Task<HttpResponse> sendOnce(
    QNetworkAccessManager& network, QByteArray verb, QNetworkRequest request, QByteArray body, QDeadlineTimer until)
{
    // Qt would carry every header to wherever the server points: redirects are followed above.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HEAD through head(): as a custom verb Qt waits for a body that never comes.
    QNetworkReply* sent = verb == "HEAD" ? network.head(request) : network.sendCustomRequest(request, verb, body);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(sent);
    qCInfo(requestLog).noquote() << "sent" << verb << loggedAddress(request.url());
    QList<QSslError> sslErrors;
    QObject::connect(
        sent, &QNetworkReply::sslErrors, sent, [&sslErrors](const QList<QSslError>& errors) { sslErrors += errors; });
    const auto received = std::make_shared<QByteArray>();
    const auto cut = std::make_shared<QString>();
    // Aborted from the event loop: abort() resumes this coroutine inside Qt's reply code.
    const auto cutShort = [sent, cut](QString why) {
        if (!cut->isEmpty())
            return;
        *cut = std::move(why);
        QMetaObject::invokeMethod(sent, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto drain = [sent, received, cut, cutShort, bodyless = verb == "HEAD"] {
        if (!cut->isEmpty())
            return;
        bool known = false;
        const qlonglong announced = sent->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if ((known && announced > kMaxBodyBytes && !bodyless)
            || received->size() + sent->bytesAvailable() > kMaxBodyBytes)
            return cutShort(QStringLiteral("the answer is larger than %1 bytes").arg(kMaxBodyBytes));
        received->append(sent->readAll());
    };
    QObject::connect(sent, &QNetworkReply::metaDataChanged, sent, drain);
    QObject::connect(sent, &QNetworkReply::readyRead, sent, drain);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, sent, [cutShort] {
        cutShort(QStringLiteral("no complete answer within %1 s")
                     .arg(std::chrono::duration_cast<std::chrono::seconds>(requestDeadline()).count()));
    });
    deadline.start(std::max<qint64>(until.remainingTime(), 0));
    co_await reply.get();
    deadline.stop();
    if (reply->isOpen())
        drain();
    HttpResponse response;
    if (!cut->isEmpty()) {
        response.networkError = *cut;
        co_return response;
    }
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCInfo(requestLog).noquote() << "answered" << response.status << verb << loggedAddress(request.url());
    response.headers = reply->rawHeaderPairs();
    response.body = std::move(*received);
    // Nothing else here aborts a request: a cancelled one ran out of its transfer time-out.
    if (response.status == 0 && !sslErrors.isEmpty())
        response.networkError = certificateFailure(request.url(), sslErrors);
    else if (response.status == 0)
        response.networkError = reply->error() == QNetworkReply::OperationCanceledError
            ? QStringLiteral("no answer within %1 s").arg(request.transferTimeout() / 1000)
            : reply->errorString();
    co_return response;
}

} // namespace

QCoro::Task<HttpResponse> sendRequest(
    QNetworkAccessManager& network, QByteArray verb, QNetworkRequest request, QByteArray body)
{
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(int(transferTimeout().count()));
    const QDeadlineTimer until(requestDeadline());
    for (int redirects = 0;; ++redirects) {
        HttpResponse response = co_await sendOnce(network, verb, request, body, until);
        const std::optional<QNetworkRequest> next = followed(verb, request, response);
        if (!next || redirects == kMaxRedirects)
            co_return response;
        request = *next;
    }
}

} // namespace tessary::auth
