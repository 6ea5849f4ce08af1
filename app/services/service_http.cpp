/*
 * Gives the service classes a shared log line, a GET request as a coroutine, and the choice of a
 * service's base address.
 */
#include "app/services/service_http.h"

#include "platform/preferences_store.h"

#include <QDebug>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace tessary {

void serviceLog(const QString& line)
{
    // Without noquote, QDebug would put the text in quotation marks and escape characters in it.
    qDebug().noquote() << line;
}

namespace {

QNetworkAccessManager& network()
{
    // Owned by the application object so it goes before the event loop does.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// The coroutine can be resumed from the reply's own finished signal, where deleting the reply
// directly is not allowed.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

QCoro::Task<HttpAnswer> httpGet(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(network().get(request));
    co_await reply.get();

    HttpAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors from 200 up are the server's answer (404, 500…); lower ones mean no complete answer.
    if (status.isValid() && (reply->error() == QNetworkReply::NoError || reply->error() >= 200)) {
        answer.status = status.toInt();
        answer.body = reply->readAll();
    } else {
        answer.errorText = reply->errorString();
    }
    co_return answer;
}

QString serviceBaseUrl(const char* environmentVariable, const char* settingKey, const QString& defaultUrl)
{
    QString base = qEnvironmentVariable(environmentVariable);
    if (base.isEmpty())
        base = platform::preferences()->getString(QLatin1String(settingKey)).value_or(QString());
    if (base.isEmpty())
        base = defaultUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace tessary
