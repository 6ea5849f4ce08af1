/*
 * Turns delimited text into a Statement of dated, signed transactions, or into a layout preview
 * from which a user can name the columns. Both paths split the text into rows, decide whether the
 * first row is a header, and take the columns from the options or guess them, so a preview agrees
 * with a later read under the same options. Reading then makes two passes: the first collects
 * every date to settle one day and month order, the second builds a transaction from each row.
 * Input that cannot be read raises StatementError, with the line where one row is at fault.
 */
#include "app/statements/csv_reader.h"

#include <QStringList>

#include <algorithm>

namespace tessary {
namespace {

// One record. The line is the 1-based line on which it starts, which is not its index once blank
// lines or quoted line breaks occur.
struct Row {
    int line = 0;
    QStringList fields;
};

QString located(int line, const QString& message)
{
    return QStringLiteral("line %1: ").arg(line) + message;
}

// Records with quoted fields ("" inside quotes is a quote; quotes may hold separators and line
// breaks). Blank lines are left out.
QList<Row> splitRows(const QString& text, QChar separator)
{
    QList<Row> rows;
    Row row{1, {}};
    QString field;
    bool quoted = false;
    // Outlives the closing quote: a quoted field keeps its inner blanks in endField, and nothing
    // but blanks may follow it before the separator.
    bool wasQuoted = false;
    int line = 1;
    auto endField = [&] {
        row.fields.append(wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        // A blank line arrives as one empty field and is dropped, as is the empty record after a
        // final line break. A line holding just a separator gives two fields and stays.
        if (!(row.fields.size() == 1 && row.fields[0].isEmpty()))
            rows.append(row);
        row = Row{line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // The first quote of a doubled pair is kept and the second stepped over, so the
                // field stays open.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            // Blanks before an opening quote are discarded. A quote after other unquoted text, as
            // in 5" pipe, misses this branch and is kept as a plain character.
            field.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            // Counted before endRow, which stamps the next row with this number.
            ++line;
            endRow();
        } else if (c != QLatin1Char('\r')) {
            if (wasQuoted && !c.isSpace())
                throw StatementError(located(line, QStringLiteral("text follows a closing quote")));
            field += c;
        }
    }
    // Names the line where the row began, because the counter has by now run on to the end of the
    // text.
    if (quoted)
        throw StatementError(located(row.line, QStringLiteral("a quoted field is never closed")));
    // The last row may have no line break after it.
    endRow();
    return rows;
}

const QList<std::pair<CsvColumn, QStringList>>& headerNames()
{
    static const QList<std::pair<CsvColumn, QStringList>> names{
        {CsvColumn::date, {"date", "transaction date", "posted date", "posting date", "effective date", "value date"}},
        {CsvColumn::amount, {"amount", "transaction amount", "value"}},
        {CsvColumn::debit, {"debit", "debits", "debit amount", "withdrawal", "withdrawals", "money out"}},
        {CsvColumn::credit, {"credit", "credits", "credit amount", "deposit", "deposits", "money in"}},
        {CsvColumn::description,
            {"description", "narrative", "details", "transaction details", "memo", "payee", "particulars"}},
        {CsvColumn::balance, {"balance", "running balance"}},
    };
    return names;
}

// Gives one entry per header field, so positions match those in the data rows. The first field to
// claim a column keeps it: "Date, Value Date, Amount" becomes date, skip, amount.
QList<CsvColumn> columnsFromHeader(const Row& header)
{
    QList<CsvColumn> columns;
    for (const QString& field : header.fields) {
        const QString name = field.trimmed().toLower();
        CsvColumn column = CsvColumn::skip;
        for (const auto& [c, words] : headerNames())
            if (words.contains(name) && !columns.contains(c))
                column = c;
        columns.append(column);
    }
    return columns;
}

// Accepts a date that reads in either order, since the file's own order is not settled yet. The
// line number 0 is never shown, as the errors end here.
bool looksLikeDate(const QString& text)
{
    try {
        parseStatementDate(RawDate{text, 0}, DateOrder::dayFirst);
        return true;
    } catch (const StatementError&) {
        try {
            parseStatementDate(RawDate{text, 0}, DateOrder::monthFirst);
            return true;
        } catch (const StatementError&) {
            return false;
        }
    }
}

// Needs at least one row, because the fallback is evaluated even when the option is set. With no
// columns named, the date is looked for in the first field. If the option is absent, named columns
// without a date, or a first row too short to reach it, count as a header.
bool headerFirst(const QList<Row>& rows, const CsvOptions& options)
{
    const qsizetype dateColumn = options.columns.isEmpty() ? 0 : options.columns.indexOf(CsvColumn::date);
    return options.header.value_or(
        dateColumn < 0 || dateColumn >= rows[0].fields.size() || !looksLikeDate(rows[0].fields[dateColumn]));
}

// From the header's names, or for a file without one date, amount, description (and balance);
// empty when a file without a header has another number of fields.
QList<CsvColumn> guessedColumns(const QList<Row>& rows, bool header)
{
    if (header)
        return columnsFromHeader(rows[0]);
    if (rows[0].fields.size() == 3 || rows[0].fields.size() == 4)
        return QList<CsvColumn>{CsvColumn::date, CsvColumn::amount, CsvColumn::description, CsvColumn::balance}.first(
            rows[0].fields.size());
    return {};
}

QString columnName(CsvColumn column)
{
    // Indexed by the enum's value, so the names must keep the order of CsvColumn.
    static const char* names[] = {"date", "amount", "debit", "credit", "description", "balance", "skip"};
    return QString::fromLatin1(names[int(column)]);
}

} // namespace

// Names match in lower case only, apart from blanks around them, and one unknown or empty name
// rejects the whole text. The loop relies on skip being the last enumerator.
std::optional<QList<CsvColumn>> csvColumnsFromText(QStringView text)
{
    QList<CsvColumn> columns;
    for (QStringView name : text.split(QLatin1Char(','))) {
        bool known = false;
        for (int c = 0; c <= int(CsvColumn::skip); ++c)
            if (name.trimmed() == columnName(CsvColumn(c))) {
                columns.append(CsvColumn(c));
                known = true;
            }
        if (!known)
            return std::nullopt;
    }
    return columns;
}

Statement readCsv(const QString& text, const CsvOptions& options)
{
    QList<Row> rows = splitRows(text, options.separator);
    if (rows.isEmpty())
        throw StatementError(QStringLiteral("the file holds no rows"));
    const bool header = headerFirst(rows, options);
    QList<CsvColumn> columns = options.columns.isEmpty() ? guessedColumns(rows, header) : options.columns;
    if (columns.isEmpty())
        throw StatementError(located(
            rows[0].line, QStringLiteral("%1 fields and no header: name the columns").arg(rows[0].fields.size())));
    const bool hasAmount = columns.contains(CsvColumn::amount);
    // Applies to named and guessed columns alike. The lookup of the date field below depends on
    // it, as a missing column would give index -1.
    if (!columns.contains(CsvColumn::date)
        || (!hasAmount && !columns.contains(CsvColumn::debit) && !columns.contains(CsvColumn::credit)))
        throw StatementError(header && options.columns.isEmpty()
                ? located(rows[0].line, QStringLiteral("the header names no date or amount column: name the columns"))
                : QStringLiteral("the columns need a date and an amount (or debit and credit)"));
    if (header)
        rows.removeFirst();

    QList<RawDate> dates;
    for (const Row& row : rows) {
        // Extra fields at the end of a row are ignored, but a shorter row would be indexed past
        // its end below.
        if (row.fields.size() < columns.size())
            throw StatementError(located(row.line,
                QStringLiteral("%1 fields where the columns name %2").arg(row.fields.size()).arg(columns.size())));
        dates.append(RawDate{row.fields[columns.indexOf(CsvColumn::date)], row.line});
    }
    // One order serves the whole file, so it is resolved from all dates together before any is
    // converted. The list stays parallel to the rows, and index r below fits both.
    const DateOrder order = resolveDateOrder(dates, options.dateOrder);

    Statement result;
    result.format = StatementFormat::csv;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        StatementTransaction t;
        t.date = parseStatementDate(dates[r], order);
        std::optional<double> amount;
        QStringList description;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString& field = row.fields[c];
            const CsvColumn column = columns[c];
            if (column == CsvColumn::description && !field.isEmpty())
                description.append(field);
            if (column != CsvColumn::amount && column != CsvColumn::debit && column != CsvColumn::credit
                && column != CsvColumn::balance)
                continue;
            // An empty debit, credit or balance counts as absent, as when a row fills just one
            // side. An empty amount still goes to the parser.
            if (field.isEmpty() && column != CsvColumn::amount)
                continue;
            const std::optional<double> value = parseStatementAmount(field);
            if (!value)
                throw StatementError(located(row.line,
                    QStringLiteral("the %1 \"%2\" (column %3) is not an amount")
                        .arg(columnName(column), field)
                        .arg(c + 1)));
            // Debit and credit columns set the sign themselves, whatever sign the file writes: a
            // debit of 20 or -20 counts as -20, and a row with debit 20 and credit 5 comes to -15.
            if (column == CsvColumn::balance)
                t.balance = value;
            else if (column == CsvColumn::amount)
                amount = *value;
            else
                amount = amount.value_or(0) + (column == CsvColumn::credit ? std::abs(*value) : -std::abs(*value));
        }
        if (!amount)
            throw StatementError(located(row.line, QStringLiteral("neither a debit nor a credit")));
        t.amount = *amount;
        t.description = description.join(QLatin1Char(' '));
        t.kind = kindFromDescription(t.description);
        result.transactions.append(std::move(t));
    }
    // The closing balance is the running balance of the latest row, whichever way the file runs.
    const QList<StatementTransaction>& ts = result.transactions;
    // Compares just the two ends, and equal dates count as oldest first. Of three rows, the loop
    // visits 0, 1, 2 when the newest comes first and 2, 1, 0 otherwise, passing over rows without
    // a balance.
    const bool newestFirst = ts.size() > 1 && ts.first().date > ts.last().date;
    for (qsizetype k = 0; k < ts.size(); ++k) {
        const StatementTransaction& t = ts[newestFirst ? k : ts.size() - 1 - k];
        if (t.balance) {
            result.closingBalance = t.balance;
            result.closingDate = t.date;
            break;
        }
    }
    assignHashedSourceIds(result.transactions);
    return result;
}

// Makes the same header and column decisions as readCsv but does not judge them: text without rows
// gives an empty layout, and a missing date or amount column raises nothing.
CsvLayout csvLayout(const QString& text, const CsvOptions& options, int sampleRows)
{
    const QList<Row> rows = splitRows(text, options.separator);
    CsvLayout layout;
    if (rows.isEmpty())
        return layout;
    layout.header = headerFirst(rows, options);
    layout.columns = options.columns.isEmpty() ? guessedColumns(rows, layout.header) : options.columns;
    qsizetype width = 0;
    for (const Row& row : rows.first(std::min<qsizetype>(sampleRows, rows.size()))) {
        layout.sample.append(row.fields);
        width = std::max(width, row.fields.size());
    }
    // Pads to the widest sampled row so that each sampled field has a column. Rows of five fields
    // without a header, for which nothing is guessed, get five skips.
    while (layout.columns.size() < width)
        layout.columns.append(CsvColumn::skip);
    return layout;
}

} // namespace tessary
