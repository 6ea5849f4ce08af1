#pragma once

#include "app/statements/csv_reader.h"
#include "app/statements/statement.h"

#include <QByteArrayView>

namespace tessary {

struct StatementReadOptions {
    std::optional<StatementFormat> format; // absent: found from the file's first line
    CsvOptions csv; // its date order serves QIF files too
};

// The file's text: UTF-8 (without its byte-order mark) where the bytes are, else Latin-1.
QString decodedStatementText(QByteArrayView bytes);

// The format a file's text shows: an OFX header or element, a QIF !Type line, else CSV.
StatementFormat detectStatementFormat(QStringView text);

// The whole file read, or StatementError; a file larger than kMaxStatementBytes is refused.
Statement readStatement(QByteArrayView bytes, const StatementReadOptions& options);
Statement readStatementFile(const QString& path, const StatementReadOptions& options);

} // namespace tessary
