#include "app/services/series_rates.h"

#include "app/services/exchange_service.h"

namespace tessary {

RateOnDay latestRates()
{
    return [](const QString& currency, QDate) { return ExchangeService::rateFromAud(currency); };
}

} // namespace tessary
