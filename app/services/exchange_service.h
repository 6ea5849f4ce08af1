#pragma once

#include "app/models/date_time.h"
#include "app/services/service_http.h"

#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace tessary {

// Units of each currency per one AUD; AUD itself is not in it.
using RateTable = QMap<QString, double>;

// Exchange rates from AUD, kept in static state for the whole process and cached in the
// preferences store under "exchange_rates_AUD". Nothing here throws to its callers.
class ExchangeService {
public:
    static constexpr const char* cacheKey = "exchange_rates_AUD";
    static constexpr const char* baseUrlVariable = "TESSARY_EXCHANGE_RATES_URL";
    static constexpr const char* baseUrlSetting = "exchange_rates_url";
    static constexpr const char* defaultBaseUrl = "https://api.frankfurter.app";

    static std::optional<double> toAud(const QString& code, double amount);
    static std::optional<double> rateFromAud(const QString& code);

    static const std::optional<RateTable>& rates();
    static std::optional<DateTime> ratesDate();
    static std::optional<DateTime> fetchedAt();
    // Moves on with every change of the rates: what was made from them is stale.
    static quint64 generation();

    // Replaces the table (the cache and the fetch do this; tests and the CLI's --rates too).
    static void setRates(std::optional<RateTable> rates, std::optional<DateTime> ratesDate = std::nullopt,
        std::optional<DateTime> fetchedAt = std::nullopt);

    // Loads the cache, then fetches when it is missing or older than 18 hours.
    static QCoro::Task<> init();
    // Fetches the latest rates; true when new rates were fetched and stored.
    static QCoro::Task<bool> refresh();

    static QString baseUrl();
    static void setClock(Clock clock); // an empty clock restores the system's
    static void setRequestTimeout(std::chrono::milliseconds timeout);

private:
    static void loadCache();
    static void saveCache();
};

} // namespace tessary
