#include "app/screens/account_actions.h"

#include "app/elements/pod_feedback.h"
#include "app/services/pod_save_error.h"
#include "ui_kit/services/solid_pending_writes.h"

namespace tessary {

AccountActions::AccountActions(AppProvider* state)
    : _state(state)
{
}

AppProvider& AccountActions::savable() const
{
    if (!_state)
        throw PodSaveError(QStringLiteral("the application is closing"));
    if (!_state->loadError().isEmpty())
        throw PodSaveError(_state->loadError());
    return *_state;
}

// Static, and given the state by value: nothing here touches an AccountActions after it waited.
QCoro::Task<void> AccountActions::save(QPointer<AppProvider> state)
{
    if (!state)
        throw PodSaveError(QStringLiteral("the application is closing"));
    QCoro::Task<void> saving = savePodOrThrow(*state);
    co_await ui::SolidPendingWrites::instance().track(std::move(saving));
}

QCoro::Task<void> AccountActions::recordEntries(QString accountId, QList<AccountEvent> entries)
{
    QPointer<AppProvider> state(&savable());
    for (const AccountEvent& entry : entries)
        state->recordEvent(accountId, entry);
    co_await save(state);
}

QCoro::Task<void> AccountActions::updateEntry(QString accountId, AccountEvent entry)
{
    QPointer<AppProvider> state(&savable());
    state->updateEvent(accountId, entry);
    co_await save(state);
}

QCoro::Task<void> AccountActions::deleteEntry(QString accountId, QString entryId)
{
    QPointer<AppProvider> state(&savable());
    state->deleteEvent(accountId, entryId);
    co_await save(state);
}

QCoro::Task<void> AccountActions::addAccount(Account account)
{
    QPointer<AppProvider> state(&savable());
    state->addAccount(account);
    co_await save(state);
}

QCoro::Task<void> AccountActions::updateAccount(Account account)
{
    QPointer<AppProvider> state(&savable());
    state->updateAccount(account);
    co_await save(state);
}

QCoro::Task<void> AccountActions::deleteAccount(QString accountId)
{
    QPointer<AppProvider> state(&savable());
    state->deleteAccount(accountId);
    co_await save(state);
}

QCoro::Task<int> AccountActions::importAccounts(QList<Account> accounts)
{
    QPointer<AppProvider> state(&savable());
    const int added = state->importAccounts(accounts);
    co_await save(state);
    co_return added;
}

QCoro::Task<int> AccountActions::recordPriceUpdates()
{
    QPointer<AppProvider> state(&savable());
    const int recorded = state->recordPriceUpdates();
    if (recorded > 0)
        co_await save(state);
    co_return recorded;
}

} // namespace tessary
