#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace tessary::testing {

struct FakeRequest {
    QByteArray method;
    QByteArray target; // path and query exactly as sent, percent escapes included
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

struct FakeResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0; // answer only after this long (a service slower than the client's time-out)
};

// A minimal HTTP/1.1 server on 127.0.0.1 for GET requests without a body: one answer per
// connection, then the connection is closed.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;

    explicit FakeHttpServer(Handler handler, QObject* parent = nullptr);

    // Listens on a free port (0 asks the OS); false when no socket could be bound.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // http://127.0.0.1:PORT

    const QList<FakeRequest>& requests() const { return _requests; }
    void clearRequests() { _requests.clear(); }

private:
    void onNewConnection();

    Handler _handler;
    QTcpServer _server;
    QList<FakeRequest> _requests;
};

} // namespace tessary::testing
