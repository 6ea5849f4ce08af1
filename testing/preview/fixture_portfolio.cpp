/*
 * Builds a fixed set of sample accounts in memory. Dates are counted back from today, so the
 * entries stay recent whenever it runs. Most accounts go through the account() helper, which opens
 * one and applies its entries in order; the index fund repeats those steps by hand, and the last
 * two are built directly from their fields without any events.
 */
#include "fixture_portfolio.h"

namespace tessary::preview {

namespace {

// Opened well before the current financial year, then a few entries in it.
Account account(QString name, AccountType type, double opening, double rate, QString currency = "AUD",
    QList<std::pair<AccountEventType, double>> entries = {})
{
    OpenAccountArgs args;
    args.name = std::move(name);
    args.type = type;
    args.currency = std::move(currency);
    args.institution = QStringLiteral("Harbour Bank");
    args.date = DateTime::localMidnight(QDate::currentDate().addYears(-2));
    args.openingBalance = opening;
    args.openingRate = rate;
    Account a = Account::open(args);
    // Entries are dated ten days apart, oldest first: the first 40 days ago, the second 30. A
    // fifth would fall on today and a sixth in the future.
    int days = 40;
    for (const auto& [kind, amount] : entries) {
        AccountEventFields f;
        f.date = DateTime::localMidnight(QDate::currentDate().addDays(-days));
        days -= 10;
        f.type = kind;
        f.amount = amount;
        // applyEvent() hands back the updated account, so each entry has to build on the previous
        // result.
        a = a.applyEvent(AccountEvent(f));
    }
    return a;
}

} // namespace

QList<Account> fixturePortfolio()
{
    using K = AccountEventType;
    QList<Account> accounts{
        account("Bonus Saver", AccountType::savings, 25000, 5.1, "AUD", {{K::interest, 105.2}, {K::deposit, 500}}),
        account("12-month term", AccountType::termDeposit, 50000, 4.85),
        account("Everyday", AccountType::transaction, 2400, 0, "AUD", {{K::fee, 5}, {K::balanceUpdate, 1843.07}}),
        account("Home loan offset", AccountType::offset, 90000, 6.24, "AUD", {{K::balanceUpdate, 88120.5}}),
        account("Super fund", AccountType::superannuation, 205000, 0, "AUD",
            {{K::contribution, 2500}, {K::earnings, 4909.88}}),
        account("Euro savings", AccountType::savings, 4100, 2.5, "EUR", {{K::interest, 100}}),
        account("Rupiah account", AccountType::other, 12000000, 3, "IDR", {{K::deposit, 500000}}),
    };
    // account() sets neither a symbol nor an opening price, and its entries carry no price, so
    // this holding is put together here.
    OpenAccountArgs shares;
    shares.name = "Index fund";
    shares.type = AccountType::shares;
    shares.symbol = QStringLiteral("VAS.AX");
    shares.date = DateTime::localMidnight(QDate::currentDate().addYears(-1));
    shares.openingBalance = 300;
    shares.openingPrice = 92.1;
    Account fund = Account::open(shares);
    AccountEventFields buy;
    buy.date = DateTime::localMidnight(QDate::currentDate().addDays(-20));
    buy.type = AccountEventType::buy;
    buy.amount = 12.5;
    buy.price = 98.42;
    fund = fund.applyEvent(AccountEvent(buy));
    // Dated yesterday, after the purchase 20 days ago, so that events are applied in date order.
    // It carries a price and no amount.
    AccountEventFields price;
    price.date = DateTime::localMidnight(QDate::currentDate().addDays(-1));
    price.type = AccountEventType::priceUpdate;
    price.price = 98.42;
    accounts.append(fund.applyEvent(AccountEvent(price)));

    // No price is set anywhere, which gives the list a holding that cannot be valued.
    AccountFields unpriced;
    unpriced.name = "Unlisted holding";
    unpriced.type = AccountType::shares;
    unpriced.symbol = QStringLiteral("ZZZ");
    unpriced.currentBalance = 40;
    accounts.append(Account(unpriced));

    // Marked closed directly through its fields, with no closing event.
    AccountFields closed;
    closed.name = "Old cheque account";
    closed.type = AccountType::transaction;
    closed.isClosed = true;
    closed.note = QStringLiteral("Closed when we moved banks");
    accounts.append(Account(closed));
    return accounts;
}

} // namespace tessary::preview
