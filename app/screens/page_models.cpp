/*
 * Builds the page models on demand and gives each a callback that saves through AccountActions.
 * The callbacks hold their own copy of the actions and, where needed, the ids, not this object or
 * a pointer to an account, so they stay usable whatever happens to the copy that find() returned.
 * Where an account or entry has to exist, a failed lookup gives null before any model is made.
 */
#include "app/screens/page_models.h"

#include "app/elements/pod_feedback.h"

#include <QQmlEngine>

namespace tessary {
namespace {

// Explicit C++ ownership keeps the QML garbage collector from deleting a model returned by an
// invokable call; its life is then up to its parent or a release.
template <class T> T* cppOwned(T* object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

} // namespace

PageModels::PageModels(AppProvider* state, QObject* owner) : _actions(state), _owner(owner) { }

std::optional<Account> PageModels::find(const QString& accountId) const
{
    if (AppProvider* state = _actions.state())
        for (const Account& a : state->accounts())
            if (a.id() == accountId)
                return a;
    return std::nullopt;
}

RecordEventModel* PageModels::recordEntry(const QString& accountId)
{
    const auto account = find(accountId);
    if (!account)
        return nullptr;
    return cppOwned(new RecordEventModel(
        *account,
        [actions = _actions, accountId](
            QList<AccountEvent> entries) mutable { return actions.recordEntries(accountId, entries); },
        _owner));
}

EventEditModel* PageModels::editEntry(const QString& accountId, const QString& entryId, QQuickItem* view)
{
    const auto account = find(accountId);
    if (!account)
        return nullptr;
    for (const AccountEvent& entry : account->events()) {
        if (entry.id() != entryId)
            continue;
        return cppOwned(new EventEditModel(
            entry, *account,
            [actions = _actions, accountId](
                AccountEvent changed) mutable { return actions.updateEntry(accountId, changed); },
            [actions = _actions, accountId, entryId, view = QPointer<QQuickItem>(view)]() mutable {
                // The view may be gone by the time this runs; the QPointer then reads null instead
                // of dangling.
                return reportFailedSave(view, actions.deleteEntry(accountId, entryId));
            },
            _owner));
    }
    return nullptr;
}

AccountEditModel* PageModels::addAccount()
{
    return cppOwned(new AccountEditModel(
        std::nullopt, [actions = _actions](Account account) mutable { return actions.addAccount(account); }, _owner));
}

AccountEditModel* PageModels::editAccount(const QString& accountId)
{
    const auto account = find(accountId);
    if (!account)
        return nullptr;
    return cppOwned(new AccountEditModel(
        *account, [actions = _actions](Account edited) mutable { return actions.updateAccount(edited); }, _owner));
}

StatementImportModel* PageModels::importStatement(const QString& accountId)
{
    // Shares accounts are refused as well, the same rule statementTargets() uses for the screen's
    // list, so the two must change together.
    const auto account = find(accountId);
    if (!account || account->type() == AccountType::shares)
        return nullptr;
    return cppOwned(new StatementImportModel(
        _actions.state(), accountId,
        [actions = _actions, accountId](Statement statement, StatementImportOptions options) mutable {
            return actions.importStatement(accountId, std::move(statement), std::move(options));
        },
        _owner));
}

} // namespace tessary
