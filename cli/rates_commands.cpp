// tessary-cli rates [--refresh]: the exchange-rate table as the app holds it, from the same cache.
#include "cli/cli_command.h"

#include "app/services/exchange_service.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

namespace tessary::cli {
namespace {

using nlohmann::ordered_json;

// An absent time becomes an explicit JSON null, so "date" and "fetched" are present in the output
// either way.
ordered_json dateTimeJson(const std::optional<DateTime>& value)
{
    return value ? ordered_json(value->toString().toStdString()) : ordered_json(nullptr);
}

// Waits for init() before anything else touches ExchangeService. The refresh runs only on request
// and before the table is read, so the output shows its result.
int runRates(const QStringList& args)
{
    bool refresh = false;
    for (const QString& arg : args) {
        if (arg != QLatin1String("--refresh"))
            return usageError("rates");
        refresh = true;
    }
    QCoro::waitFor(ExchangeService::init());
    if (refresh)
        QCoro::waitFor(ExchangeService::refresh());

    // The table is optional: without one the command fails here and writes nothing to stdout.
    const auto& rates = ExchangeService::rates();
    if (!rates)
        return fail(QStringLiteral("no exchange rates available"));
    ordered_json out;
    out["date"] = dateTimeJson(ExchangeService::ratesDate());
    out["fetched"] = dateTimeJson(ExchangeService::fetchedAt());
    // Set to an object before the loop, so an empty table prints as {} and not as a missing key.
    out["rates"] = ordered_json::object();
    for (auto it = rates->constBegin(); it != rates->constEnd(); ++it)
        out["rates"][it.key().toStdString()] = it.value();
    writeOut(QByteArray::fromStdString(out.dump(2) + "\n"));
    return kExitOk;
}

const CommandRegistration registration(
    {"rates", "rates [--refresh]    exchange rates from AUD (cached; fetched when stale or asked)", &runRates});

} // namespace
} // namespace tessary::cli
