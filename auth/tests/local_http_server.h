#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace tessary::auth::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 (free port) for the few answers the real pod server cannot
// be made to give (a skewed Date header, hand-made profiles). One request per connection.
class LocalHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit LocalHttpServer(Handler handler);

    // "http://localhost:PORT" + path
    QString url(const QString& path = QStringLiteral("/")) const;
    int requestCount() const { return _requests; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer _server;
    Handler _handler;
    int _requests = 0;
};

} // namespace tessary::auth::testing
