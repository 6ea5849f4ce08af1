#pragma once

#include "testing/fake_services/fake_http_server.h"

#include <optional>

namespace tessary::testing {

// Answers GET /latest?from=AUD as the exchange-rate service does:
// {"amount":1.0,"base":"AUD","date":"YYYY-MM-DD","rates":{…}}.
class FakeRatesServer {
public:
    FakeRatesServer();

    bool listen(quint16 port = 0) { return _http.listen(port); }
    QString baseUrl() const { return _http.baseUrl(); }

    // A normal answer with these rates; an absent date leaves the "date" member out.
    void setRates(
        const QMap<QString, double>& rates, const std::optional<QString>& date = QStringLiteral("2025-07-01"));
    // Any other answer, byte for byte (a 500, a body that is not JSON, wrong shapes…).
    void setReply(int status, const QByteArray& body);
    void setDelayMs(int ms) { _delayMs = ms; }

    // Requests for the rates (other paths are answered 404 and not counted).
    int fetchCount() const { return _fetches; }
    const QList<FakeRequest>& requests() const { return _http.requests(); }
    void clearRequests() { _http.clearRequests(); }

    static QMap<QString, double> sampleRates();

private:
    FakeResponse answer(const FakeRequest& request);

    FakeHttpServer _http;
    int _status = 200;
    QByteArray _body;
    int _delayMs = 0;
    int _fetches = 0;
};

} // namespace tessary::testing
