/*
 * Keeps the accounts in memory and answers after short sleeps, so callers really suspend as they
 * would with a network. Only a successful save replaces the list, and later loads return it.
 */
#include "preview_store.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace tessary::preview {

using namespace std::chrono_literals;

PreviewStore::PreviewStore(Mode mode, QString failure, QList<Account> accounts)
        : _mode(mode), _failure(std::move(failure)), _accounts(std::move(accounts))
{
}

QCoro::Task<AccountsLoad> PreviewStore::loadAccounts()
{
    co_await QCoro::sleepFor(200ms);
    co_return AccountsLoad::of(_accounts);
}

QCoro::Task<SaveResult> PreviewStore::saveAccounts(QList<Account> accounts)
{
    switch (_mode) {
    case Mode::succeed:
        co_await QCoro::sleepFor(300ms);
        _accounts = accounts;
        co_return std::nullopt;
    case Mode::fail:
        co_await QCoro::sleepFor(300ms);
        // The held accounts stay as they were; the constructor's text goes back with the refusal.
        co_return SaveFailure{SaveFailure::Kind::refused, _failure, {}};
    case Mode::hang:
        // A write that never ends: a day is longer than any preview run.
        co_await QCoro::sleepFor(24h);
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

} // namespace tessary::preview
