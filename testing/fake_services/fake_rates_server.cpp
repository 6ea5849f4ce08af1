/*
 * Serves one stored reply to the exact rates request and counts how often it is fetched.
 * Construction stores the sample rates, so a server is usable without set-up, and each later
 * setRates or setReply replaces the whole reply.
 */
#include "testing/fake_services/fake_rates_server.h"

#include <nlohmann/json.hpp>

namespace tessary::testing {

FakeRatesServer::FakeRatesServer() : _http([this](const FakeRequest& r) { return answer(r); })
{
    setRates(sampleRates());
}

QMap<QString, double> FakeRatesServer::sampleRates()
{
    return {{QStringLiteral("EUR"), 0.5612}, {QStringLiteral("GBP"), 0.4803}, {QStringLiteral("JPY"), 94.62},
        {QStringLiteral("NZD"), 1.0871}, {QStringLiteral("USD"), 0.6547}};
}

void FakeRatesServer::setRates(const QMap<QString, double>& rates, const std::optional<QString>& date)
{
    nlohmann::ordered_json body;
    body["amount"] = 1.0;
    body["base"] = "AUD";
    if (date)
        body["date"] = date->toStdString();
    // Created up front so that an empty map still sends "rates" as {}.
    body["rates"] = nlohmann::ordered_json::object();
    for (auto it = rates.constBegin(); it != rates.constEnd(); ++it)
        body["rates"][it.key().toStdString()] = it.value();
    setReply(200, QByteArray::fromStdString(body.dump()));
}

void FakeRatesServer::setReply(int status, const QByteArray& body)
{
    _status = status;
    _body = body;
}

FakeResponse FakeRatesServer::answer(const FakeRequest& request)
{
    // The target is compared whole, so an added or reordered query parameter also gets the 404.
    if (request.method != "GET" || request.target != "/latest?from=AUD")
        return FakeResponse{404, R"({"message":"not found"})", "application/json", 0};
    // Counted before the status is considered, so a stored error reply is a fetch too.
    ++_fetches;
    return FakeResponse{_status, _body, "application/json", _delayMs};
}

} // namespace tessary::testing
