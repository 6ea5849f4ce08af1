// tessary-cli quotes [--force] SYMBOL…: share prices as the app holds them, from the same cache.
#include "cli/cli_command.h"

#include "app/services/price_service.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

namespace tessary::cli {
namespace {

using nlohmann::ordered_json;

// Sorts flags from symbols first, so a bad command line ends before any service starts. After that
// init() has to finish before refresh(), and refresh() before the quotes are read back one by one
// for the output.
int runQuotes(const QStringList& args)
{
    bool force = false;
    QStringList symbols;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--force"))
            force = true;
        else if (arg.startsWith(QLatin1String("--")))
            return usageError("quotes");
        else
            symbols.append(arg);
    }
    if (symbols.isEmpty())
        return usageError("quotes");

    QCoro::waitFor(PriceService::init());
    QCoro::waitFor(PriceService::refresh(symbols, force));

    ordered_json out = ordered_json::object();
    for (const QString& given : symbols) {
        // " cba.ax " is looked up and printed as CBA.AX, so two spellings of one symbol end up
        // under a single key. An argument of blanks only gets no entry.
        const QString symbol = given.trimmed().toUpper();
        if (symbol.isEmpty())
            continue;
        const auto quote = PriceService::quote(symbol);
        // A symbol without a quote keeps this null in the output and the exit code is still
        // kExitOk, so callers must check each value.
        ordered_json value(nullptr);
        if (quote) {
            value = ordered_json::object();
            value["price"] = quote->price;
            if (quote->currency)
                value["currency"] = quote->currency->toStdString();
            value["fetched"] = quote->fetched.toString().toStdString();
        }
        out[symbol.toStdString()] = value;
    }
    writeOut(QByteArray::fromStdString(out.dump(2) + "\n"));
    return kExitOk;
}

const CommandRegistration registration(
    {"quotes", "quotes [--force] SYMBOL...    share prices (cached; fetched when 6 hours old or forced)", &runQuotes});

} // namespace
} // namespace tessary::cli
