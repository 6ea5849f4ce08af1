/*
 * Maps an entry's kind to the words shown beside its main figure; for the opening entry and a
 * balance update the words also depend on whether the account holds shares.
 */
#include "app/pages/entry_value_label.h"

namespace tessary {

QString entryValueLabel(AccountEventType type, bool shares)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later without a label.
    switch (type) {
    case AccountEventType::created:
        return shares ? QStringLiteral("Opening units") : QStringLiteral("Opening balance");
    case AccountEventType::interest:
        return QStringLiteral("Base interest");
    case AccountEventType::deposit:
        return QStringLiteral("Amount deposited");
    case AccountEventType::rateChange:
        return QStringLiteral("New rate % p.a.");
    case AccountEventType::balanceUpdate:
        return shares ? QStringLiteral("Units held") : QStringLiteral("New balance");
    case AccountEventType::buy:
        return QStringLiteral("Units bought");
    case AccountEventType::sell:
        return QStringLiteral("Units sold");
    case AccountEventType::dividend:
        return QStringLiteral("Dividend received");
    case AccountEventType::priceUpdate:
        return QStringLiteral("New share price");
    case AccountEventType::contribution:
        return QStringLiteral("Contribution");
    case AccountEventType::earnings:
        return QStringLiteral("Earnings (negative for a loss)");
    case AccountEventType::fee:
        return QStringLiteral("Fee charged");
    }
    // Catches a value with no case above, so the function still returns a string on every path.
    return label(type);
}

} // namespace tessary
