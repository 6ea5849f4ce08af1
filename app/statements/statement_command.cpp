/*
 * Wraps planStatementImport in a command that owns its inputs and so can run more than once. A run
 * looks the account up by id in the state it is given, plans afresh and overwrites the shared
 * outcome; an unknown id leaves accountFound false.
 */
#include "app/statements/statement_command.h"

namespace tessary {

AppProvider::Command importStatementCommand(QString accountId, Statement statement, StatementImportOptions options,
    std::shared_ptr<StatementImportOutcome> outcome)
{
    return [accountId = std::move(accountId), statement = std::move(statement), options = std::move(options),
               outcome = std::move(outcome)](AppProvider& state) {
        *outcome = StatementImportOutcome{};
        for (const Account& account : state.accounts()) {
            if (account.id() != accountId)
                continue;
            // Planning raises for a shareholding; the outcome then stays reset and the state is
            // not updated.
            const StatementImport plan = planStatementImport(account, statement, options);
            *outcome = StatementImportOutcome{true, int(plan.added.size()), plan.alreadyThere, plan.reconciliation};
            if (!plan.added.isEmpty())
                state.updateAccount(plan.account);
            return;
        }
    };
}

} // namespace tessary
