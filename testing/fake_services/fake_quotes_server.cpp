/*
 * Serves canned chart replies, kept per symbol, over a local HTTP server. Tests fill the table
 * with a built quote or with raw bytes, and each incoming request is turned into a symbol and
 * looked up there. The recorded requests go through the same parsing, so the symbols a test reads
 * back are the ones that were looked up.
 */
#include "testing/fake_services/fake_quotes_server.h"

#include <nlohmann/json.hpp>

namespace tessary::testing {
namespace {

constexpr char kChartPath[] = "/v8/finance/chart/";

std::optional<QString> symbolOf(const QByteArray& target)
{
    // The query is cut off before decoding, so an escaped question mark stays part of the symbol.
    // For example /v8/finance/chart/%5EABC?range=1d gives "^ABC".
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    if (!path.startsWith(kChartPath))
        return std::nullopt;
    // sizeof counts the terminating null, hence the minus one: 19 bytes for a prefix of 18
    // characters.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(path.mid(qsizetype(sizeof kChartPath) - 1)));
}

} // namespace

FakeQuotesServer::FakeQuotesServer() : _http([this](const FakeRequest& r) { return answer(r); }) { }

QByteArray FakeQuotesServer::chartBody(const QString& symbol, double price, const std::optional<QString>& currency)
{
    using nlohmann::ordered_json;
    ordered_json meta;
    // An absent currency is sent as an explicit null; the member itself is still there.
    meta["currency"] = currency ? ordered_json(currency->toStdString()) : ordered_json(nullptr);
    meta["symbol"] = symbol.toStdString();
    meta["exchangeName"] = "ASX";
    meta["instrumentType"] = "EQUITY";
    meta["regularMarketTime"] = 1751343600;
    meta["gmtoffset"] = 36000;
    meta["timezone"] = "AEST";
    meta["regularMarketPrice"] = price;
    meta["chartPreviousClose"] = price * 0.99;
    meta["dataGranularity"] = "1d";
    meta["range"] = "1d";
    ordered_json quote;
    // Each series is an array of one value, matching the single timestamp. A price of 100 gives
    // open 99.5, high 101, low 98.5 and close 100.
    quote["open"] = {price * 0.995};
    quote["high"] = {price * 1.01};
    quote["low"] = {price * 0.985};
    quote["close"] = {price};
    quote["volume"] = {1234567};
    ordered_json result;
    result["meta"] = meta;
    result["timestamp"] = {1751343600};
    // array() is spelled out because braces around a single JSON value may copy it instead of
    // wrapping it, depending on the compiler.
    result["indicators"]["quote"] = ordered_json::array({quote});
    ordered_json body;
    body["chart"]["result"] = ordered_json::array({result});
    body["chart"]["error"] = nullptr;
    return QByteArray::fromStdString(body.dump());
}

void FakeQuotesServer::setQuote(const QString& symbol, double price, const std::optional<QString>& currency)
{
    _replies.insert(symbol, Reply{200, chartBody(symbol, price, currency)});
}

void FakeQuotesServer::setReply(const QString& symbol, int status, const QByteArray& body)
{
    _replies.insert(symbol, Reply{status, body});
}

void FakeQuotesServer::forget(const QString& symbol)
{
    _replies.remove(symbol);
}

QStringList FakeQuotesServer::requestedSymbols() const
{
    QStringList out;
    for (const FakeRequest& r : _http.requests())
        if (const auto symbol = symbolOf(r.target))
            out.append(*symbol);
    return out;
}

// The delay applies only to chart requests, known symbol or not; a wrong path or method is
// answered at once.
FakeResponse FakeQuotesServer::answer(const FakeRequest& request) const
{
    const auto symbol = symbolOf(request.target);
    if (request.method != "GET" || !symbol)
        return FakeResponse{404, "Not Found", "text/plain", 0};
    auto it = _replies.constFind(*symbol);
    if (it == _replies.constEnd())
        return FakeResponse{404,
            R"({"chart":{"result":null,"error":{"code":"Not Found","description":"No data found, symbol may be delisted"}}})",
            "application/json", _delayMs};
    return FakeResponse{it->status, it->body, "application/json", _delayMs};
}

} // namespace tessary::testing
