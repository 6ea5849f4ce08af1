#pragma once

#include "app/models/date_time.h"
#include "app/services/service_http.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace tessary {

struct Quote {
    double price = 0;
    std::optional<QString> currency;
    DateTime fetched;
};

// The latest known market price per ticker symbol (upper case), kept for the whole process and
// cached in the preferences store under "share_prices". Nothing here throws to its callers.
class PriceService {
public:
    static constexpr const char* cacheKey = "share_prices";
    static constexpr const char* baseUrlVariable = "TESSARY_SHARE_PRICES_URL";
    static constexpr const char* baseUrlSetting = "share_prices_url";
    static constexpr const char* defaultBaseUrl = "https://query1.finance.yahoo.com";

    // Both upper-case the symbol but do not trim it; an absent symbol has no quote.
    static std::optional<Quote> quote(const std::optional<QString>& symbol);
    static std::optional<double> price(const std::optional<QString>& symbol);

    static const QMap<QString, Quote>& table();
    // Moves on with every change of the table: what was made from the quotes is stale.
    static quint64 generation();
    static void setTable(QMap<QString, Quote> table);
    static void setQuote(const QString& upperSymbol, const Quote& quote);

    // Replaces the table with the cached one (a cache that does not decode changes nothing).
    static QCoro::Task<> init();
    // Fetches, one after another, every symbol (trimmed, upper case) whose quote is missing,
    // 6 hours old or older, or all of them with force; returns how many quotes were stored.
    static QCoro::Task<int> refresh(QStringList symbols, bool force = false);

    static QString baseUrl();
    static void setClock(Clock clock); // an empty clock restores the system's
    static void setRequestTimeout(std::chrono::milliseconds timeout);

private:
    static QCoro::Task<std::optional<Quote>> fetchQuote(QString symbol);
    static void saveCache();
};

} // namespace tessary
