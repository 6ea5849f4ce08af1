/*
 * Default read, change and write sequence for a store; a failed load returns before the change
 * runs, so nothing is written.
 */
#include "app/services/accounts_store.h"

namespace tessary {

QCoro::Task<AccountsSave> AccountsStore::changeAccounts(AccountsChange change)
{
    AccountsLoad loaded = co_await loadAccounts();
    if (loaded.failure)
        co_return AccountsSave{{}, loaded.failure};
    QList<Account> next = change(loaded.accounts);
    std::optional<QString> error = co_await saveAccounts(next);
    co_return AccountsSave{std::move(next), std::move(error)};
}

} // namespace tessary
