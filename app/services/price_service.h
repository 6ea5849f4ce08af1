#pragma once

#include "app/models/date_time.h"

#include <QMap>
#include <QString>

#include <optional>

namespace tessary {

struct Quote {
    double price = 0;
    std::optional<QString> currency;
    DateTime fetched;
};

// The latest known market price per ticker symbol (upper case), kept for the whole process.
class PriceService {
public:
    // Both upper-case the symbol but do not trim it; an absent symbol has no quote.
    static std::optional<Quote> quote(const std::optional<QString>& symbol);
    static std::optional<double> price(const std::optional<QString>& symbol);

    static const QMap<QString, Quote>& table();
    static void setTable(QMap<QString, Quote> table);
    static void setQuote(const QString& upperSymbol, const Quote& quote);
};

} // namespace tessary
