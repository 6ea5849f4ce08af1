#include "auth/utils/http.h"

#include "auth/utils/tls_trust.h"
#include "platform/preferences_store.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace tessary::auth {
namespace {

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

QDateTime parseHttpDate(const QByteArray& text)
{
    const QString value = QString::fromLatin1(text).trimmed();
    QDateTime parsed = QDateTime::fromString(value, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (parsed.isValid()) {
        parsed.setTimeSpec(Qt::UTC); // the fields are UTC; only the label was local
        return parsed;
    }
    return QDateTime::fromString(value, Qt::RFC2822Date).toUTC();
}

std::chrono::milliseconds transferTimeout()
{
    const std::optional<qint64> seconds = platform::preferences()->getInt(QString::fromLatin1(kTransferTimeoutKey));
    if (!seconds || *seconds <= 0)
        return kDefaultTransferTimeout;
    return std::chrono::seconds(*seconds);
}

QNetworkAccessManager& authNetwork()
{
    static QNetworkAccessManager* network = new QNetworkAccessManager();
    return *network;
}

QCoro::Task<HttpResponse> sendRequest(QNetworkAccessManager& network, QByteArray verb, QNetworkRequest request,
                                      QByteArray body)
{
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(int(transferTimeout().count()));
    // HEAD through head(): as a custom verb Qt waits for a body that never comes.
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(verb == "HEAD" ? network.head(request)
                                                                      : network.sendCustomRequest(request, verb, body));
    QList<QSslError> sslErrors;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
        [&sslErrors](const QList<QSslError>& errors) { sslErrors += errors; });
    co_await reply.get();
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = reply->rawHeaderPairs();
    if (reply->isOpen())
        response.body = reply->readAll();
    // Nothing here aborts a request: a cancelled one ran out of its transfer time-out.
    if (response.status == 0 && !sslErrors.isEmpty())
        response.networkError = certificateFailure(request.url(), sslErrors);
    else if (response.status == 0)
        response.networkError = reply->error() == QNetworkReply::OperationCanceledError
            ? QStringLiteral("no answer within %1 s").arg(request.transferTimeout() / 1000)
            : reply->errorString();
    co_return response;
}

} // namespace tessary::auth
