#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tessary::money_format {

// "#,##0.00": grouped by thousands, exactly two decimals, an exact half rounding away from zero.
QString formatMoney(double amount);
// "#,##0.####": grouped, up to four decimals, trailing zeros (and a bare point) dropped.
QString formatUnits(double units);
// Exactly `decimals` decimals, ungrouped, rounded as formatMoney (rates: "4.50").
QString formatFixed(double value, int decimals);
// Reads what the forms write back (commas removed, white space trimmed); absent when not a number.
std::optional<double> parseNum(QStringView text);
QString currencySymbol(const QString& code);
QString formatCurrencyAmount(const QString& code, double amount);

} // namespace tessary::money_format
