/*
 * Accepts loopback connections, collects bytes until the blank line that ends an HTTP head, and
 * passes the parsed request to the handler given at construction. The handler's answer is written
 * at once or after its delay, and the connection is then closed. Requests whose head parses are
 * recorded before the handler runs, so the record also holds those answered with an error or too
 * late. Everything runs on the Qt event loop, which must be running for a client to get an answer.
 */
#include "testing/fake_services/fake_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace tessary::testing {
namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The request line must have exactly three parts, as in "GET /x HTTP/1.1"; the version is not
// checked. Trimming removes the carriage return left by splitting at line feeds. A header that is
// repeated keeps its last value.
std::optional<FakeRequest> parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3)
        return std::nullopt;
    FakeRequest request{requestLine[0], requestLine[1], {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return request;
}

void sendResponse(QTcpSocket* socket, const FakeResponse& response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    socket->write(out);
    // Qt closes the socket only after the pending bytes are written, so the body is not cut short.
    socket->disconnectFromHost();
}

} // namespace

FakeHttpServer::FakeHttpServer(Handler handler, QObject* parent) : QObject(parent), _handler(std::move(handler))
{
    connect(&_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

bool FakeHttpServer::listen(quint16 port)
{
    return _server.listen(QHostAddress::LocalHost, port);
}

quint16 FakeHttpServer::port() const
{
    return _server.serverPort();
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A head may arrive in several pieces, one readyRead each. The lambda's shared pointer
        // keeps the buffer alive between them, separately for each connection.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const auto request = parseHead(buffer->left(end));
            buffer->clear();
            if (!request) {
                sendResponse(socket, FakeResponse{400, "bad request", "text/plain", 0});
                return;
            }
            _requests.append(*request);
            const FakeResponse response = _handler(*request);
            if (response.delayMs <= 0) {
                sendResponse(socket, response);
                return;
            }
            // The client may hang up during the delay, and the socket then deletes itself. The
            // guarded pointer turns null in that case, so the timer does not touch a dead socket.
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(response.delayMs, this, [guarded, response] {
                if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                    sendResponse(guarded, response);
            });
        });
    }
}

} // namespace tessary::testing
