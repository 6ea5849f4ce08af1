/*
 * Adds up a list of accounts in one pass and words the results for the totals bar.
 * AccountTotals::of() fills the sums and flags, and the text functions only read them, so they
 * need it to have run first. Valuing and converting are left to PortfolioService and
 * ExchangeService. One account in another currency is enough to change the sign before each amount
 * and the wording of the tip.
 */
#include "app/screens/account_total_bar_model.h"

#include "app/models/money_format.h"
#include "app/pages/tip.h"
#include "app/services/exchange_service.h"
#include "app/services/portfolio_service.h"

#include <QUrl>

#include <algorithm>

namespace tessary {

using money_format::formatMoney;

AccountTotals AccountTotals::of(const QList<Account>& accounts, const DateTime& now)
{
    AccountTotals t;
    for (const Account& account : accounts) {
        ++t.count;
        // An account without a value in AUD is still counted but adds nothing to the total or the
        // interest: with 100 and 200 in AUD and a third account lacking a rate, count is 3,
        // awaiting is 1 and total is 300.
        if (awaitsPricesOrRates(account)) {
            ++t.awaiting;
        } else {
            // A value in AUD means a rate for the currency, so the interest converts too.
            t.fy += ExchangeService::toAud(account.currency(), account.interestFY(now)).value_or(0.0);
            t.total += PortfolioService::audValue(account).value_or(0.0);
        }
        // This stands outside the branch above, so it needs checks of its own: a missing estimate
        // or a missing rate adds 0. Offset accounts are skipped because their figure is interest
        // saved, not income.
        if (account.type() != AccountType::offset) {
            const auto monthly = PortfolioService::estimatedMonthly(account);
            const auto m = monthly ? ExchangeService::toAud(account.currency(), *monthly) : std::nullopt;
            t.monthly += m.value_or(0.0);
        }
        // Set for an awaiting account as well, even though its value is not in the total.
        if (account.currency() != QLatin1String("AUD"))
            t.foreign = true;
    }
    return t;
}

bool AccountTotals::awaitsPricesOrRates(const Account& account)
{
    // Tests whether there is a value, not its size, so an account worth 0 is not awaiting
    // anything.
    return !PortfolioService::audValue(account);
}

int AccountTotals::awaitingCount(const QList<Account>& openAccounts)
{
    return int(std::count_if(openAccounts.begin(), openAccounts.end(), awaitsPricesOrRates));
}

QString AccountTotals::countText() const
{
    // Gives "1 account", "0 accounts" or "3 accounts (1 awaiting prices/rates)".
    QString text = QString::number(count) + (count == 1 ? QStringLiteral(" account") : QStringLiteral(" accounts"));
    if (awaiting > 0)
        text += QStringLiteral(" (") + QString::number(awaiting) + QStringLiteral(" awaiting prices/rates)");
    return text;
}

namespace {

QString dollars(bool foreign, double amount)
{
    // A bare dollar sign is clear only while all the accounts are in AUD.
    return (foreign ? QStringLiteral("A$") : QStringLiteral("$")) + formatMoney(amount);
}

} // namespace

QString AccountTotals::monthlyText() const
{
    return monthly > 0 ? QStringLiteral("Monthly  ") + dollars(foreign, monthly) : QString();
}

QString AccountTotals::fyText() const
{
    return QStringLiteral("Interest FY  ") + dollars(foreign, fy);
}

QString AccountTotals::totalText() const
{
    return QStringLiteral("Total  ") + dollars(foreign, total);
}

QString AccountTotals::tip() const
{
    // With AUD accounts alone nothing was converted, so this tip leaves out the rates and their
    // source.
    if (!foreign)
        return tessary::tip(QStringLiteral("Totals"),
            QStringLiteral("Totals across the listed accounts. Interest FY is the income earned\n"
                           "since 1 July, and Monthly is the estimated monthly income at the\n"
                           "current rates — offset accounts are left out of it, since their figure\n"
                           "is loan interest saved rather than income earned."));
    const auto date = ExchangeService::ratesDate();
    // The qualifier is needed because the member tip() hides the free function of the same name.
    return tessary::tip(QStringLiteral("Totals"),
        QStringLiteral("Totals across the listed accounts, normalised to AUD at the ECB daily\n"
                       "reference rates (")
            + QUrl(ExchangeService::baseUrl()).host() + QStringLiteral(")")
            + (date ? QStringLiteral(" of ") + date->toQDateTime().date().toString(Qt::ISODate) : QString())
            + QStringLiteral(". ")
            + (awaiting >= 1 ? QStringLiteral("Accounts awaiting rates are excluded from the totals. ") : QString())
            + QStringLiteral("Interest FY is the\nincome earned since 1 July, and Monthly is the estimated monthly\n"
                             "income at the current rates — offset accounts are left out of it,\nsince their figure is "
                             "loan interest saved rather than income earned."));
}

} // namespace tessary
