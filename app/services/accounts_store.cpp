/*
 * Loads the stored accounts, applies the change and saves the result; a failed load ends it before
 * the change runs, so nothing is written.
 */
#include "app/services/accounts_store.h"

namespace tessary {

QCoro::Task<AccountsSave> AccountsStore::changeAccounts(AccountsChange change)
{
    AccountsLoad loaded = co_await loadAccounts();
    if (loaded.failure)
        co_return AccountsSave{{}, SaveFailure{SaveFailure::Kind::refused, *loaded.failure, {}}};
    QList<Account> next = change(loaded.accounts);
    SaveResult error = co_await saveAccounts(next);
    co_return AccountsSave{std::move(next), std::move(error)};
}

} // namespace tessary
