#pragma once

#include "app/services/app_provider.h"
#include "app/services/last_good_copy.h"
#include "app/statements/statement_command.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace tessary {

// The one way a user's change reaches the pod: each command applies the change to the state,
// saves the whole portfolio once (counted as one pending write) and raises PodSaveError when the
// save fails. While the stored accounts could not be loaded a command changes nothing and raises.
class AccountActions {
public:
    explicit AccountActions(AppProvider* state);

    AppProvider* state() const { return _state; }

    QCoro::Task<void> recordEntries(QString accountId, QList<AccountEvent> entries);
    QCoro::Task<void> updateEntry(QString accountId, AccountEvent entry);
    QCoro::Task<void> deleteEntry(QString accountId, QString entryId);
    QCoro::Task<void> addAccount(Account account);
    QCoro::Task<void> updateAccount(Account account);
    QCoro::Task<void> deleteAccount(QString accountId);
    // The number of accounts added; saves even when none was new.
    QCoro::Task<int> importAccounts(QList<Account> accounts);
    // What the statement brought into the account (its last run, when the save made it again).
    QCoro::Task<StatementImportOutcome> importStatement(
        QString accountId, Statement statement, StatementImportOptions options);
    // The number of price entries recorded; saves only when there are any.
    QCoro::Task<int> recordPriceUpdates();
    // Puts the kept copy back through `put` (raising on failure), then loads the accounts again.
    // Allowed while the stored accounts could not be loaded: that is what it mends.
    using PutBack = std::function<QCoro::Task<void>(RecoverableCopy)>;
    QCoro::Task<void> putBack(RecoverableCopy copy, PutBack put);

private:
    // The state, when a change may be saved now; raises PodSaveError otherwise.
    AppProvider& savable() const;
    static QCoro::Task<void> save(QPointer<AppProvider> state);

    QPointer<AppProvider> _state;
};

} // namespace tessary
