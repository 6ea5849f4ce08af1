/*
 * Converts amounts to AUD with a process-wide table of rates. init() fills the table from the
 * preferences store, then awaits refresh() if the fetch time held is absent or too old; refresh()
 * downloads a table, puts it into the shared state and has saveCache() write that state back.
 * Lookups read only the shared state and start no request, so before a table is there they give
 * nullopt for currencies other than AUD. Failed loads, fetches and saves end up in the service
 * log.
 */
#include "app/services/exchange_service.h"

#include "platform/preferences_store.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tessary {
namespace {

using nlohmann::ordered_json;

// That is 64,800 seconds. init() multiplies it by 1,000,000 to compare microseconds, and the
// product, 64,800,000,000, needs the 64-bit type.
constexpr qint64 kStaleAfterSecs = 18 * 60 * 60;

struct ExchangeState {
    std::optional<RateTable> rates;
    std::optional<DateTime> ratesDate;
    std::optional<DateTime> fetchedAt;
    quint64 generation = 0;
};

ExchangeState& state()
{
    // Built on the first call, so it is ready even for code that runs during static initialisation
    // elsewhere.
    static ExchangeState s;
    return s;
}

ServiceTiming& timing()
{
    static ServiceTiming t;
    return t;
}

// One bad rate rejects the whole table: {"USD":"0.6","EUR":0.5} throws, and the local table goes
// with it. Integers count as numbers and become reals, so 1 is kept as 1.0.
RateTable rateTableFrom(const ordered_json& value)
{
    if (!value.is_object())
        throw std::runtime_error("\"rates\" is not an object");
    RateTable table;
    for (const auto& [code, rate] : value.items()) {
        if (!rate.is_number())
            throw std::runtime_error("rate of " + code + " is not a number");
        table.insert(QString::fromStdString(code), rate.get<double>());
    }
    return table;
}

// A string or null; anything else is a malformed document.
std::optional<QString> optionalText(const ordered_json& object, const char* key)
{
    // A missing key and an explicit null both give nullopt, so callers need not tell them apart.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" is not a string");
    return QString::fromStdString(it->get<std::string>());
}

ordered_json dateTimeJson(const std::optional<DateTime>& value)
{
    // An absent value is written as null instead of being left out; optionalText() reads it back
    // as nullopt.
    return value ? ordered_json(value->toString().toStdString()) : ordered_json(nullptr);
}

} // namespace

std::optional<double> ExchangeService::toAud(const QString& code, double amount)
{
    // Answered before the table is looked at, so AUD converts even when no rates are loaded.
    if (code == QLatin1String("AUD"))
        return amount;
    const auto rate = rateFromAud(code);
    // A zero rate counts as unknown, since dividing by it would give no usable amount.
    if (!rate || *rate == 0.0)
        return std::nullopt;
    // The table holds units per AUD, hence the division: 65.47 USD at 0.6547 is 100 AUD.
    return amount / *rate;
}

std::optional<double> ExchangeService::rateFromAud(const QString& code)
{
    if (code == QLatin1String("AUD"))
        return 1.0;
    const auto& table = state().rates;
    if (!table)
        return std::nullopt;
    // A lookup with value() would give 0.0 for an unlisted code; the iterator keeps "not listed"
    // apart from a rate.
    auto it = table->constFind(code);
    if (it == table->constEnd())
        return std::nullopt;
    return it.value();
}

const std::optional<RateTable>& ExchangeService::rates()
{
    // The reference is to the live state, so a later setRates() or refresh() changes what the
    // caller sees through it.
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

void ExchangeService::setRates(
    std::optional<RateTable> rates, std::optional<DateTime> ratesDate, std::optional<DateTime> fetchedAt)
{
    // The new state is built in full before the assignment, so the generation read here is still
    // the old one. It goes up by one even when the table is being cleared.
    state() = ExchangeState{std::move(rates), ratesDate, fetchedAt, state().generation + 1};
}

quint64 ExchangeService::generation()
{
    return state().generation;
}

QString ExchangeService::baseUrl()
{
    // The environment variable wins over the stored setting, and the setting over the default.
    return serviceBaseUrl(baseUrlVariable, baseUrlSetting, QString::fromLatin1(defaultBaseUrl));
}

void ExchangeService::setClock(Clock c)
{
    timing().clock = std::move(c);
}

void ExchangeService::setRequestTimeout(std::chrono::milliseconds timeout)
{
    timing().timeout = timeout;
}

QCoro::Task<> ExchangeService::init()
{
    loadCache();
    // Taken from the state after loading, so a fetch time held from before still counts when the
    // cache is absent or faulty.
    const auto fetched = state().fetchedAt;
    // Both sides are in microseconds. Exactly 18 hours still counts as fresh; one second more
    // leads to a fetch.
    if (fetched && timing().now().usecsSinceEpoch() - fetched->usecsSinceEpoch() <= kStaleAfterSecs * 1000000)
        co_return;
    co_await refresh();
}

QCoro::Task<bool> ExchangeService::refresh()
{
    try {
        const HttpAnswer answer
            = co_await httpGet(QUrl(baseUrl() + QStringLiteral("/latest?from=AUD")), {}, timing().timeout);
        // Without a status there was no HTTP answer to judge, and errorText gives the reason for
        // the log.
        if (!answer.status)
            throw std::runtime_error(answer.errorText.toStdString());
        if (*answer.status != 200) {
            serviceLog(QStringLiteral("[ExchangeService] refresh HTTP %1").arg(*answer.status));
            co_return false;
        }
        // Read the whole answer before touching the table, so a bad one changes nothing.
        const ordered_json body
            = ordered_json::parse(answer.body.constData(), answer.body.constData() + answer.body.size());
        if (!body.is_object())
            throw std::runtime_error("the answer is not a JSON object");
        const auto ratesIt = body.find("rates");
        if (ratesIt == body.end())
            throw std::runtime_error("the answer has no \"rates\"");
        RateTable table = rateTableFrom(*ratesIt);
        // A missing or null date becomes an empty string, which parses to an invalid QDate and is
        // stored as nullopt, so the rates are still accepted. A date of another JSON type throws
        // here, before the state is touched.
        const QDate date = QDate::fromString(optionalText(body, "date").value_or(QString()), Qt::ISODate);

        ExchangeState& s = state();
        s.rates = std::move(table);
        s.ratesDate = date.isValid() ? std::optional<DateTime>(DateTime::localMidnight(date)) : std::nullopt;
        s.fetchedAt = timing().now();
        // Must follow the assignments, because saveCache() writes out whatever the state holds. A
        // failed save is only logged, and the refresh still returns true.
        saveCache();
        serviceLog(QStringLiteral("[ExchangeService] refreshed %1 rates dated %2")
                       .arg(s.rates->size())
                       .arg(s.ratesDate ? s.ratesDate->toString() : QStringLiteral("null")));
        co_return true;
    } catch (const std::exception& e) {
        serviceLog(QStringLiteral("[ExchangeService] refresh error: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

void ExchangeService::loadCache()
{
    const auto text = platform::preferences()->getString(QString::fromLatin1(cacheKey));
    if (!text)
        return;
    try {
        const QByteArray bytes = text->toUtf8();
        const ordered_json cache = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
        if (!cache.is_object())
            throw std::runtime_error("the cache is not a JSON object");
        const auto ratesIt = cache.find("rates");
        if (ratesIt == cache.end())
            throw std::runtime_error("the cache has no \"rates\"");
        ExchangeState& s = state();
        // The table is read completely before it is assigned, so faulty rates leave all three
        // fields as they were. A fault in "date" comes later and leaves the new rates in place
        // beside the old date and fetch time.
        s.rates = rateTableFrom(*ratesIt);
        const auto date = optionalText(cache, "date");
        s.ratesDate = date ? DateTime::parse(*date) : std::nullopt;
        const auto fetched = optionalText(cache, "fetched");
        s.fetchedAt = fetched ? DateTime::parse(*fetched) : std::nullopt;
    } catch (const std::exception& e) {
        serviceLog(QStringLiteral("[ExchangeService] cache load error: ") + QString::fromUtf8(e.what()));
    }
}

void ExchangeService::saveCache()
{
    try {
        const ExchangeState& s = state();
        ordered_json cache;
        // Created up front so that an empty table is saved as {}; otherwise the key would be left
        // out and loadCache() would reject the cache.
        cache["rates"] = ordered_json::object();
        if (s.rates)
            for (auto it = s.rates->constBegin(); it != s.rates->constEnd(); ++it)
                cache["rates"][it.key().toStdString()] = it.value();
        cache["date"] = dateTimeJson(s.ratesDate);
        cache["fetched"] = dateTimeJson(s.fetchedAt);
        if (!platform::preferences()->setString(QString::fromLatin1(cacheKey), QString::fromStdString(cache.dump())))
            throw std::runtime_error("the preferences store did not keep the value");
    } catch (const std::exception& e) {
        serviceLog(QStringLiteral("[ExchangeService] cache save error: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace tessary
