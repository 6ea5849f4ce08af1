/*
 * Forwards loading and saving of the accounts to PodService and awaits the result, with no state
 * or error handling here.
 */
#include "app/services/pod_accounts_store.h"

#include "app/services/pod_service.h"

namespace tessary {

QCoro::Task<std::optional<QList<Account>>> PodAccountsStore::loadAccounts()
{
    co_return co_await PodService::loadAccounts();
}

QCoro::Task<std::optional<QString>> PodAccountsStore::saveAccounts(QList<Account> accounts)
{
    co_return co_await PodService::saveAccounts(accounts);
}

} // namespace tessary
