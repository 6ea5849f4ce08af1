#pragma once

#include "app/statements/statement.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tessary {

// How a file writes its day and month; `either` lets the file's own dates decide.
enum class DateOrder { either, dayFirst, monthFirst };

// "dd/mm/yyyy", "mm/dd/yy", "yyyy-mm-dd"…: only the order of the day and the month matters.
std::optional<DateOrder> dateOrderFromFormat(QStringView format);

// A date as the file wrote it, with the line it stands on.
struct RawDate {
    QString text;
    int line = 0;
};

// The order the dates follow: stated, or told apart by a day above 12 in either place (day first
// where nothing tells, as Australian banks write). Raises when the file's dates disagree.
DateOrder resolveDateOrder(const QList<RawDate>& dates, DateOrder stated);
// Raises naming the line when the text is no date in that order (a four-digit year first is always
// year, month, day; eight digits are yyyymmdd).
QDate parseStatementDate(const RawDate& date, DateOrder order);

// "+12.50", "-1,234.00", "$5.00", "(7.25)": a signed amount, or absent when the text is none.
std::optional<double> parseStatementAmount(QStringView text);

// The kind a description gives when the file has no transaction type: the first rule whose words
// stand in the description (whole words, any case) decides; otherwise `other`.
struct KindRule {
    QString words;
    TransactionKind kind;
};
const QList<KindRule>& kindRules();
TransactionKind kindFromDescription(QStringView description);
// The rule table as the user reads it, one rule a line.
QString kindRulesText();

// Gives every transaction without a source id a hash of its date, amount, description and running
// balance, numbered among identical ones of the same day, so the same file always gives the same ids.
void assignHashedSourceIds(QList<StatementTransaction>& transactions);

} // namespace tessary
