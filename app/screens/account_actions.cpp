/*
 * Carries each user change to the pod in a fixed order: check that the state may be saved, apply
 * the change in memory, then wait for one tracked save of the portfolio. The check comes before
 * the change, so a refused command leaves the state as it was, while a save that fails later
 * leaves the change applied. Commands hold the state through a QPointer across the wait, because
 * the provider may be destroyed meanwhile. A statement import or price update that added nothing
 * skips the save, and putting a kept copy back skips the load check.
 */
#include "app/screens/account_actions.h"

#include "app/elements/pod_feedback.h"
#include "app/services/pod_save_error.h"
#include "ui_kit/services/solid_pending_writes.h"

#include <memory>

namespace tessary {

AccountActions::AccountActions(AppProvider* state) : _state(state) { }

AppProvider& AccountActions::savable() const
{
    // The null test has to come first, since the load error is read from the state itself.
    if (!_state)
        throw PodSaveError(SaveFailure{SaveFailure::Kind::closing, QStringLiteral("the application is closing"), {}});
    if (!_state->loadError().isEmpty())
        throw PodSaveError(SaveFailure{SaveFailure::Kind::unread, _state->loadError(), {}});
    return *_state;
}

// Static, and given the state by value: nothing here touches an AccountActions after it waited.
QCoro::Task<void> AccountActions::save(QPointer<AppProvider> state)
{
    // Checked again here because the next step dereferences the state to start the save.
    if (!state)
        throw PodSaveError(SaveFailure{SaveFailure::Kind::closing, QStringLiteral("the application is closing"), {}});
    QCoro::Task<void> saving = savePodOrThrow(*state);
    co_await ui::SolidPendingWrites::instance().track(std::move(saving));
}

QCoro::Task<void> AccountActions::recordEntries(QString accountId, QList<AccountEvent> entries)
{
    QPointer<AppProvider> state(&savable());
    // The change owns copies of the id and the entries, since the save may run it again on another
    // writer's copy. All entries go into one change, so they share one save.
    state->apply([accountId, entries](AppProvider& s) {
        for (const AccountEvent& entry : entries)
            s.recordEvent(accountId, entry);
    });
    co_await save(state);
}

QCoro::Task<void> AccountActions::updateEntry(QString accountId, AccountEvent entry)
{
    QPointer<AppProvider> state(&savable());
    state->apply([accountId, entry](AppProvider& s) { s.updateEvent(accountId, entry); });
    co_await save(state);
}

QCoro::Task<void> AccountActions::deleteEntry(QString accountId, QString entryId)
{
    QPointer<AppProvider> state(&savable());
    state->apply([accountId, entryId](AppProvider& s) { s.deleteEvent(accountId, entryId); });
    co_await save(state);
}

QCoro::Task<void> AccountActions::addAccount(Account account)
{
    QPointer<AppProvider> state(&savable());
    state->apply([account](AppProvider& s) { s.addAccount(account); });
    co_await save(state);
}

QCoro::Task<void> AccountActions::updateAccount(Account account)
{
    QPointer<AppProvider> state(&savable());
    state->apply([account](AppProvider& s) { s.updateAccount(account); });
    co_await save(state);
}

QCoro::Task<void> AccountActions::deleteAccount(QString accountId)
{
    QPointer<AppProvider> state(&savable());
    state->apply([accountId](AppProvider& s) { s.deleteAccount(accountId); });
    co_await save(state);
}

QCoro::Task<int> AccountActions::importAccounts(QList<Account> accounts)
{
    QPointer<AppProvider> state(&savable());
    // The count of the last run: a save that met another writer's copy made the import again on it.
    const auto added = std::make_shared<int>(0);
    // Assigned, not added up, so a second run replaces the count of the first.
    state->apply([accounts, added](AppProvider& s) { *added = s.importAccounts(accounts); });
    co_await save(state);
    co_return *added;
}

QCoro::Task<StatementImportOutcome> AccountActions::importStatement(
    QString accountId, Statement statement, StatementImportOptions options)
{
    QPointer<AppProvider> state(&savable());
    const auto outcome = std::make_shared<StatementImportOutcome>();
    state->apply(importStatementCommand(std::move(accountId), std::move(statement), std::move(options), outcome));
    // Tests the first run; the outcome returned below is read after the save and so reflects a
    // later run too.
    if (outcome->added > 0)
        co_await save(state);
    co_return *outcome;
}

QCoro::Task<int> AccountActions::recordPriceUpdates()
{
    QPointer<AppProvider> state(&savable());
    const auto recorded = std::make_shared<int>(0);
    state->apply([recorded](AppProvider& s) { *recorded = s.recordPriceUpdates(); });
    if (*recorded > 0)
        co_await save(state);
    co_return *recorded;
}

QCoro::Task<void> AccountActions::putBack(RecoverableCopy copy, PutBack put)
{
    // Takes the pointer directly: savable() would refuse because of the very load error this
    // command is meant to clear.
    QPointer<AppProvider> state(_state);
    if (!state)
        throw PodSaveError(SaveFailure{SaveFailure::Kind::closing, QStringLiteral("the application is closing"), {}});
    co_await ui::SolidPendingWrites::instance().writesAllowed();
    // The wait for permission to write can outlast the state, so the pointer is tested a second
    // time.
    if (!state)
        throw PodSaveError(SaveFailure{SaveFailure::Kind::closing, QStringLiteral("the application is closing"), {}});
    QCoro::Task<SaveResult> restoring
        = state->putBack([copy = std::move(copy), put = std::move(put)]() { return put(copy); });
    // The state reports a failed put as a value; it is turned into the exception the other
    // commands raise.
    const SaveResult error = co_await ui::SolidPendingWrites::instance().track(std::move(restoring));
    if (error)
        throw PodSaveError(*error);
}

} // namespace tessary
