#include "app/services/exchange_service.h"

namespace tessary {
namespace {

struct ExchangeState {
    std::optional<RateTable> rates;
    std::optional<DateTime> ratesDate;
    std::optional<DateTime> fetchedAt;
};

ExchangeState& state()
{
    static ExchangeState s;
    return s;
}

} // namespace

std::optional<double> ExchangeService::toAud(const QString& code, double amount)
{
    if (code == QLatin1String("AUD"))
        return amount;
    const auto rate = rateFromAud(code);
    if (!rate || *rate == 0.0)
        return std::nullopt;
    return amount / *rate;
}

std::optional<double> ExchangeService::rateFromAud(const QString& code)
{
    if (code == QLatin1String("AUD"))
        return 1.0;
    const auto& table = state().rates;
    if (!table)
        return std::nullopt;
    auto it = table->constFind(code);
    if (it == table->constEnd())
        return std::nullopt;
    return it.value();
}

const std::optional<RateTable>& ExchangeService::rates()
{
    return state().rates;
}

std::optional<DateTime> ExchangeService::ratesDate()
{
    return state().ratesDate;
}

std::optional<DateTime> ExchangeService::fetchedAt()
{
    return state().fetchedAt;
}

void ExchangeService::setRates(std::optional<RateTable> rates, std::optional<DateTime> ratesDate,
                               std::optional<DateTime> fetchedAt)
{
    state() = ExchangeState{std::move(rates), ratesDate, fetchedAt};
}

} // namespace tessary
