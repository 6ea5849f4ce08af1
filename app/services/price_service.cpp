/*
 * Keeps the last known quote of each symbol in one process-wide table, fills it from a chart web
 * service and mirrors it as JSON in the preferences store. refresh picks the symbols that need a
 * quote, awaits fetchQuote for one after another and saves the table once at the end; init reads
 * the saved text back. Changes go through changedQuotes, so that the generation number moves with
 * the table. The JSON readers throw on malformed input, while init, fetchQuote and saveCache catch
 * and log, so a failure leaves the older quotes in place.
 */
#include "app/services/price_service.h"

#include "platform/preferences_store.h"

#include <QDebug>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tessary {
namespace {

using nlohmann::ordered_json;

// Microseconds, to match usecsSinceEpoch. The product is 21,600,000,000, too large for 32 bits, so
// the first factor is already a qint64.
constexpr qint64 kStaleAfterUsecs = qint64(6) * 60 * 60 * 1000000;

QMap<QString, Quote>& quotes()
{
    // Keys must be upper case, because quote() looks them up that way; an entry under a lower-case
    // key would never be found.
    static QMap<QString, Quote> table;
    return table;
}

quint64& quotesGeneration()
{
    static quint64 generation = 0;
    return generation;
}

// The table for a change: the generation moves on.
QMap<QString, Quote>& changedQuotes()
{
    // Each call counts as a change, even if the caller then writes equal content, so code that
    // only reads must use quotes().
    ++quotesGeneration();
    return quotes();
}

ServiceTiming& timing()
{
    static ServiceTiming t;
    return t;
}

// A missing key and an explicit null both come back as null, which lets callers test for them
// once.
ordered_json member(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? ordered_json(nullptr) : *it;
}

// Price and fetch time are required, the currency may be missing or null. The symbol goes into
// each message because one bad entry makes init give up the whole cache, and the log should tell
// which.
Quote quoteFromJson(const std::string& symbol, const ordered_json& value)
{
    if (!value.is_object())
        throw std::runtime_error("quote of " + symbol + " is not an object");
    const ordered_json price = member(value, "price");
    if (!price.is_number())
        throw std::runtime_error("\"price\" of " + symbol + " is not a number");
    const ordered_json fetchedText = member(value, "fetched");
    if (!fetchedText.is_string())
        throw std::runtime_error("\"fetched\" of " + symbol + " is not a string");
    const auto fetched = DateTime::parse(QString::fromStdString(fetchedText.get<std::string>()));
    if (!fetched)
        throw std::runtime_error("\"fetched\" of " + symbol + " is not a date-time");
    const ordered_json currency = member(value, "currency");
    if (!currency.is_null() && !currency.is_string())
        throw std::runtime_error("\"currency\" of " + symbol + " is not a string");
    // The values are matched to the fields of Quote by position, so they must follow the order of
    // its declaration.
    return Quote{price.get<double>(),
        currency.is_string() ? std::optional<QString>(QString::fromStdString(currency.get<std::string>()))
                             : std::nullopt,
        *fetched};
}

ordered_json quoteToJson(const Quote& quote)
{
    ordered_json out;
    out["price"] = quote.price;
    // An absent currency is left out rather than written as null; quoteFromJson reads both the
    // same way.
    if (quote.currency)
        out["currency"] = quote.currency->toStdString();
    out["fetched"] = quote.fetched.toString().toStdString();
    return out;
}

// Reads the chart answer; absent when it holds no price (no result, no "regularMarketPrice").
std::optional<Quote> quoteFromChart(const QByteArray& body)
{
    const ordered_json top = ordered_json::parse(body.constData(), body.constData() + body.size());
    if (!top.is_object())
        throw std::runtime_error("the answer is not a JSON object");
    const ordered_json chart = member(top, "chart");
    if (!chart.is_object())
        throw std::runtime_error("\"chart\" is not an object");
    const ordered_json result = member(chart, "result");
    // Having no result is an ordinary answer for a symbol, so it ends quietly, whereas a wrong
    // type further down throws and gets logged.
    if (!result.is_array() || result.empty())
        return std::nullopt;
    if (!result.front().is_object())
        throw std::runtime_error("the first result is not an object");
    const ordered_json meta = member(result.front(), "meta");
    if (!meta.is_object())
        throw std::runtime_error("\"meta\" is not an object");
    const ordered_json price = member(meta, "regularMarketPrice");
    if (!price.is_null() && !price.is_number())
        throw std::runtime_error("\"regularMarketPrice\" is not a number");
    const ordered_json currency = member(meta, "currency");
    if (!currency.is_null() && !currency.is_string())
        throw std::runtime_error("\"currency\" is not a string");
    // Tested only after the type checks: a currency of 36 is an error even when there is no price.
    if (price.is_null())
        return std::nullopt;
    // The time is when the answer was read, not when the market set the price, because refresh
    // measures age since the last fetch.
    return Quote{price.get<double>(),
        currency.is_string() ? std::optional<QString>(QString::fromStdString(currency.get<std::string>()))
                             : std::nullopt,
        timing().now()};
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

// Refers to the live table, so its content changes with later refreshes; copy it to keep a
// snapshot.
const QMap<QString, Quote>& PriceService::table()
{
    return quotes();
}

quint64 PriceService::generation()
{
    return quotesGeneration();
}

void PriceService::setTable(QMap<QString, Quote> table)
{
    changedQuotes() = std::move(table);
}

void PriceService::setQuote(const QString& upperSymbol, const Quote& quote)
{
    changedQuotes().insert(upperSymbol, quote);
}

QString PriceService::baseUrl()
{
    return serviceBaseUrl(baseUrlVariable, baseUrlSetting, QString::fromLatin1(defaultBaseUrl));
}

void PriceService::setClock(Clock c)
{
    timing().clock = std::move(c);
}

void PriceService::setRequestTimeout(std::chrono::milliseconds timeout)
{
    timing().timeout = timeout;
}

QCoro::Task<> PriceService::init()
{
    const auto text = platform::preferences()->getString(QString::fromLatin1(cacheKey));
    if (!text)
        co_return;
    try {
        // Held in a variable because the parser takes a begin and an end pointer, which must point
        // into the same living buffer.
        const QByteArray bytes = text->toUtf8();
        const ordered_json cache = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
        if (!cache.is_object())
            throw std::runtime_error("the cache is not a JSON object");
        // Filled completely before it replaces the live table. If the last entry of the cache is
        // bad, the exception leaves the quotes in use untouched.
        QMap<QString, Quote> table;
        for (const auto& [symbol, value] : cache.items())
            table.insert(QString::fromStdString(symbol), quoteFromJson(symbol, value));
        changedQuotes() = std::move(table);
    } catch (const std::exception& e) {
        serviceLog(QStringLiteral("[PriceService] cache load error: ") + QString::fromUtf8(e.what()));
    }
}

// The list is taken by value because the coroutine may suspend at a fetch, after which a reference
// to a caller's temporary could dangle.
QCoro::Task<int> PriceService::refresh(QStringList symbols, bool force)
{
    // Read once, so that slow fetches do not shift the age limit for symbols later in the list.
    const DateTime start = timing().now();
    QStringList seen;
    int count = 0;
    for (const QString& given : symbols) {
        const QString symbol = given.trimmed().toUpper();
        // Spellings that name the same symbol are fetched once per call.
        if (symbol.isEmpty() || seen.contains(symbol))
            continue;
        seen.append(symbol);
        const auto known = quote(symbol);
        // An age of exactly six hours is not below the limit, so such a quote is fetched again.
        if (!force && known && start.usecsSinceEpoch() - known->fetched.usecsSinceEpoch() < kStaleAfterUsecs)
            continue;
        if (const auto fetched = co_await fetchQuote(symbol)) {
            // The table is asked for again after the await, not held across it. A failed fetch
            // skips this and the older quote stays.
            changedQuotes().insert(symbol, *fetched);
            ++count;
        }
    }
    // When nothing was stored, the saved text is not rewritten.
    if (count > 0)
        saveCache();
    co_return count;
}

QCoro::Task<std::optional<Quote>> PriceService::fetchQuote(QString symbol)
{
    try {
        // The listed marks stay as they are, in addition to letters, digits and "-._~". A slash
        // becomes %2F, which keeps the symbol a single part of the path.
        const QByteArray encoded = QUrl::toPercentEncoding(symbol, "!*'()");
        // Takes the text as already encoded; encoding it a second time would turn %5E into %255E.
        const QUrl url = QUrl::fromEncoded(
            baseUrl().toUtf8() + "/v8/finance/chart/" + encoded + "?range=1d&interval=1d", QUrl::StrictMode);
        if (!url.isValid())
            throw std::runtime_error("invalid address: " + url.errorString().toStdString());
        const HttpHeaders headers{{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/5.0")}};
        const HttpAnswer answer = co_await httpGet(url, headers, timing().timeout);
        // No status means that no HTTP answer came, for instance after a time-out.
        if (!answer.status)
            throw std::runtime_error(answer.errorText.toStdString());
        if (*answer.status != 200) {
            serviceLog(QStringLiteral("[PriceService] %1 HTTP %2").arg(symbol).arg(*answer.status));
            co_return std::nullopt;
        }
        co_return quoteFromChart(answer.body);
    } catch (const std::exception& e) {
        serviceLog(QStringLiteral("[PriceService] ") + symbol + QStringLiteral(" fetch error: ")
            + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

void PriceService::saveCache()
{
    try {
        // Starts as an object because a default JSON value is null, which init would reject for an
        // empty table.
        ordered_json cache = ordered_json::object();
        for (auto it = quotes().constBegin(); it != quotes().constEnd(); ++it)
            cache[it.key().toStdString()] = quoteToJson(it.value());
        // A refused write becomes an exception so that it is logged the same way as a failed
        // conversion. The table in memory stays valid either way.
        if (!platform::preferences()->setString(QString::fromLatin1(cacheKey), QString::fromStdString(cache.dump())))
            throw std::runtime_error("the preferences store did not keep the value");
    } catch (const std::exception& e) {
        serviceLog(QStringLiteral("[PriceService] cache save error: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace tessary
