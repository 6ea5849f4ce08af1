#pragma once

#include "testing/fake_services/fake_http_server.h"

#include <QStringList>

#include <optional>

namespace tessary::testing {

// Answers GET /v8/finance/chart/SYMBOL?range=1d&interval=1d as the quote service does:
// {"chart":{"result":[{"meta":{…"regularMarketPrice":…}…}],"error":null}}, and for a symbol it
// does not know 404 with {"chart":{"result":null,"error":{…}}}.
class FakeQuotesServer {
public:
    FakeQuotesServer();

    bool listen(quint16 port = 0) { return _http.listen(port); }
    QString baseUrl() const { return _http.baseUrl(); }

    void setQuote(const QString& symbol, double price, const std::optional<QString>& currency = QStringLiteral("AUD"));
    // Any other answer for one symbol, byte for byte.
    void setReply(const QString& symbol, int status, const QByteArray& body);
    void forget(const QString& symbol);
    void setDelayMs(int ms) { _delayMs = ms; }

    // The symbols asked for, percent escapes decoded, in request order.
    QStringList requestedSymbols() const;
    const QList<FakeRequest>& requests() const { return _http.requests(); }
    void clearRequests() { _http.clearRequests(); }

    static QByteArray chartBody(const QString& symbol, double price, const std::optional<QString>& currency);

private:
    struct Reply {
        int status;
        QByteArray body;
    };
    FakeResponse answer(const FakeRequest& request) const;

    FakeHttpServer _http;
    QMap<QString, Reply> _replies;
    int _delayMs = 0;
};

} // namespace tessary::testing
