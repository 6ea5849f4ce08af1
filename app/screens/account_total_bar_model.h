#pragma once

#include "app/models/account.h"

#include <QList>
#include <QString>

namespace tessary {

// The totals of the listed open accounts, in AUD, and the texts of the bar that shows them.
struct AccountTotals {
    int count = 0;
    int awaiting = 0;
    double fy = 0;
    double total = 0;
    double monthly = 0;
    bool foreign = false;

    static AccountTotals of(const QList<Account>& accounts, const DateTime& now = DateTime::now());
    // The one rule of the Accounts bar and the Charts summary: an open account awaits prices/rates
    // while its current value in AUD cannot be worked out (no price, or no rate for its currency).
    static bool awaitsPricesOrRates(const Account& account);
    static int awaitingCount(const QList<Account>& openAccounts);

    QString countText() const;
    QString monthlyText() const; // empty unless the monthly total is above zero
    QString fyText() const;
    QString totalText() const;
    QString tip() const;
};

} // namespace tessary
