#include "pod/http/pod_http_client.h"

#include "auth/utils/tls_trust.h"
#include "pod/core/pod_exceptions.h"
#include "pod/core/pod_session.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace tessary::pod {
namespace {

constexpr int kMaxRedirects = 5;
constexpr qlonglong kMaxReservedBody = 256 * 1024 * 1024;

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

QCoro::Task<PodResponse> sendOnce(std::shared_ptr<PodHttpClient::Connections> connections, const PodRequest& request)
{
    QNetworkRequest outgoing(request.url);
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    outgoing.setMaximumRedirectsAllowed(kMaxRedirects);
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
    // The body is taken as it arrives, while this loop would only wait: copying megabytes out of
    // the reply at the end would hold the caller up.
    const auto body = std::make_shared<QByteArray>();
    if (request.watchBody)
        request.watchBody({}, -1);
    const auto drain = [sent, body, watch = request.watchBody]() {
        const qint64 available = sent->bytesAvailable();
        if (available <= 0)
            return;
        bool known = false;
        const qlonglong announced = sent->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // Only believed up to a bound: a server may announce anything.
        const qsizetype expected = known && announced >= 0 ? qsizetype(std::min(announced, kMaxReservedBody)) : -1;
        if (body->isEmpty() && expected > 0)
            body->reserve(expected);
        const qsizetype had = body->size();
        body->resize(had + qsizetype(available));
        const qint64 got = sent->read(body->data() + had, available);
        body->resize(had + qsizetype(std::max<qint64>(got, 0)));
        if (watch && body->size() > had)
            watch(QByteArrayView(*body), expected);
    };
    QObject::connect(sent, &QNetworkReply::readyRead, sent, drain);
    const auto sslErrors = std::make_shared<QList<QSslError>>();
    QObject::connect(
        sent, &QNetworkReply::sslErrors, sent, [sslErrors](const QList<QSslError>& errors) { *sslErrors += errors; });
    co_await reply.get();
    drain();
    connections->inFlight.removeAll(sent);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status with a connection-level error is an answer cut short (the server closed or stalled
    // mid-body): what arrived is not the resource, and is not handed on as if it were.
    const bool connectionFailed =
        reply->error() != QNetworkReply::NoError && reply->error() <= QNetworkReply::UnknownNetworkError;
    if (!status.isValid() || connectionFailed) {
        if (connections->abortedByClose.contains(sent))
            throw PodConnectionError(reply->errorString().toStdString() + " (the pod client was closed)");
        if (reply->error() == QNetworkReply::OperationCanceledError)
            throw PodTimeoutError(QStringLiteral("Cannot reach the pod server at %1: no answer to %2 %3 within %4 s")
                                      .arg(originOf(request.url), QString::fromLatin1(request.method),
                                           request.url.toString())
                                      .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count())
                                      .toStdString());
        if (status.isValid())
            throw PodConnectionError(reply->errorString().toStdString()
                                     + QStringLiteral(" (%1 of the answer's bytes arrived)").arg(body->size()).toStdString());
        if (!sslErrors->isEmpty())
            throw PodConnectionError(auth::certificateFailure(request.url, *sslErrors).toStdString());
        throw PodConnectionError(reply->errorString().toStdString());
    }
    PodResponse response;
    response.status = status.toInt();
    response.body = std::move(*body);
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.append({name, value});
    co_return response;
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

PodHttpClient::PodHttpClient() : _connections(std::make_shared<Connections>()) {}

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

QCoro::Task<PodResponse> PodHttpClient::send(PodRequest request)
{
    // Nothing of `this` is used after the first suspension: logout may delete the client meanwhile.
    const std::shared_ptr<Connections> connections = _connections;
    request.method = request.method.toUpper();
    // Signed once: a resend carries the same proof.
    const PodRequestSigner signer = PodSession::active().signer();
    if (!signer)
        throw NotLoggedInException(QStringLiteral("User is not logged in"));
    const QList<std::pair<QByteArray, QByteArray>> authorization = co_await signer(request.url, request.method);
    request.headers.append(authorization);
    if (connections->closed)
        throw PodConnectionError("Operation canceled (the pod client was closed)");
    if (!isResent(request.method))
        co_return co_await sendOnce(connections, request);
    try {
        co_return co_await sendOnce(connections, request);
    } catch (const PodTimeoutError&) {
        throw; // a stalled server would stall the resend too
    } catch (const PodConnectionError& error) {
        if (connections->closed)
            throw;
        qInfo().noquote() << QStringLiteral("Retrying %1 %2 after connection error: %3")
                                 .arg(QString::fromLatin1(request.method), request.url.toString(),
                                      QString::fromUtf8(error.what()));
    }
    co_return co_await sendOnce(connections, request);
}

} // namespace tessary::pod
