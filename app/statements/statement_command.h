#pragma once

#include "app/services/app_provider.h"
#include "app/statements/statement_import.h"

#include <memory>

namespace tessary {

struct StatementImportOutcome {
    bool accountFound = false;
    int added = 0;
    int alreadyThere = 0;
    Reconciliation reconciliation;
};

// The command that brings a statement into an account. It plans on the accounts it is run on, so
// made again on another writer's copy it still adds each entry once. `outcome` tells what the
// last run did.
AppProvider::Command importStatementCommand(QString accountId, Statement statement, StatementImportOptions options,
    std::shared_ptr<StatementImportOutcome> outcome);

} // namespace tessary
