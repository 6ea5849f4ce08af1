#include "pod/solid/api/pod_http_client.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

namespace tessary::pod {
namespace {

constexpr int kTransferTimeoutMs = 60000;
constexpr int kMaxRedirects = 5;

QNetworkAccessManager* client = nullptr;
quint64 requestCount = 0;

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

struct Attempt {
    std::optional<PodReply> reply; // absent: the connection failed
    QString error;
};

QNetworkRequest buildRequest(const QUrl& url, const HeaderList& headers)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

QCoro::Task<Attempt> sendOnce(const QByteArray& method, const QNetworkRequest& request, const QByteArray& body)
{
    ++requestCount;
    QNetworkAccessManager& network = podHttpClient();
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        method == "HEAD" ? network.head(request) : network.sendCustomRequest(request, method, body));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return Attempt{std::nullopt, reply->errorString()};
    co_return Attempt{PodReply{status.toInt(), reply->readAll(), reply->rawHeaderPairs()}, {}};
}

bool resendable(const QByteArray& method)
{
    return method == "GET" || method == "HEAD" || method == "PUT" || method == "DELETE";
}

} // namespace

QByteArray PodReply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QNetworkAccessManager& podHttpClient()
{
    if (!client)
        client = new QNetworkAccessManager();
    return *client;
}

void closePodHttpClient()
{
    if (client)
        client->deleteLater();
    client = nullptr;
}

bool podHttpClientOpen()
{
    return client != nullptr;
}

QCoro::Task<PodReply> sendPodRequest(QByteArray method, QUrl url, HeaderList headers, QByteArray body)
{
    method = method.toUpper();
    const QNetworkRequest request = buildRequest(url, headers);
    Attempt first = co_await sendOnce(method, request, body);
    if (first.reply)
        co_return std::move(*first.reply);
    if (!resendable(method))
        throw std::runtime_error(first.error.toStdString());
    qInfo().noquote() << "Retrying " + QString::fromLatin1(method) + " " + url.toString() + " after connection error: "
                             + first.error;
    Attempt second = co_await sendOnce(method, request, body);
    if (!second.reply)
        throw std::runtime_error(second.error.toStdString());
    co_return std::move(*second.reply);
}

quint64 podRequestCount()
{
    return requestCount;
}

} // namespace tessary::pod
