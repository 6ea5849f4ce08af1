#pragma once

#include "app/statements/statement.h"
#include "app/statements/statement_fields.h"

#include <QChar>
#include <QList>

namespace tessary {

enum class CsvColumn { date, amount, debit, credit, description, balance, skip };

// "date,amount,description,balance": the columns in order, or absent when a name is unknown.
std::optional<QList<CsvColumn>> csvColumnsFromText(QStringView text);

struct CsvOptions {
    // Empty: taken from the header row's names, or for a file without one date, amount,
    // description (and balance, when rows have four fields).
    QList<CsvColumn> columns;
    std::optional<bool> header; // absent: a first row whose date does not read is a header
    DateOrder dateOrder = DateOrder::either;
    QChar separator = QLatin1Char(',');
};

// Raises naming the line (and column) that is wrong.
Statement readCsv(const QString& text, const CsvOptions& options);

// The columns and header readCsv would take for the file, and its first records as fields, for
// the user to name the columns from. Columns it cannot tell are `skip`. Raises on a broken quote.
struct CsvLayout {
    QList<CsvColumn> columns;
    bool header = false;
    QList<QStringList> sample; // the first records, the header among them
};
CsvLayout csvLayout(const QString& text, const CsvOptions& options, int sampleRows);

} // namespace tessary
