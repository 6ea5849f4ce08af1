#pragma once

#include "app/models/account.h"
#include "app/statements/statement.h"

#include <QHash>
#include <QList>

#include <optional>

namespace tessary {

struct StatementImportOptions {
    // Every transaction becomes an entry; otherwise only interest and fees do, and the closing
    // balance is recorded as one balance update when the replayed balance differs from it.
    bool everyTransaction = false;
    QHash<QString, TransactionKind> kinds; // by source id: the user's choice over the file's
};

// What one transaction of the statement becomes.
struct StatementRow {
    StatementTransaction transaction; // its kind as imported
    enum class Status { added, alreadyThere, notImported } status = Status::notImported;
};

// The replayed balance at the end of the statement's closing day against its closing balance.
struct Reconciliation {
    std::optional<double> closingBalance;
    std::optional<QDate> closingDate;
    double replayedBefore = 0; // with the statement's entries, before any balance update
    double replayedAfter = 0; // as imported
    bool balanceUpdateAdded = false;
    bool balanceUpdateAlreadyThere = false;
};

struct StatementImport {
    QList<StatementRow> rows;
    QList<AccountEvent> added; // in the order they are recorded
    int alreadyThere = 0;
    Reconciliation reconciliation;
    Account account; // replayed with the added entries
};

// The entry id of one source id in one account: the same statement always gives the same ids.
QString statementEntryId(const QString& accountId, const QString& sourceId);

// What importing the statement into the account adds; entries whose id the account already holds
// are skipped, so importing again, or an overlapping statement, adds nothing twice.
StatementImport planStatementImport(
    const Account& account, const Statement& statement, const StatementImportOptions& options);

// "Statement closing balance $1,000.00 on 30/06/2025; replayed $990.00: …", in the account's currency.
QString reconciliationText(const Reconciliation& reconciliation, const QString& currency);

} // namespace tessary
