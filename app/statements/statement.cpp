/*
 * Maps statement formats and transaction kinds to lower-case names and back. The reverse lookups
 * compare with what the forward functions return, so a spelling lives in one place, but a new enum
 * value must also join the loop's list to be found by name.
 */
#include "app/statements/statement.h"

namespace tessary {

QString formatName(StatementFormat format)
{
    switch (format) {
    case StatementFormat::ofx:
        return QStringLiteral("ofx");
    case StatementFormat::qif:
        return QStringLiteral("qif");
    case StatementFormat::csv:
        break;
    }
    return QStringLiteral("csv");
}

std::optional<StatementFormat> formatFromName(QStringView name)
{
    for (StatementFormat f : {StatementFormat::ofx, StatementFormat::qif, StatementFormat::csv})
        if (name.compare(formatName(f), Qt::CaseInsensitive) == 0)
            return f;
    // A second name for ofx, so formatName does not give "qfx" back.
    if (name.compare(QLatin1String("qfx"), Qt::CaseInsensitive) == 0)
        return StatementFormat::ofx;
    return std::nullopt;
}

QString kindName(TransactionKind kind)
{
    switch (kind) {
    case TransactionKind::interest:
        return QStringLiteral("interest");
    case TransactionKind::fee:
        return QStringLiteral("fee");
    case TransactionKind::other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<TransactionKind> kindFromName(QStringView name)
{
    // Unlike format names, kind names must match in case: "Fee" gives nothing.
    for (TransactionKind k : {TransactionKind::interest, TransactionKind::fee, TransactionKind::other})
        if (name == kindName(k))
            return k;
    return std::nullopt;
}

} // namespace tessary
