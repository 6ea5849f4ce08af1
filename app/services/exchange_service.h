#pragma once

#include "app/models/date_time.h"

#include <QMap>
#include <QString>

#include <optional>

namespace tessary {

// Units of each currency per one AUD; AUD itself is not in it.
using RateTable = QMap<QString, double>;

// Exchange rates from AUD, kept in static state for the whole process.
class ExchangeService {
public:
    static std::optional<double> toAud(const QString& code, double amount);
    static std::optional<double> rateFromAud(const QString& code);

    static const std::optional<RateTable>& rates();
    static std::optional<DateTime> ratesDate();
    static std::optional<DateTime> fetchedAt();

    // Replaces the table (the cache and the fetch do this; tests and the CLI's --rates too).
    static void setRates(std::optional<RateTable> rates, std::optional<DateTime> ratesDate = std::nullopt,
                         std::optional<DateTime> fetchedAt = std::nullopt);
};

} // namespace tessary
