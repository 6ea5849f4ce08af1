/*
 * Checks how a bank statement becomes entries in an account, from the plan made for one account to
 * the command that applies it to the app's state. A sample savings file and a matching account are
 * the usual input: a case plans the import, then compares the new entries, the status of the rows
 * and the reconciliation of the replayed balance with the bank's closing balance. Other cases feed
 * the account from one plan into the next, which must recognise the earlier entries by their ids
 * and add nothing twice.
 */
#include "app/statements/statement_command.h"
#include "app/statements/statement_import.h"
#include "app/statements/statement_reader.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

using K = AccountEventType;

// The macro must expand to a string literal, since it is joined to the file name at compile time.
// The file's five rows sum to 451.15 (500.00 - 2.50 - 45.10 - 5.00 + 3.75), which takes an account
// opened with 1000 exactly to the closing balance of 1451.15.
Statement savingsStatement()
{
    return readStatementFile(QStringLiteral(TESSARY_STATEMENTS_TESTDATA "/savings_sgml.ofx"), {});
}

// Opened on 1 May with 1000; a deposit of 100 on 5 July, after the statement's month.
Account savingsAccount(AccountType type = AccountType::savings)
{
    return Account::open(OpenAccountArgs{.name = QStringLiteral("Saver"),
                             .type = type,
                             .date = DateTime::localMidnight(QDate(2025, 5, 1)),
                             .openingBalance = 1000})
        .applyEvent(AccountEvent(AccountEventFields{
            .date = DateTime::fromLocal(QDate(2025, 7, 5), QTime(9, 30)), .type = K::deposit, .amount = 100}));
}

// The amount is signed as the entry holds it, not as the bank writes it: the bank's -2.50 fee is a
// fee of 2.50, while money going out on an ordinary row is a deposit of -45.10.
struct Made {
    K type;
    double amount;
    QDate day;
};

void expectAdded(const StatementImport& import, const QList<Made>& made)
{
    // Stops before the loop can index past the shorter list. ASSERT_EQ leaves only this helper, so
    // the calling test still runs on.
    ASSERT_EQ(import.added.size(), made.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(import.added[i].type(), made[i].type);
        EXPECT_DOUBLE_EQ(*import.added[i].amount(), made[i].amount);
        EXPECT_EQ(import.added[i].date().date(), made[i].day);
    }
}

TEST(StatementImport, ByDefaultInterestAndFeesComeInAndTheClosingBalanceSettlesTheRest)
{
    const Account account = savingsAccount();
    const StatementImport import = planStatementImport(account, savingsStatement(), {});
    // Three rows become entries, and 1000 - 2.50 - 5.00 + 3.75 gives 996.25. The salary and the
    // card purchase stay out, so the balance update has to cover their 454.90 (500.00 - 45.10).
    expectAdded(import,
        {{K::fee, 2.50, QDate(2025, 6, 15)}, {K::fee, 5.00, QDate(2025, 6, 30)},
            {K::interest, 3.75, QDate(2025, 6, 30)}, {K::balanceUpdate, 1451.15, QDate(2025, 6, 30)}});
    EXPECT_EQ(import.added[2].note(), QStringLiteral("Credit interest"));
    EXPECT_EQ(import.alreadyThere, 0);
    const Reconciliation& rec = import.reconciliation;
    EXPECT_DOUBLE_EQ(rec.replayedBefore, 996.25);
    EXPECT_DOUBLE_EQ(rec.replayedAfter, 1451.15);
    EXPECT_TRUE(rec.balanceUpdateAdded);
    // Replayed in date order: July's deposit stays on top of the statement's closing balance.
    EXPECT_DOUBLE_EQ(import.account.currentBalance(), 1551.15);
    EXPECT_EQ(import.account.events().last().type(), K::deposit);
    EXPECT_EQ(reconciliationText(rec, QStringLiteral("AUD")),
        QStringLiteral("Statement closing balance $1,451.15 on 30 Jun 2025; the account's replayed balance is $996.25, "
                       "so a balance update of $1,451.15 is recorded."));

    // One status for each statement row, in file order: salary, fee, card purchase, fee, interest.
    // The balance update belongs to no row, so three rows are marked as added although there are
    // four new entries.
    QList<StatementRow::Status> statuses;
    for (const StatementRow& row : import.rows)
        statuses.append(row.status);
    using S = StatementRow::Status;
    EXPECT_EQ(statuses, (QList<S>{S::notImported, S::added, S::notImported, S::added, S::added}));
}

TEST(StatementImport, EveryTransactionBecomesAnEntryAndTheDifferenceIsOnlyShown)
{
    StatementImportOptions every{.everyTransaction = true};
    const StatementImport import = planStatementImport(savingsAccount(), savingsStatement(), every);
    expectAdded(import,
        {{K::deposit, 500.00, QDate(2025, 6, 2)}, {K::fee, 2.50, QDate(2025, 6, 15)},
            {K::deposit, -45.10, QDate(2025, 6, 20)}, {K::fee, 5.00, QDate(2025, 6, 30)},
            {K::interest, 3.75, QDate(2025, 6, 30)}});
    // All five rows are replayed, so the account reaches 1451.15 by itself and the list above
    // holds no balance update.
    EXPECT_DOUBLE_EQ(import.reconciliation.replayedBefore, 1451.15);
    EXPECT_EQ(reconciliationText(import.reconciliation, QStringLiteral("AUD")),
        QStringLiteral("Statement closing balance $1,451.15 on 30 Jun 2025; the account's replayed balance agrees."));

    // Opened with less than the bank held: the shortfall is reported, not papered over.
    const Account poorer = Account::open(OpenAccountArgs{
        .name = QStringLiteral("P"), .date = DateTime::localMidnight(QDate(2025, 5, 1)), .openingBalance = 990});
    // 990 + 451.15 = 1441.15, which is 10 below the bank's figure. With every transaction imported
    // the gap goes into the text alone, and the added entries stay at five.
    const StatementImport short_ = planStatementImport(poorer, savingsStatement(), every);
    EXPECT_FALSE(short_.reconciliation.balanceUpdateAdded);
    EXPECT_EQ(short_.added.size(), 5);
    EXPECT_TRUE(
        reconciliationText(short_.reconciliation, QStringLiteral("AUD")).endsWith(u"is $1,441.15 ($10.00 short)."));
}

TEST(StatementImport, ImportingAgainOrAnOverlappingStatementAddsNothingTwice)
{
    for (const bool everyTransaction : {false, true}) {
        SCOPED_TRACE(everyTransaction);
        const StatementImportOptions options{.everyTransaction = everyTransaction};
        const StatementImport first = planStatementImport(savingsAccount(), savingsStatement(), options);
        const StatementImport again = planStatementImport(first.account, savingsStatement(), options);
        EXPECT_TRUE(again.added.isEmpty());
        // The balance update must be recognised as well as the rows: the default import finds 4
        // entries again (3 rows and the update), the full import finds 5.
        EXPECT_EQ(again.alreadyThere, first.added.size());
        EXPECT_EQ(again.account, first.account);
    }

    // Two CSV statements sharing 10 January (the same rows, so the same hashed ids).
    const QByteArray january = "02/01/2025,+1250.00,Salary,2250.00\n10/01/2025,-25.00,Transfer,2225.00\n"
                               "10/01/2025,-25.00,Transfer,2200.00\n";
    const QByteArray later = "10/01/2025,-25.00,Transfer,2225.00\n10/01/2025,-25.00,Transfer,2200.00\n"
                             "31/01/2025,+0.85,Credit Interest,2200.85\n";
    const StatementImportOptions every{.everyTransaction = true};
    const Account opened = Account::open(OpenAccountArgs{
        .name = QStringLiteral("T"), .date = DateTime::localMidnight(QDate(2025, 1, 1)), .openingBalance = 1000});
    // The two transfers of 10 January are identical, so their ids must differ within one file and
    // still match across both. The first plan ends at 1000 + 1250 - 25 - 25 = 2200; the second
    // finds both transfers and adds only the interest of 0.85. Treating the transfers as one would
    // lose 25, and failing to match them would take 50 off twice.
    const StatementImport a = planStatementImport(opened, readStatement(january, {}), every);
    const StatementImport b = planStatementImport(a.account, readStatement(later, {}), every);
    EXPECT_EQ(b.added.size(), 1);
    EXPECT_EQ(b.alreadyThere, 2);
    EXPECT_DOUBLE_EQ(b.account.currentBalance(), 2200.85);
    EXPECT_DOUBLE_EQ(b.reconciliation.replayedBefore, 2200.85);
}

// An entry is recognised later by this id, so the same two inputs must give the same text every
// time, and a change in either must change it. Its length is 36 here, although the inputs have
// only 17 characters between them.
TEST(StatementImport, EntryIdsComeFromTheAccountAndTheSourceId)
{
    const QString id = statementEntryId(QStringLiteral("acc-1"), QStringLiteral("202506300005"));
    EXPECT_EQ(id, statementEntryId(QStringLiteral("acc-1"), QStringLiteral("202506300005")));
    EXPECT_NE(id, statementEntryId(QStringLiteral("acc-2"), QStringLiteral("202506300005")));
    EXPECT_NE(id, statementEntryId(QStringLiteral("acc-1"), QStringLiteral("202506300004")));
    EXPECT_EQ(id.size(), 36);
}

TEST(StatementImport, KindsChosenByTheUserAndTheAccountTypeDecideTheEntries)
{
    const Statement statement = savingsStatement();
    // Choices are keyed by source id and replace the kind the reader gave. The card purchase comes
    // in as a fee of 45.10 and the interest drops out, so the replay stands at 1000 - 2.50 - 45.10
    // - 5.00 = 947.40 and a balance update is still needed.
    StatementImportOptions options;
    options.kinds.insert(statement.transactions[2].sourceId, TransactionKind::fee); // the card purchase
    options.kinds.insert(statement.transactions[4].sourceId, TransactionKind::other); // the interest
    const StatementImport chosen = planStatementImport(savingsAccount(), statement, options);
    EXPECT_EQ(chosen.rows[2].transaction.kind, TransactionKind::fee);
    expectAdded(chosen,
        {{K::fee, 2.50, QDate(2025, 6, 15)}, {K::fee, 45.10, QDate(2025, 6, 20)}, {K::fee, 5.00, QDate(2025, 6, 30)},
            {K::balanceUpdate, 1451.15, QDate(2025, 6, 30)}});

    // The account type decides which event a row turns into: in a superannuation account the
    // salary is a contribution and the interest is earnings. A shares account takes no statement,
    // so planning throws.
    const StatementImport fund = planStatementImport(
        savingsAccount(AccountType::superannuation), statement, StatementImportOptions{.everyTransaction = true});
    EXPECT_EQ(fund.added[0].type(), K::contribution);
    EXPECT_EQ(fund.added[4].type(), K::earnings);
    EXPECT_THROW(planStatementImport(savingsAccount(AccountType::shares), statement, {}), StatementError);
}

TEST(StatementImport, TheCommandAddsOnceHoweverOftenItIsMade)
{
    const Account account = savingsAccount();
    AppProvider state;
    state.addAccount(account);
    auto outcome = std::make_shared<StatementImportOutcome>();
    // The command works from the accounts it is run on, not from a plan fixed when it was made, so
    // a second run finds its own entries. The outcome is shared with the caller and written afresh
    // on each run: 4 added at first, then 0 added and 4 already there.
    const AppProvider::Command command = importStatementCommand(account.id(), savingsStatement(), {}, outcome);
    state.apply(command);
    EXPECT_TRUE(outcome->accountFound);
    EXPECT_EQ(outcome->added, 4);
    const Account imported = state.accounts().first();
    EXPECT_EQ(imported.events().size(), account.events().size() + 4);

    state.apply(command);
    EXPECT_EQ(outcome->added, 0);
    EXPECT_EQ(outcome->alreadyThere, 4);
    EXPECT_EQ(state.accounts().first(), imported);
    // Made again on a copy that already holds the entries, as after a save whose answer was lost.
    EXPECT_EQ(AppProvider::replayed(state.accounts(), {command}).first(), imported);

    // An unknown account id is reported through the outcome, not by an exception, and the accounts
    // stay as they were.
    const auto missing = std::make_shared<StatementImportOutcome>();
    state.apply(importStatementCommand(QStringLiteral("no-such-account"), savingsStatement(), {}, missing));
    EXPECT_FALSE(missing->accountFound);
    EXPECT_EQ(state.accounts().first(), imported);
}

} // namespace
} // namespace tessary
