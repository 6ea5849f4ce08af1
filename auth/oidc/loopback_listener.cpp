#include "auth/oidc/loopback_listener.h"

#include "auth/oidc/oidc_errors.h"

#include <QCoroSignal>
#include <QTcpSocket>

namespace tessary::auth {

LoopbackListener::LoopbackListener(const QUrl& redirectUri)
    : _path(redirectUri.path().isEmpty() ? QStringLiteral("/") : redirectUri.path())
    , _pageText(QStringLiteral("Login finished. You can close this window and return to Tessary."))
{
    const QHostAddress address(redirectUri.host());
    if (address.isNull() || !address.isLoopback())
        throw OidcException(QStringLiteral("The redirect address %1 is not a loopback address.").arg(redirectUri.toString()));
    const int port = redirectUri.port(80);
    if (!_server.listen(address, quint16(port)))
        throw OidcException(QStringLiteral("Cannot receive the login redirect on %1:%2: %3")
                                .arg(address.toString())
                                .arg(port)
                                .arg(_server.errorString()));
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection())
            serve(socket);
    });
}

void LoopbackListener::serve(QTcpSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->read(16384 - buffer->size()));
        if (!buffer->contains("\r\n\r\n")) {
            if (buffer->size() >= 16384)
                socket->abort();
            return;
        }
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        QByteArray status = "404 Not Found";
        QByteArray page = "Not found.";
        if (requestLine.value(0) == "GET" && target.path() == _path) {
            status = "200 OK";
            page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tessary</title></head><body><p>"
                + _pageText.toHtmlEscaped().toUtf8() + "</p></body></html>";
            if (!_received) {
                _received = QUrlQuery(target);
                emit redirectReceived();
            }
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                      "Cache-Control: no-store\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" + page);
        socket->disconnectFromHost();
    });
}

QCoro::Task<std::optional<QUrlQuery>> LoopbackListener::waitForRedirect(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!_received) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            co_return std::nullopt;
        co_await qCoro(this, &LoopbackListener::redirectReceived, left);
    }
    co_return std::optional<QUrlQuery>(*_received);
}

} // namespace tessary::auth
