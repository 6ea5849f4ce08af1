/*
 * Makes functions that give a currency's rate whatever the day asked for, either by asking the
 * exchange service at each call or from a table copied once.
 */
#include "app/services/series_rates.h"

#include "app/services/exchange_service.h"

namespace tessary {

RateOnDay latestRates()
{
    return [](const QString& currency, QDate) { return ExchangeService::rateFromAud(currency); };
}

RateOnDay snapshotRates()
{
    const RateTable table = ExchangeService::rates().value_or(RateTable());
    return [table](const QString& currency, QDate) -> std::optional<double> {
        const auto found = table.constFind(currency);
        return found == table.cend() ? std::nullopt : std::optional<double>(*found);
    };
}

} // namespace tessary
