/*
 * Looks through the accounts in order and returns the first problem as text, either a repeated id
 * or a replayed history that ends in a number that is not finite.
 */
#include "app/models/portfolio_checks.h"

#include <QHash>

#include <cmath>

namespace tessary {
namespace {

// An absent value passes: only a price that exists can overflow.
bool finite(const std::optional<double>& value)
{
    return !value || std::isfinite(*value);
}

} // namespace

std::optional<QString> portfolioProblem(const QList<Account>& accounts)
{
    QHash<QString, qsizetype> firstIndex;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const Account& account = accounts[i];
        const auto seen = firstIndex.constFind(account.id());
        if (seen != firstIndex.constEnd())
            return QStringLiteral("account at index %1 has the id \"%2\" of the account at index %3")
                .arg(i)
                .arg(account.id())
                .arg(*seen);
        firstIndex.insert(account.id(), i);
        // Replays the entries instead of testing the stored balance, since finite amounts can
        // still add up to infinity.
        const Account replayed = account.rebuilt(account.events());
        if (!std::isfinite(replayed.currentBalance()) || !std::isfinite(replayed.currentRate())
            || !finite(replayed.currentPrice()))
            return QStringLiteral("account at index %1: its entries add up to more than a number can hold").arg(i);
    }
    return std::nullopt;
}

} // namespace tessary
