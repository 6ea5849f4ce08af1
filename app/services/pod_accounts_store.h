#pragma once

#include "app/services/accounts_store.h"

namespace tessary {

// The application state's store: the accounts document in the logged-in user's pod.
class PodAccountsStore : public AccountsStore {
public:
    QCoro::Task<std::optional<QList<Account>>> loadAccounts() override;
    QCoro::Task<std::optional<QString>> saveAccounts(QList<Account> accounts) override;
};

} // namespace tessary
