#pragma once

#include "app/models/account.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace tessary {

// Where the application state keeps the whole portfolio between runs: the accounts document in
// the user's pod. Neither operation throws.
class AccountsStore {
public:
    virtual ~AccountsStore() = default;

    // The stored accounts in stored order (possibly none); absent when they could not be read.
    virtual QCoro::Task<std::optional<QList<Account>>> loadAccounts() = 0;
    // Absent on success, otherwise the error's text.
    virtual QCoro::Task<std::optional<QString>> saveAccounts(QList<Account> accounts) = 0;
};

} // namespace tessary
