/*
 * Plans what a statement adds to an account without changing the account passed in. Transactions
 * become entries whose ids are computed from the account and source id, and that is how a repeated
 * import is recognised. The account is then replayed with the new entries and compared with the
 * closing balance, and in the interest-and-fees mode a difference is settled by one balance
 * update. reconciliationText puts the outcome of that comparison into words.
 */
#include "app/statements/statement_import.h"

#include "app/models/money_format.h"

#include <QLocale>
#include <QSet>
#include <QUuid>

#include <cmath>

namespace tessary {
namespace {

// Names the entries that statements bring; never changes, or re-imports would add everything again.
const QUuid kStatementNamespace(QStringLiteral("{6d1f3c52-93a4-4e0b-9a57-1c2b8f4e7d10}"));

QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The entry a transaction of this kind becomes in this account, or none when it is not imported.
std::optional<AccountEvent> entryFor(
    const Account& account, const StatementTransaction& t, TransactionKind kind, bool everyTransaction)
{
    if (kind == TransactionKind::other && !everyTransaction)
        return std::nullopt;
    const bool fund = account.type() == AccountType::superannuation;
    AccountEventType type = fund ? AccountEventType::contribution : AccountEventType::deposit;
    double amount = t.amount;
    if (kind == TransactionKind::interest) {
        type = fund ? AccountEventType::earnings : AccountEventType::interest;
    } else if (kind == TransactionKind::fee) {
        // Money out is negative in a statement, so a fee of -5 is stored as 5 and a refunded fee
        // of +5 as -5.
        type = AccountEventType::fee;
        amount = -t.amount; // a fee entry subtracts its amount
    }
    return AccountEvent(AccountEventFields{
        .id = statementEntryId(account.id(), t.sourceId),
        .date = DateTime::localMidnight(t.date),
        .type = type,
        .amount = amount,
        .note = t.description.isEmpty() ? std::nullopt : std::optional<QString>(t.description),
    });
}

// Asks at the next day's midnight, so that the closing balance update, dated 23:59:59 on the day
// itself, is already behind it.
double balanceAtEndOf(const Account& account, QDate day)
{
    return account.balanceAt(DateTime::localMidnight(day.addDays(1)));
}

QString dayText(QDate day)
{
    return QLocale(QLocale::English).toString(day, QStringLiteral("d MMM yyyy"));
}

} // namespace

// A version 5 UUID is a hash of the namespace and name, so equal inputs give equal ids. The
// account id is part of the name, which keeps one statement imported into two accounts from
// sharing ids.
QString statementEntryId(const QString& accountId, const QString& sourceId)
{
    return QUuid::createUuidV5(kStatementNamespace, accountId + QLatin1Char('\n') + sourceId)
        .toString(QUuid::WithoutBraces);
}

StatementImport planStatementImport(
    const Account& account, const Statement& statement, const StatementImportOptions& options)
{
    if (account.type() == AccountType::shares)
        throw StatementError(QStringLiteral("a bank statement goes into a bank account or fund, not a shareholding"));
    QSet<QString> present;
    for (const AccountEvent& e : account.events())
        present.insert(e.id());

    StatementImport result{.account = account};
    for (StatementTransaction t : statement.transactions) {
        // The loop works on a copy, so the user's kind also shows in the row. The entry id does
        // not depend on the kind: importing again with another choice counts as already there and
        // does not alter the recorded entry.
        t.kind = options.kinds.value(t.sourceId, t.kind);
        StatementRow row{t};
        if (const std::optional<AccountEvent> entry = entryFor(account, t, t.kind, options.everyTransaction)) {
            if (present.contains(entry->id())) {
                row.status = StatementRow::Status::alreadyThere;
                ++result.alreadyThere;
            } else {
                row.status = StatementRow::Status::added;
                // Remembering new ids too means a source id repeated within the statement is added
                // once and then counted as already there.
                present.insert(entry->id());
                result.added.append(*entry);
            }
        }
        result.rows.append(std::move(row));
    }
    // Starts from the original account's events each time, so the second call, after the balance
    // update is appended, does not double the entries.
    auto replayedWithAdded = [&] { return account.rebuilt(account.events() + result.added); };
    result.account = replayedWithAdded();

    Reconciliation& rec = result.reconciliation;
    rec.closingBalance = statement.closingBalance;
    rec.closingDate = statement.closingDate;
    // Without both values there is nothing to compare, and the replayed balances stay 0.
    if (!rec.closingBalance || !rec.closingDate)
        return result;
    rec.replayedBefore = balanceAtEndOf(result.account, *rec.closingDate);
    rec.replayedAfter = rec.replayedBefore;
    if (options.everyTransaction)
        return result; // a difference says something is missing, and stays for the user to see
    // The id comes from the closing date and balance, as in "closing-2025-06-30-990.5", so the
    // same closing is recognised again while another balance for that day is a new entry. The late
    // time puts the update after the day's transactions, which are dated at midnight.
    const AccountEvent update(AccountEventFields{
        .id = statementEntryId(account.id(),
            QStringLiteral("closing-%1-%2").arg(rec.closingDate->toString(Qt::ISODate), shortest(*rec.closingBalance))),
        .date = DateTime::fromLocal(*rec.closingDate, QTime(23, 59, 59)),
        .type = AccountEventType::balanceUpdate,
        .amount = rec.closingBalance,
        .note = QStringLiteral("Statement closing balance"),
    });
    // Tested before the difference, so that an update recorded by an earlier import is reported
    // even when the balances now agree.
    if (present.contains(update.id())) {
        rec.balanceUpdateAlreadyThere = true;
        ++result.alreadyThere;
        return result;
    }
    // Half a cent absorbs floating-point error: 990.00 against 1000.00 needs an update, 999.999
    // does not.
    if (std::abs(rec.replayedBefore - *rec.closingBalance) < 0.005)
        return result;
    result.added.append(update);
    rec.balanceUpdateAdded = true;
    result.account = replayedWithAdded();
    rec.replayedAfter = balanceAtEndOf(result.account, *rec.closingDate);
    return result;
}

QString reconciliationText(const Reconciliation& rec, const QString& currency)
{
    if (!rec.closingBalance || !rec.closingDate)
        return QStringLiteral("The statement states no closing balance to compare with.");
    const auto money = [&](double amount) { return money_format::formatCurrencyAmount(currency, amount); };
    const QString closing = QStringLiteral("Statement closing balance %1 on %2; ")
                                .arg(money(*rec.closingBalance), dayText(*rec.closingDate));
    // Measured against the balance before any update; the one afterwards would hide the difference
    // that the update settled. Closing 1000 with 990 replayed gives 10, "short"; a negative
    // difference is "over".
    const double difference = *rec.closingBalance - rec.replayedBefore;
    // The same tolerance as in planStatementImport, so a balance update added there is not
    // reported here as agreement.
    if (std::abs(difference) < 0.005)
        return closing + QStringLiteral("the account's replayed balance agrees.");
    const QString replayed = QStringLiteral("the account's replayed balance is %1").arg(money(rec.replayedBefore));
    if (rec.balanceUpdateAdded)
        return closing + replayed
            + QStringLiteral(", so a balance update of %1 is recorded.").arg(money(*rec.closingBalance));
    return closing + replayed
        + QStringLiteral(" (%1 %2).")
              .arg(money(std::abs(difference)), difference > 0 ? QStringLiteral("short") : QStringLiteral("over"));
}

} // namespace tessary
