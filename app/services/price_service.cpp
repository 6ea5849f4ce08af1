#include "app/services/price_service.h"

namespace tessary {
namespace {

QMap<QString, Quote>& quotes()
{
    static QMap<QString, Quote> table;
    return table;
}

} // namespace

std::optional<Quote> PriceService::quote(const std::optional<QString>& symbol)
{
    if (!symbol)
        return std::nullopt;
    auto it = quotes().constFind(symbol->toUpper());
    if (it == quotes().constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<double> PriceService::price(const std::optional<QString>& symbol)
{
    const auto q = quote(symbol);
    return q ? std::optional<double>(q->price) : std::nullopt;
}

const QMap<QString, Quote>& PriceService::table()
{
    return quotes();
}

void PriceService::setTable(QMap<QString, Quote> table)
{
    quotes() = std::move(table);
}

void PriceService::setQuote(const QString& upperSymbol, const Quote& quote)
{
    quotes().insert(upperSymbol, quote);
}

} // namespace tessary
