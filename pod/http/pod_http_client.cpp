#include "pod/http/pod_http_client.h"

#include "auth/utils/http.h"
#include "auth/utils/tls_trust.h"
#include "pod/core/pod_exceptions.h"
#include "pod/core/pod_session.h"
#include "pod/http/start_reads.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace tessary::pod {
namespace {

constexpr int kMaxRedirects = 5;

bool isResent(const QByteArray& method)
{
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE";
}

struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

// Shared by the client and every request it sends, so that a request still waiting when the
// client is closed and deleted (logout) has its manager and its reply to come back to.
struct PodHttpClient::Connections {
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> network{new QNetworkAccessManager()};
    QList<QPointer<QNetworkReply>> inFlight;
    QSet<const QNetworkReply*> abortedByClose;
    bool closed = false;
};

namespace {

QString originOf(const QUrl& url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString() + QLatin1Char('/');
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto port = [](const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

qint64 secondsOf(std::chrono::milliseconds duration)
{
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

// Why a reply was ended from here rather than by the server or the transfer time-out.
enum class Cut { none, tooLarge, deadline };

QCoro::Task<PodResponse> sendOnce(
    std::shared_ptr<PodHttpClient::Connections> connections, const PodRequest& request, QDeadlineTimer until)
{
    QNetworkRequest outgoing(request.url);
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    // Qt would carry the credentials to wherever the server points: send() follows by itself.
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    outgoing.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const std::chrono::milliseconds timeout = PodHttpClient::transferTimeout();
    outgoing.setTransferTimeout(int(timeout.count()));
    QNetworkAccessManager* network = connections->network.get();
    // HEAD must go through head(): sent as a custom verb, Qt waits for a body that never comes (the
    // server sends no length for containers) until the server closes the connection.
    QNetworkReply* sent = request.method == "HEAD" ? network->head(outgoing)
                                                   : network->sendCustomRequest(outgoing, request.method, request.body);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(sent);
    connections->inFlight.append(sent);
    qCInfo(auth::requestLog).noquote() << "sent" << request.method << auth::loggedAddress(request.url);
    const auto cut = std::make_shared<Cut>(Cut::none);
    // Ended from the event loop, not from inside a signal of the reply: abort() resumes this
    // coroutine at once, and whatever follows would run inside Qt's reply code.
    const auto cutShort = [sent, cut](Cut why) {
        if (*cut != Cut::none)
            return;
        *cut = why;
        QMetaObject::invokeMethod(sent, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    QObject::connect(&deadlineTimer, &QTimer::timeout, sent, [cutShort] { cutShort(Cut::deadline); });
    deadlineTimer.start(std::max<qint64>(until.remainingTime(), 0));
    // The body is taken as it arrives, while this loop would only wait: copying megabytes out of
    // the reply at the end would hold the caller up.
    const auto body = std::make_shared<QByteArray>();
    if (request.watchBody)
        request.watchBody({}, -1);
    const qsizetype bound = request.maxBodyBytes;
    // A HEAD answer announces the length of a body it does not carry.
    const bool bodyless = request.method == "HEAD";
    const auto drain = [sent, body, cut, cutShort, bound, bodyless, watch = request.watchBody]() {
        if (*cut != Cut::none)
            return;
        bool known = false;
        const qlonglong announced = sent->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > bound && !bodyless)
            return cutShort(Cut::tooLarge);
        const qint64 available = sent->bytesAvailable();
        if (available <= 0)
            return;
        if (body->size() + available > bound)
            return cutShort(Cut::tooLarge);
        const qsizetype expected = known && announced >= 0 ? qsizetype(announced) : -1;
        if (body->isEmpty() && expected > 0)
            body->reserve(expected);
        const qsizetype had = body->size();
        body->resize(had + qsizetype(available));
        const qint64 got = sent->read(body->data() + had, available);
        body->resize(had + qsizetype(std::max<qint64>(got, 0)));
        if (watch && body->size() > had)
            watch(QByteArrayView(*body), expected);
    };
    QObject::connect(sent, &QNetworkReply::metaDataChanged, sent, drain);
    QObject::connect(sent, &QNetworkReply::readyRead, sent, drain);
    const auto sslErrors = std::make_shared<QList<QSslError>>();
    QObject::connect(
        sent, &QNetworkReply::sslErrors, sent, [sslErrors](const QList<QSslError>& errors) { *sslErrors += errors; });
    co_await reply.get();
    deadlineTimer.stop();
    drain();
    connections->inFlight.removeAll(sent);
    const QString what = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.url.toString();
    if (*cut == Cut::tooLarge)
        throw PodAnswerTooLargeError(
            QStringLiteral("The pod server's answer to %1 is larger than the %2 bytes taken for it")
                .arg(what)
                .arg(bound)
                .toStdString());
    if (*cut == Cut::deadline)
        throw PodTimeoutError(QStringLiteral("Cannot reach the pod server at %1: %2 took longer than %3 s")
                                  .arg(originOf(request.url), what)
                                  .arg(secondsOf(PodHttpClient::requestDeadline()))
                                  .toStdString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    qCInfo(auth::requestLog).noquote() << "answered" << status.toInt() << request.method
                                       << auth::loggedAddress(request.url);
    // A status with a connection-level error is an answer cut short (the server closed or stalled
    // mid-body): what arrived is not the resource, and is not handed on as if it were.
    const bool connectionFailed
        = reply->error() != QNetworkReply::NoError && reply->error() <= QNetworkReply::UnknownNetworkError;
    if (!status.isValid() || connectionFailed) {
        if (connections->abortedByClose.contains(sent))
            throw PodConnectionError(reply->errorString().toStdString() + " (the pod client was closed)");
        if (reply->error() == QNetworkReply::OperationCanceledError)
            throw PodTimeoutError(QStringLiteral("Cannot reach the pod server at %1: no answer to %2 within %3 s")
                                      .arg(originOf(request.url), what)
                                      .arg(secondsOf(timeout))
                                      .toStdString());
        if (status.isValid())
            throw PodConnectionError(reply->errorString().toStdString()
                + QStringLiteral(" (%1 of the answer's bytes arrived)").arg(body->size()).toStdString());
        if (!sslErrors->isEmpty())
            throw PodConnectionError(auth::certificateFailure(request.url, *sslErrors).toStdString());
        // In words, with the server's address: with the login's facts kept, a pod request can be the
        // command's first contact with the server, and its error the one the user reads.
        throw PodConnectionError(QStringLiteral("Cannot reach the pod server at %1: %2")
                                     .arg(originOf(request.url), reply->errorString())
                                     .toStdString());
    }
    PodResponse response;
    response.status = status.toInt();
    response.body = std::move(*body);
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.append({name, value});
    co_return response;
}

// One request to one address, sent once more after a connection-level failure when its method allows.
QCoro::Task<PodResponse> sendResending(
    std::shared_ptr<PodHttpClient::Connections> connections, PodRequest request, QDeadlineTimer until)
{
    if (!request.resend || !isResent(request.method))
        co_return co_await sendOnce(connections, request, until);
    try {
        co_return co_await sendOnce(connections, request, until);
    } catch (const PodTimeoutError&) {
        throw; // a stalled server would stall the resend too
    } catch (const PodConnectionError& error) {
        if (connections->closed)
            throw;
        qInfo().noquote() << QStringLiteral("Retrying %1 %2 after connection error: %3")
                                 .arg(QString::fromLatin1(request.method), request.url.toString(),
                                     QString::fromUtf8(error.what()));
    }
    co_return co_await sendOnce(connections, request, until);
}

// Where a redirect points, resolved against the address it answered; nothing for other answers.
std::optional<QUrl> redirectTarget(const PodResponse& response, const QUrl& from)
{
    switch (response.status) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        break;
    default:
        return std::nullopt;
    }
    const QByteArray location = response.header("location");
    if (location.isEmpty())
        return std::nullopt;
    return from.resolved(QUrl::fromEncoded(location)).adjusted(QUrl::RemoveFragment);
}

} // namespace

QByteArray PodResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

PodHttpClient& PodHttpClient::instance()
{
    return PodSession::active().part<PodHttpClient>();
}

PodHttpClient::PodHttpClient()
        : _connections(std::make_shared<Connections>()), _startReads(std::make_shared<StartReads>())
{
}

PodHttpClient::~PodHttpClient()
{
    _connections->closed = true;
    // Aborted from the event loop, not from inside this call: each waiting request then resumes
    // with its connection error without re-entering whoever closes the client.
    for (const QPointer<QNetworkReply>& reply : _connections->inFlight) {
        if (!reply)
            continue;
        _connections->abortedByClose.insert(reply.data());
        QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    }
}

std::chrono::milliseconds PodHttpClient::transferTimeout()
{
    return auth::transferTimeout();
}

bool PodHttpClient::isOpen()
{
    const PodSession* session = PodSession::activeOrNull();
    return session && session->holds<PodHttpClient>();
}

void closePodHttpClient()
{
    if (PodSession* session = PodSession::activeOrNull())
        session->drop<PodHttpClient>();
}

std::chrono::milliseconds PodHttpClient::requestDeadline()
{
    return auth::requestDeadline();
}

QCoro::Task<PodResponse> PodHttpClient::send(PodRequest request)
{
    const std::shared_ptr<StartReads> start = _startReads;
    request.method = request.method.toUpper();
    if (!start->isOpen())
        co_return co_await sendSigned(std::move(request));
    if (request.method != "GET" && request.method != "HEAD") {
        const QString url = request.url.toString(QUrl::FullyEncoded);
        start->noteWrite(url);
        PodResponse response = co_await sendSigned(std::move(request));
        start->noteWrite(url);
        co_return response;
    }
    if (const std::optional<QFuture<PodResponse>> answer = start->shared(request)) {
        PodResponse response = co_await *answer;
        if (response.body.size() > request.maxBodyBytes)
            throw PodAnswerTooLargeError(QStringLiteral("The answer to GET %1 is larger than %2 bytes")
                                             .arg(request.url.toString())
                                             .arg(request.maxBodyBytes)
                                             .toStdString());
        if (request.watchBody)
            request.watchBody(response.body, response.body.size());
        co_return response;
    }
    if (request.method == "GET")
        start->begin(request);
    try {
        PodResponse response = co_await sendSigned(request);
        start->settle(request, &response, nullptr);
        co_return response;
    } catch (...) {
        start->settle(request, nullptr, std::current_exception());
        throw;
    }
}

QCoro::Task<PodResponse> PodHttpClient::sendSigned(PodRequest request)
{
    // Nothing of `this` is used after the first suspension: logout may delete the client meanwhile.
    const std::shared_ptr<Connections> connections = _connections;
    // One deadline for the whole exchange: resends and redirects share it.
    const QDeadlineTimer until(requestDeadline());
    request.method = request.method.toUpper();
    const PodRequestSigner signer = PodSession::active().signer();
    if (!signer)
        throw NotLoggedInException(QStringLiteral("User is not logged in"));
    const QUrl first = request.url;
    const QList<std::pair<QByteArray, QByteArray>> ownHeaders = request.headers;
    const bool followed = request.method == "GET" || request.method == "HEAD";
    // Credentials go only to the origin the caller named; once a redirect leaves it, they stay home.
    bool onOrigin = true;
    for (int redirects = 0;; ++redirects) {
        request.headers = ownHeaders;
        // Signed once per address: a resend carries the same proof, a redirect gets its own.
        if (onOrigin) {
            const QList<std::pair<QByteArray, QByteArray>> authorization = co_await signer(request.url, request.method);
            request.headers.append(authorization);
        }
        if (connections->closed)
            throw PodConnectionError("Operation canceled (the pod client was closed)");
        PodResponse response = co_await sendResending(connections, request, until);
        const std::optional<QUrl> target = redirectTarget(response, request.url);
        if (!target)
            co_return response;
        const QString answered = QStringLiteral("%1 %2 was answered with a redirect (HTTP %3) to %4")
                                     .arg(QString::fromLatin1(request.method), request.url.toString())
                                     .arg(response.status)
                                     .arg(target->toString());
        if (!followed)
            throw PodRedirectError((
                answered + QStringLiteral(": a write counts only when the pod itself answers it, so it did not happen"))
                                       .toStdString());
        const bool http = target->scheme() == QLatin1String("http") || target->scheme() == QLatin1String("https");
        if (!http || (first.scheme() == QLatin1String("https") && target->scheme() != QLatin1String("https")))
            throw PodRedirectError((answered + QStringLiteral(", which is not followed")).toStdString());
        if (redirects == kMaxRedirects)
            throw PodRedirectError(
                (answered + QStringLiteral(" after %1 redirects already").arg(kMaxRedirects)).toStdString());
        onOrigin = onOrigin && sameOrigin(*target, first);
        request.url = *target;
    }
}

} // namespace tessary::pod
