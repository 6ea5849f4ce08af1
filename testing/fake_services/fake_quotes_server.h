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

    bool listen(quint16 port = 0) { return m_http.listen(port); }
    QString baseUrl() const { return m_http.baseUrl(); }

    void setQuote(const QString& symbol, double price, const std::optional<QString>& currency = QStringLiteral("AUD"));
    // Any other answer for one symbol, byte for byte.
    void setReply(const QString& symbol, int status, const QByteArray& body);
    void forget(const QString& symbol);
    void setDelayMs(int ms) { m_delayMs = ms; }

    // The symbols asked for, percent escapes decoded, in request order.
    QStringList requestedSymbols() const;
    const QList<FakeRequest>& requests() const { return m_http.requests(); }
    void clearRequests() { m_http.clearRequests(); }

    static QByteArray chartBody(const QString& symbol, double price, const std::optional<QString>& currency);

private:
    struct Reply {
        int status;
        QByteArray body;
    };
    FakeResponse answer(const FakeRequest& request) const;

    FakeHttpServer m_http;
    QMap<QString, Reply> m_replies;
    int m_delayMs = 0;
};

} // namespace tessary::testing
