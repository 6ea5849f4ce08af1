#pragma once

#include "app/models/account.h"
#include "app/services/save_failure.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tessary {

// What a load of the stored accounts found. `missing` (no document yet, first use) is not a
// failure: the state may save over it. Any other failure leaves `failure` set and the accounts empty.
struct AccountsLoad {
    QList<Account> accounts;
    bool missing = false;
    std::optional<QString> failure; // the reason, in words

    static AccountsLoad of(QList<Account> accounts) { return {std::move(accounts), false, std::nullopt}; }
    static AccountsLoad notFound() { return {{}, true, std::nullopt}; }
    static AccountsLoad failed(QString reason) { return {{}, false, std::move(reason)}; }
};

// A change to the whole portfolio, made again on a fresh copy when someone else wrote first.
using AccountsChange = std::function<QList<Account>(const QList<Account>&)>;

// What a change left in the store: the accounts as written, or why they are not known to be.
struct AccountsSave {
    QList<Account> accounts;
    SaveResult error;
};

// Where the application state keeps the whole portfolio between runs. Neither operation throws.
class AccountsStore {
public:
    virtual ~AccountsStore() = default;

    virtual QCoro::Task<AccountsLoad> loadAccounts() = 0;
    // Absent on success.
    virtual QCoro::Task<SaveResult> saveAccounts(QList<Account> accounts) = 0;
    // Applies `change` to the stored accounts and writes the result. This one loads, changes and
    // saves, which suits a store with one writer; a shared store makes it conditional.
    virtual QCoro::Task<AccountsSave> changeAccounts(AccountsChange change);
};

} // namespace tessary
