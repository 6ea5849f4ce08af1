#include "pod/solid/api/pod_http_client.h"

#include "auth/session/auth_session.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace tessary::pod {
namespace {

constexpr int kMaxRedirects = 5;

PodHttpClient*& slot()
{
    static PodHttpClient* client = nullptr;
    return client;
}

PodRequestSigner& requestSigner()
{
    static PodRequestSigner signer;
    return signer;
}

// The login this process holds: its access token and a fresh proof for this URL and method.
QCoro::Task<QList<std::pair<QByteArray, QByteArray>>> sessionSigner(QUrl url, QByteArray method)
{
    const auth::ResourceTokens tokens = co_await auth::getTokensForResource(url, QString::fromLatin1(method));
    QList<std::pair<QByteArray, QByteArray>> headers;
    headers.append({"Authorization", "DPoP " + tokens.accessToken.toLatin1()});
    headers.append({"DPoP", tokens.dPopToken.toLatin1()});
    co_return headers;
}

bool isResent(const QByteArray& method)
{
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE";
}

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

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
    if (!slot())
        slot() = new PodHttpClient();
    return *slot();
}

PodHttpClient::PodHttpClient() : _network(new QNetworkAccessManager()) {}

PodHttpClient::~PodHttpClient()
{
    // Replies still in flight belong to the manager; let the event loop finish with them.
    _network->deleteLater();
}

bool PodHttpClient::isOpen()
{
    return slot() != nullptr;
}

void closePodHttpClient()
{
    delete slot();
    slot() = nullptr;
}

void PodHttpClient::setRequestSigner(PodRequestSigner signer)
{
    requestSigner() = std::move(signer);
}

QCoro::Task<PodResponse> PodHttpClient::send(PodRequest request)
{
    request.method = request.method.toUpper();
    // Signed once: a resend carries the same proof.
    const PodRequestSigner signer = requestSigner() ? requestSigner() : PodRequestSigner(sessionSigner);
    request.headers.append(co_await signer(request.url, request.method));
    if (!isResent(request.method))
        co_return co_await sendOnce(request);
    try {
        co_return co_await sendOnce(request);
    } catch (const PodConnectionError& error) {
        qInfo().noquote() << QStringLiteral("Retrying %1 %2 after connection error: %3")
                                 .arg(QString::fromLatin1(request.method), request.url.toString(),
                                      QString::fromUtf8(error.what()));
    }
    co_return co_await sendOnce(request);
}

QCoro::Task<PodResponse> PodHttpClient::sendOnce(const PodRequest& request)
{
    QNetworkRequest outgoing(request.url);
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    outgoing.setMaximumRedirectsAllowed(kMaxRedirects);
    outgoing.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The client may be closed (logout) while this request waits; the manager outlives the reply.
    QNetworkAccessManager* network = _network;
    // HEAD must go through head(): sent as a custom verb, Qt waits for a body that never comes (the
    // server sends no length for containers) until the server closes the connection.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        request.method == "HEAD" ? network->head(outgoing)
                                 : network->sendCustomRequest(outgoing, request.method, request.body));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw PodConnectionError(reply->errorString().toStdString());
    PodResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers.append({name, value});
    co_return response;
}

} // namespace tessary::pod
