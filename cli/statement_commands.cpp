// tessary-cli statement read|import|rules: a bank's statement file as Tessary reads it, and brought
// into one account in the pod or in a portfolio file.
#include "cli/cli_command.h"
#include "cli/pod_cli_session.h"

#include "app/models/format_error.h"
#include "app/models/portfolio_checks.h"
#include "app/models/portfolio_json.h"
#include "app/services/pod_service.h"
#include "app/statements/statement_command.h"
#include "app/statements/statement_fields.h"
#include "app/statements/statement_reader.h"
#include "platform/run_sync.h"

#include <nlohmann/json.hpp>

namespace tessary::cli {
namespace {

constexpr const char* kUsage
    = "statement read FILE [--format ofx|qif|csv] [--columns LIST] [--date-format dd/mm/yyyy|mm/dd/yyyy]\n"
      "  [--header|--no-header] [--separator C]   (LIST: date,amount,debit,credit,description,balance,skip)\n"
      "statement import FILE --account ID [--every] [--portfolio P.json] [the options of read]\n"
      "statement rules                            (how a transaction's kind is told from its description)";

// What parse() collects for both read and import. account and portfolio are set only when
// importing, and without a portfolio the import goes to the pod.
struct Arguments {
    QString file;
    StatementReadOptions read;
    std::optional<QString> account;
    std::optional<QString> portfolio;
    bool every = false;
};

// The arguments, or absent when they are not of the command's form.
std::optional<Arguments> parse(const QStringList& args, bool importing)
{
    Arguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only options that take the next argument belong here. --account and --portfolio count
        // only when importing; for read they fall through to the last "--" test and are refused.
        const bool takesValue = arg == QLatin1String("--format") || arg == QLatin1String("--columns")
            || arg == QLatin1String("--date-format") || arg == QLatin1String("--separator")
            || (importing && (arg == QLatin1String("--account") || arg == QLatin1String("--portfolio")));
        if (takesValue) {
            if (i + 1 >= args.size())
                return std::nullopt;
            // Steps past the value, so the loop does not see it again as an option or a file name.
            const QString& value = args[++i];
            if (arg == QLatin1String("--format")) {
                parsed.read.format = formatFromName(value);
                // A name that formatFromName does not know ends the parse, rather than passing for
                // a format that was not given.
                if (!parsed.read.format)
                    return std::nullopt;
            } else if (arg == QLatin1String("--columns")) {
                const auto columns = csvColumnsFromText(value);
                if (!columns)
                    return std::nullopt;
                parsed.read.csv.columns = *columns;
            } else if (arg == QLatin1String("--date-format")) {
                const auto order = dateOrderFromFormat(value);
                if (!order)
                    return std::nullopt;
                parsed.read.csv.dateOrder = *order;
            } else if (arg == QLatin1String("--separator")) {
                // Lets a tab be typed as the two characters \t. Exactly one character must remain:
                // ";" is accepted, while ";;" and an empty value are refused.
                const QString separator = value == QLatin1String("\\t") ? QStringLiteral("\t") : value;
                if (separator.size() != 1)
                    return std::nullopt;
                parsed.read.csv.separator = separator[0];
            } else if (arg == QLatin1String("--account")) {
                parsed.account = value;
            } else {
                // --portfolio is the one value option left at this point. A new option added to
                // takesValue needs its own branch above, or its value would land here.
                parsed.portfolio = value;
            }
        } else if (arg == QLatin1String("--header") || arg == QLatin1String("--no-header")) {
            // The later of the two flags wins; with neither, the header option keeps its default.
            parsed.read.csv.header = arg == QLatin1String("--header");
        } else if (importing && arg == QLatin1String("--every")) {
            parsed.every = true;
        } else if (arg.startsWith(QLatin1String("--")) || !parsed.file.isEmpty()) {
            // Reached by unknown options, by import's options given to read, and by a second file
            // name.
            return std::nullopt;
        } else {
            parsed.file = arg;
        }
    }
    // An import must name its account; importStatement() relies on this when it dereferences
    // account.
    if (parsed.file.isEmpty() || (importing && !parsed.account))
        return std::nullopt;
    return parsed;
}

// Builds the JSON that read prints, with the keys in the order they are set here. Currency,
// closing balance and closing date become null when the statement has none.
nlohmann::ordered_json statementJson(const Statement& s)
{
    nlohmann::ordered_json out;
    out["format"] = formatName(s.format).toStdString();
    out["currency"] = s.currency ? nlohmann::ordered_json(s.currency->toStdString()) : nullptr;
    out["closingBalance"] = s.closingBalance ? nlohmann::ordered_json(*s.closingBalance) : nullptr;
    out["closingDate"]
        = s.closingDate ? nlohmann::ordered_json(s.closingDate->toString(Qt::ISODate).toStdString()) : nullptr;
    // Made an array up front, so a statement without transactions prints [] and not null.
    out["transactions"] = nlohmann::ordered_json::array();
    // nlohmann turns a list of pairs that each start with a string into an object, so each
    // transaction becomes one object with five keys.
    for (const StatementTransaction& t : s.transactions)
        out["transactions"].push_back({{"date", t.date.toString(Qt::ISODate).toStdString()}, {"amount", t.amount},
            {"description", t.description.toStdString()}, {"kind", kindName(t.kind).toStdString()},
            {"sourceId", t.sourceId.toStdString()}});
    return out;
}

// Reads and prints a statement without touching an account. The JSON is written only after the
// whole file has been read, so a StatementError leaves stdout empty.
int read(const QStringList& args)
{
    const std::optional<Arguments> parsed = parse(args, false);
    if (!parsed)
        return usageError("statement");
    try {
        const Statement statement = readStatementFile(parsed->file, parsed->read);
        writeOut(QByteArray::fromStdString(statementJson(statement).dump(2) + "\n"));
        return kExitOk;
    } catch (const StatementError& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

// onStdout is false when stdout already carries the portfolio JSON, which the count line would
// spoil. The reconciliation goes to stderr in both cases.
void report(const StatementImportOutcome& outcome, const QString& currency, bool onStdout)
{
    const QString imported
        = QStringLiteral("Imported %1 entries (%2 already there).\n").arg(outcome.added).arg(outcome.alreadyThere);
    if (onStdout)
        writeOut(imported);
    else
        writeErr(imported);
    writeErr(reconciliationText(outcome.reconciliation, currency) + QLatin1Char('\n'));
}

// The callers have checked accountFound before they ask, so AUD is only the fallback for an id
// that is not in the list.
QString currencyOf(const QList<Account>& accounts, const QString& id)
{
    for (const Account& a : accounts)
        if (a.id() == id)
            return a.currency();
    return QStringLiteral("AUD");
}

QString noAccount(const QString& id, const QString& where)
{
    return QStringLiteral("no account with the id \"%1\" in %2").arg(id, where);
}

// Applies the command to the accounts of a portfolio file and prints the resulting portfolio on
// stdout; the file itself is not written. A StatementError is not caught here but passes to
// importStatement().
int importIntoPortfolio(
    const Arguments& args, const AppProvider::Command& command, const std::shared_ptr<StatementImportOutcome>& outcome)
{
    const auto read = readInputFile(*args.portfolio);
    if (const QString* error = std::get_if<QString>(&read))
        return fail(*error);
    // Refers into read, which must outlive it; decodePortfolio in turn gets a view of these bytes,
    // not a copy.
    const QByteArray& bytes = std::get<QByteArray>(read);
    try {
        const QList<Account> accounts = decodePortfolio(std::string_view(bytes.constData(), size_t(bytes.size())));
        // Checked before the replay, so the statement is not applied to a portfolio that already
        // has a problem.
        if (const std::optional<QString> problem = portfolioProblem(accounts))
            return fail(*problem);
        const QList<Account> result = AppProvider::replayed(accounts, {command});
        // accountFound means something only after replayed() has run the command, since that is
        // what fills in the outcome. The test comes before writeOut, so an unknown id prints no
        // portfolio.
        if (!outcome->accountFound)
            return fail(noAccount(*args.account, *args.portfolio));
        writeOut(QByteArray::fromStdString(encodePortfolio(result, PortfolioLayout::backup) + "\n"));
        report(*outcome, currencyOf(result, *args.account), false);
        return kExitOk;
    } catch (const FormatError& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

// Reads the statement in full, wraps it in a command, then replays that command on either a
// portfolio file or the pod's accounts. The shared outcome carries the counts, the reconciliation
// and whether the account was found from the command back to report().
int importStatement(const QStringList& args)
{
    const std::optional<Arguments> parsed = parse(args, true);
    if (!parsed)
        return usageError("statement");
    // Declared outside the try because the command below needs it; after the catch has returned,
    // it is sure to hold a value.
    std::optional<Statement> statement;
    try {
        statement = readStatementFile(parsed->file, parsed->read);
    } catch (const StatementError& e) {
        return fail(QString::fromUtf8(e.what())); // nothing half-read is applied
    }
    // Shared between the command, which fills it in, and the code below, which reads it after the
    // replay.
    auto outcome = std::make_shared<StatementImportOutcome>();
    const AppProvider::Command command = importStatementCommand(
        *parsed->account, std::move(*statement), StatementImportOptions{.everyTransaction = parsed->every}, outcome);
    try {
        if (parsed->portfolio)
            return importIntoPortfolio(*parsed, command, outcome);
    } catch (const StatementError& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return runPodCommand([&] {
        // The change is worked out inside the callback, from the accounts that changeStored hands
        // over, not from a list loaded earlier.
        QList<Account> written = platform::runSync(PodService::changeStored([&](const QList<Account>& stored) {
            QList<Account> changed = AppProvider::replayed(stored, {command});
            // Throwing leaves the callback without a list to store, so an unknown account does not
            // come back as an unchanged portfolio.
            if (!outcome->accountFound)
                throw StatementError(noAccount(*parsed->account, QStringLiteral("your Pod")));
            return changed;
        }));
        // Nothing else goes to stdout on this path, so the count line can.
        report(*outcome, currencyOf(written, *parsed->account), true);
        return kExitOk;
    });
}

int statementCommand(const QStringList& args)
{
    if (args.isEmpty())
        return usageError("statement");
    if (args.first() == QLatin1String("read"))
        return read(args.mid(1));
    if (args.first() == QLatin1String("import"))
        return importStatement(args.mid(1));
    // Takes no further arguments: "statement rules x" ends in the usage error below.
    if (args.first() == QLatin1String("rules") && args.size() == 1) {
        writeOut(kindRulesText());
        return kExitOk;
    }
    return usageError("statement");
}

// The only link to statementCommand(): this object hands over name, usage and function while
// static objects are being initialised.
const CommandRegistration registration{{"statement", kUsage, &statementCommand}};

} // namespace
} // namespace tessary::cli
