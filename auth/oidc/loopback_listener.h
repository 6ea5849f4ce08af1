#pragma once

#include <QCoroTask>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <optional>

namespace tessary::auth {

// Receives the browser's redirect on the loopback interface (RFC 8252 §7.3) and answers it with
// a short page. Requests for other paths get 404 and are otherwise ignored.
class LoopbackListener : public QObject {
    Q_OBJECT
public:
    // Throws OidcException when the address is not a loopback IP address or its port is taken.
    explicit LoopbackListener(const QUrl& redirectUri);

    // The query of the first request for the redirect path, or nothing on time-out.
    QCoro::Task<std::optional<QUrlQuery>> waitForRedirect(std::chrono::milliseconds timeout);

    // Text of the page the browser shows for the redirect.
    void setPageText(const QString& text) { _pageText = text; }

signals:
    void redirectReceived();

private:
    void serve(QTcpSocket* socket);

    QTcpServer _server;
    QString _path;
    QString _pageText;
    std::optional<QUrlQuery> _received;
};

} // namespace tessary::auth
