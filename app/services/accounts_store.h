#pragma once

#include "app/models/account.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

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

// Where the application state keeps the whole portfolio between runs. Neither operation throws.
class AccountsStore {
public:
    virtual ~AccountsStore() = default;

    virtual QCoro::Task<AccountsLoad> loadAccounts() = 0;
    // Absent on success, otherwise the error's text.
    virtual QCoro::Task<std::optional<QString>> saveAccounts(QList<Account> accounts) = 0;
};

} // namespace tessary
