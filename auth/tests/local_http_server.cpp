/*
 * Answers HTTP requests for tests through a handler that the test supplies. The constructor
 * listens on the loopback and gives each new connection to serve, which collects bytes until a
 * request is complete, parses it, calls the handler and writes the reply. The reply ends the
 * connection. Everything runs in Qt signal handlers, so the test has to keep the event loop
 * turning to get an answer.
 */
#include "auth/tests/local_http_server.h"

#include "auth/tests/auth_test_support.h"

#include <QTcpSocket>

namespace tessary::auth::testing {

LocalHttpServer::LocalHttpServer(Handler handler) : _handler(std::move(handler))
{
    ensureApp(); // sockets need the application's event dispatcher
    // Port 0 lets the system pick a free port; url() reads it back.
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("LocalHttpServer: cannot listen");
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection())
            serve(socket);
    });
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://localhost:%1%2").arg(_server.serverPort()).arg(path);
}

void LocalHttpServer::serve(QTcpSocket* socket)
{
    // A request may arrive in several pieces, so the buffer is shared by all readyRead calls of
    // this socket.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        // value() yields an empty array for a missing part, so a short request line leads to empty
        // fields and no out-of-range access.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The head, its 4-byte blank line and the body must all be there: with end 40 and length
        // 5, nothing is handled before byte 49.
        if (buffer->size() < end + 4 + length)
            return;
        request.body = buffer->mid(end + 4, length);
        buffer->clear();
        ++_requests;

        const Response response = _handler(request);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\nConnection: close\r\n";
        for (const auto& [name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        if (request.method != "HEAD")
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n" + response.body;
        else
            out += "Content-Length: 0\r\n\r\n";
        socket->write(out);
        // Closes only after the pending bytes are written.
        socket->disconnectFromHost();
    });
}

} // namespace tessary::auth::testing
