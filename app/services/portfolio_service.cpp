/*
 * Values an account in steps that build on each other: a price per unit, the value in the
 * account's own currency, then that value in AUD. An absent result at one step is passed on by the
 * next, not replaced by zero. Past values are worked out from the account's own history instead of
 * the cached quotes.
 */
#include "app/services/portfolio_service.h"

#include "app/services/exchange_service.h"
#include "app/services/price_service.h"

namespace tessary {

std::optional<double> PortfolioService::priceFor(const Account& account)
{
    if (account.type() != AccountType::shares)
        return std::nullopt;
    if (const auto quoted = PriceService::price(account.symbol()))
        return quoted;
    if (account.currentPrice())
        return account.currentPrice();
    return account.manualPrice();
}

std::optional<double> PortfolioService::nativeValue(const Account& account)
{
    if (account.type() != AccountType::shares)
        return account.currentBalance();
    const auto price = priceFor(account);
    if (!price)
        return std::nullopt;
    return account.currentBalance() * *price;
}

std::optional<double> PortfolioService::audValue(const Account& account)
{
    const auto native = nativeValue(account);
    if (!native)
        return std::nullopt;
    return ExchangeService::toAud(account.currency(), *native);
}

std::optional<double> PortfolioService::nativeValueAt(const Account& account, const DateTime& instant)
{
    const double units = account.balanceAt(instant);
    if (account.type() != AccountType::shares)
        return units;
    if (units == 0)
        return 0.0; // an empty holding needs no price
    const auto price = account.priceAt(instant);
    if (!price)
        return std::nullopt;
    return units * *price;
}

std::optional<double> PortfolioService::changeSinceFYStart(const Account& account, const DateTime& now)
{
    // The current side may use a cached quote, the start side only a price from the account's
    // history: 10 units at 2 now and 1.5 then give 5.
    const auto current = nativeValue(account);
    const auto atStart = nativeValueAt(account, Account::fyStart(now));
    if (!current || !atStart)
        return std::nullopt;
    return *current - *atStart;
}

std::optional<double> PortfolioService::estimatedMonthly(const Account& account)
{
    if (account.type() == AccountType::shares || account.currentRate() == 0)
        return std::nullopt;
    // The rate is a yearly percentage: 12000 at 5 gives 600 a year, so 50 a month.
    return account.currentBalance() * account.currentRate() / 100 / 12;
}

} // namespace tessary
