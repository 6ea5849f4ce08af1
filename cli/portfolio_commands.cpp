// tessary-cli portfolio check|summary|series: read a portfolio file, replay it, show what the app shows.
#include "cli/cli_command.h"

#include "app/models/account_series.h"
#include "app/models/format_error.h"
#include "app/models/json_writer.h"
#include "app/models/money_format.h"
#include "app/models/portfolio_checks.h"
#include "app/models/portfolio_json.h"
#include "app/services/exchange_service.h"
#include "app/services/portfolio_service.h"
#include "app/services/series_rates.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace tessary::cli {
namespace {

constexpr const char* kUsage = "portfolio check FILE\n"
                               "portfolio summary FILE [--now YYYY-MM-DDTHH:MM:SS] [--rates RATES.json]\n"
                               "portfolio series FILE [--account ID] [--from DATE] [--to DATE] [--rates RATES.json]";

// The file's accounts, each replayed from its history; an error text when the file does not read.
std::variant<QList<Account>, QString> loadReplayed(const QString& path)
{
    const auto read = readInputFile(path);
    if (const QString* error = std::get_if<QString>(&read))
        return *error;
    // The bytes are borrowed from the variant, which has to outlive the string view passed to the
    // decoder below.
    const QByteArray& bytes = std::get<QByteArray>(read);
    try {
        QList<Account> accounts = decodePortfolio(std::string_view(bytes.constData(), size_t(bytes.size())));
        // The decoded accounts are checked before the replay, so a portfolio with a known problem
        // is reported and not rebuilt.
        if (const std::optional<QString> problem = portfolioProblem(accounts))
            return *problem;
        // Each account is replaced by one rebuilt from its own events. This happens inside the try
        // block, so a FormatError thrown during the replay also comes back as text.
        for (Account& a : accounts)
            a = a.rebuilt(a.events());
        return accounts;
    } catch (const FormatError& e) {
        return QString::fromUtf8(e.what());
    }
}

// The result is reversed from what one might expect: nullopt means success, and a string is the
// reason for failure.
std::optional<QString> loadRates(const QString& path)
{
    const auto read = readInputFile(path);
    if (const QString* error = std::get_if<QString>(&read))
        return *error;
    const QByteArray& bytes = std::get<QByteArray>(read);
    // The last argument turns exceptions off, so malformed JSON comes back as a discarded value
    // and is refused below along with arrays and bare values.
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return QStringLiteral("%1: not a JSON object of rates").arg(path);
    RateTable table;
    for (const auto& [code, rate] : json.items()) {
        if (!rate.is_number())
            return QStringLiteral("%1: the rate of \"%2\" is not a number").arg(path, QString::fromStdString(code));
        table.insert(QString::fromStdString(code), rate.get<double>());
    }
    // Installed after every entry has passed. One bad rate returns earlier and leaves the rates in
    // force as they were.
    ExchangeService::setRates(table);
    return std::nullopt;
}

// The replayed accounts of `path`, with the rates of `ratesPath` in force when one is given.
std::variant<QList<Account>, QString> loadWithRates(const QString& path, const std::optional<QString>& ratesPath)
{
    // The portfolio is read first, so its error is the one reported when both files are bad, and
    // the rates are not changed for a portfolio that does not load.
    auto loaded = loadReplayed(path);
    if (std::holds_alternative<QString>(loaded) || !ratesPath)
        return loaded;
    if (const std::optional<QString> error = loadRates(*ratesPath))
        return *error;
    return loaded;
}

// Writes null for a missing number instead of dropping the key, so every account in the summary
// has the same set of keys.
void optionalNumber(JsonWriter& out, std::string_view key, const std::optional<double>& value)
{
    out.key(key);
    if (value)
        out.value(*value);
    else
        out.null();
}

// Builds a JSON array with one object per account, keys in the order written here. The time is
// passed in, so the figures that depend on the financial year can be worked out for a chosen
// moment with --now.
std::string summarise(const QList<Account>& accounts, const DateTime& now)
{
    JsonWriter out(JsonWriter::Layout::pretty);
    out.beginArray();
    for (const Account& a : accounts) {
        out.beginObject();
        out.key("id");
        out.value(QStringView(a.id()));
        out.key("name");
        out.value(QStringView(a.name()));
        out.key("type");
        out.value(QStringView(name(a.type())));
        out.key("currency");
        out.value(QStringView(a.currency()));
        out.key("holding");
        out.value(QStringView(a.holdingStr()));
        out.key("rate");
        out.value(QStringView(a.rateStr()));
        out.key("interestFY");
        out.value(QStringView(a.interestFYStr(now)));
        optionalNumber(out, "nativeValue", PortfolioService::nativeValue(a));
        optionalNumber(out, "audValue", PortfolioService::audValue(a));
        optionalNumber(out, "changeSinceFYStart", PortfolioService::changeSinceFYStart(a, now));
        optionalNumber(out, "estimatedMonthly", PortfolioService::estimatedMonthly(a));
        out.key("events");
        out.beginArray();
        // Taken once per account, as all its events are described with the same currency symbol.
        const QString symbol = money_format::currencySymbol(a.currency());
        for (const AccountEvent& e : a.events())
            out.value(QStringView(e.describe(symbol, a.symbol())));
        out.endArray();
        out.endObject();
    }
    out.endArray();
    return out.take();
}

int check(const QStringList& args)
{
    if (args.size() != 1)
        return usageError("portfolio");
    auto loaded = loadReplayed(args[0]);
    if (auto* error = std::get_if<QString>(&loaded))
        return fail(*error);
    writeOut(
        QByteArray::fromStdString(encodePortfolio(std::get<QList<Account>>(loaded), PortfolioLayout::backup) + "\n"));
    return kExitOk;
}

int summary(const QStringList& args)
{
    QString file;
    std::optional<DateTime> now;
    std::optional<QString> ratesPath;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if ((arg == QLatin1String("--now") || arg == QLatin1String("--rates")) && i + 1 < args.size()) {
            const QString& value = args[++i];
            if (arg == QLatin1String("--rates")) {
                ratesPath = value;
                continue;
            }
            now = DateTime::parse(value);
            if (!now || now->isUtc())
                return usageError("portfolio");
        } else if (arg.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            return usageError("portfolio");
        } else {
            file = arg;
        }
    }
    if (file.isEmpty())
        return usageError("portfolio");
    auto loaded = loadWithRates(file, ratesPath);
    if (auto* error = std::get_if<QString>(&loaded))
        return fail(*error);
    writeOut(
        QByteArray::fromStdString(summarise(std::get<QList<Account>>(loaded), now.value_or(DateTime::now())) + "\n"));
    return kExitOk;
}

// The shortest text that reads back as the same number.
void appendNumber(QByteArray& out, double value)
{
    // Room enough for any double in its shortest form, which needs at most 24 characters, as in
    // -2.2250738585072014e-308. to_chars ignores the locale, so the decimal sign is always a point
    // and cannot be mistaken for a CSV comma. It writes no terminating zero, so the length comes
    // from the end pointer.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end - buffer : 0);
}

// Quotes a CSV field just when it holds a comma, a quote or a line break. Quotes inside are
// doubled: a,"b" is written as "a,""b""".
void appendField(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r')) {
        out.append(utf8);
        return;
    }
    out.append('"');
    // replace() changes the array it is called on, so it works on a copy of the constant original.
    out.append(QByteArray(utf8).replace("\"", "\"\""));
    out.append('"');
}

int series(const QStringList& args)
{
    QString file;
    std::optional<QString> accountId;
    std::optional<QString> ratesPath;
    std::optional<DateTime> from;
    std::optional<DateTime> until; // exclusive
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool option = arg == QLatin1String("--account") || arg == QLatin1String("--from")
            || arg == QLatin1String("--to") || arg == QLatin1String("--rates");
        if (option && i + 1 < args.size()) {
            const QString& value = args[++i];
            if (arg == QLatin1String("--account")) {
                accountId = value;
            } else if (arg == QLatin1String("--rates")) {
                ratesPath = value;
            } else {
                const auto date = DateTime::parse(value);
                if (!date)
                    return usageError("portfolio");
                // A day alone takes in the whole of that day.
                const bool dayOnly = !value.contains(QLatin1Char('T'));
                if (arg == QLatin1String("--from"))
                    from = date;
                else
                    until = dayOnly ? DateTime::localMidnight(date->date().addDays(1))
                                    : DateTime::fromUsecsSinceEpoch(date->usecsSinceEpoch() + 1, date->isUtc());
            }
        } else if (arg.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            return usageError("portfolio");
        } else {
            file = arg;
        }
    }
    if (file.isEmpty())
        return usageError("portfolio");
    auto loaded = loadWithRates(file, ratesPath);
    if (auto* error = std::get_if<QString>(&loaded))
        return fail(*error);
    const QList<Account>& accounts = std::get<QList<Account>>(loaded);
    if (accountId
        && std::none_of(accounts.cbegin(), accounts.cend(), [&](const Account& a) { return a.id() == *accountId; }))
        return fail(QStringLiteral("no account with the id \"%1\"").arg(*accountId));

    QByteArray out("date,account,value,currency,value_aud\n");
    for (const Account& a : accounts) {
        if (accountId && a.id() != *accountId)
            continue;
        for (const SeriesPoint& p : AccountSeries::of(a, latestRates()).points) {
            if ((from && p.date < *from) || (until && !(p.date < *until)))
                continue;
            out.append(p.date.toString().toLatin1());
            out.append(',');
            appendField(out, a.id());
            out.append(',');
            if (p.value)
                appendNumber(out, *p.value);
            out.append(',');
            appendField(out, a.currency());
            out.append(',');
            if (p.valueAud)
                appendNumber(out, *p.valueAud);
            out.append('\n');
        }
    }
    writeOut(out);
    return kExitOk;
}

// Picks the subcommand by its first argument and passes on the rest. Unlike the pod commands, none
// of these restores a login, as they work on local files.
int run(const QStringList& args)
{
    if (args.isEmpty())
        return usageError("portfolio");
    if (args[0] == QLatin1String("check"))
        return check(args.mid(1));
    if (args[0] == QLatin1String("summary"))
        return summary(args.mid(1));
    if (args[0] == QLatin1String("series"))
        return series(args.mid(1));
    return usageError("portfolio");
}

const CommandRegistration registration({"portfolio", kUsage, &run});

} // namespace
} // namespace tessary::cli
