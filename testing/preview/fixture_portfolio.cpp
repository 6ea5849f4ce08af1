#include "fixture_portfolio.h"

namespace tessary::preview {

namespace {

Account account(QString name, AccountType type, double balance, double rate, QString currency = "AUD")
{
    AccountFields f;
    f.name = std::move(name);
    f.type = type;
    f.currentBalance = balance;
    f.currentRate = rate;
    f.currency = std::move(currency);
    f.institution = QStringLiteral("Harbour Bank");
    return Account(f);
}

} // namespace

QList<Account> fixturePortfolio()
{
    QList<Account> accounts{
        account("Bonus Saver", AccountType::savings, 25310.42, 5.1),
        account("12-month term", AccountType::termDeposit, 50000, 4.85),
        account("Everyday", AccountType::transaction, 1843.07, 0),
        account("Home loan offset", AccountType::offset, 88120.5, 6.24),
        account("Super fund", AccountType::superannuation, 212409.88, 0),
        account("Euro savings", AccountType::savings, 4200, 2.5, "EUR"),
        account("Rupiah account", AccountType::other, 12500000, 3, "IDR"),
    };
    AccountFields shares;
    shares.name = "Index fund";
    shares.type = AccountType::shares;
    shares.symbol = QStringLiteral("VAS.AX");
    shares.currentBalance = 312.5;
    shares.currentPrice = 98.42;
    accounts.append(Account(shares));
    AccountFields unpriced = shares;
    unpriced.name = "Unlisted holding";
    unpriced.symbol = QStringLiteral("ZZZ");
    unpriced.currentPrice.reset();
    unpriced.currentBalance = 40;
    accounts.append(Account(unpriced));
    AccountFields closed;
    closed.name = "Old cheque account";
    closed.type = AccountType::transaction;
    closed.isClosed = true;
    accounts.append(Account(closed));
    return accounts;
}

} // namespace tessary::preview
