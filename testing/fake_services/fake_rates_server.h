#pragma once

#include "testing/fake_services/fake_http_server.h"

#include <optional>

namespace tessary::testing {

// Answers GET /latest?from=AUD as the exchange-rate service does:
// {"amount":1.0,"base":"AUD","date":"YYYY-MM-DD","rates":{…}}.
class FakeRatesServer {
public:
    FakeRatesServer();

    bool listen(quint16 port = 0) { return m_http.listen(port); }
    QString baseUrl() const { return m_http.baseUrl(); }

    // A normal answer with these rates; an absent date leaves the "date" member out.
    void setRates(const QMap<QString, double>& rates, const std::optional<QString>& date = QStringLiteral("2025-07-01"));
    // Any other answer, byte for byte (a 500, a body that is not JSON, wrong shapes…).
    void setReply(int status, const QByteArray& body);
    void setDelayMs(int ms) { m_delayMs = ms; }

    // Requests for the rates (other paths are answered 404 and not counted).
    int fetchCount() const { return m_fetches; }
    const QList<FakeRequest>& requests() const { return m_http.requests(); }
    void clearRequests() { m_http.clearRequests(); }

    static QMap<QString, double> sampleRates();

private:
    FakeResponse answer(const FakeRequest& request);

    FakeHttpServer m_http;
    int m_status = 200;
    QByteArray m_body;
    int m_delayMs = 0;
    int m_fetches = 0;
};

} // namespace tessary::testing
