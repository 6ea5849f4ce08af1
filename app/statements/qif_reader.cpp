/*
 * Turns QIF text into a Statement in two passes. The first walks the lines, gathers a
 * transaction's fields in one current record and closes it at ^ or at the end of the text; the
 * second converts the gathered records. The split is needed because the order of day and month can
 * depend on all the dates in the file, so they stay raw until the last line is read. Source ids
 * come last, as they hash the finished fields.
 */
#include "app/statements/qif_reader.h"

#include <QStringList>

namespace tessary {
namespace {

struct Record {
    int line = 0;
    std::optional<RawDate> date;
    std::optional<double> amount;
    QString payee;
    QString memo;
};

QString located(int line, const QString& message)
{
    return QStringLiteral("line %1: ").arg(line) + message;
}

} // namespace

Statement readQif(const QString& text, DateOrder order)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<Record> records;
    Record current;
    bool inTransactions = false;
    bool started = false;
    // Closes the current record. Both a date and an amount are required here, so the second pass
    // can dereference them unchecked; payee and memo may stay empty. An error stands at the
    // closing line and quotes the line where the transaction began.
    auto finish = [&](int line) {
        if (!current.date)
            throw StatementError(
                located(line, QStringLiteral("the transaction of line %1 has no date (D)").arg(current.line)));
        if (!current.amount)
            throw StatementError(
                located(line, QStringLiteral("the transaction of line %1 has no amount (T)").arg(current.line)));
        records.append(current);
        current = Record{};
        started = false;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i) + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('!'))) {
            if (started)
                throw StatementError(
                    located(lineNo, QStringLiteral("\"%1\" stands inside a transaction (no ^ before it)").arg(line)));
            const QString header = line.toLower();
            if (header.startsWith(QLatin1String("!type:"))) {
                const QString type = header.mid(6).trimmed();
                inTransactions = type == QLatin1String("bank") || type == QLatin1String("ccard")
                    || type == QLatin1String("cash") || type == QLatin1String("oth a")
                    || type == QLatin1String("oth l");
                if (!inTransactions)
                    throw StatementError(
                        located(lineNo, QStringLiteral("\"%1\" is not a bank, card or cash account").arg(line)));
            } else if (!header.startsWith(QLatin1String("!option")) && !header.startsWith(QLatin1String("!clear"))
                && !header.startsWith(QLatin1String("!account"))) {
                throw StatementError(located(lineNo, QStringLiteral("\"%1\" is no QIF header").arg(line)));
            } else {
                // What follows these headers is skipped until a !Type header names an accepted
                // account, so the ^ of an account block never reaches finish.
                inTransactions = false;
            }
            continue;
        }
        if (!inTransactions)
            continue; // an account block's own fields
        const QChar field = line[0];
        const QString value = line.mid(1).trimmed();
        if (field == QLatin1Char('^')) {
            finish(lineNo);
            continue;
        }
        // The first field opens the transaction whatever its letter, so a lone N line is still
        // refused for having no date.
        if (!started) {
            current.line = lineNo;
            started = true;
        }
        if (field == QLatin1Char('D')) {
            current.date = RawDate{value, lineNo};
        } else if (field == QLatin1Char('T') || field == QLatin1Char('U')) {
            // T and U fill the same amount; when a transaction has both, the later line wins.
            const std::optional<double> amount = parseStatementAmount(value);
            if (!amount)
                throw StatementError(located(lineNo, QStringLiteral("\"%1\" is not an amount").arg(value)));
            current.amount = amount;
        } else if (field == QLatin1Char('P')) {
            current.payee = value;
        } else if (field == QLatin1Char('M')) {
            current.memo = value;
        }
        // N (number), L (category), C (cleared), A (address) and splits are not needed here.
    }
    // The last transaction may end with the text instead of a ^.
    if (started)
        finish(int(lines.size()));
    // With a !Type header but no transactions the result is an empty statement, not an error.
    if (records.isEmpty() && !text.contains(QLatin1String("!Type:"), Qt::CaseInsensitive))
        throw StatementError(QStringLiteral("no !Type header: not a QIF file"));

    QList<RawDate> dates;
    for (const Record& r : records)
        dates.append(*r.date);
    const DateOrder resolved = resolveDateOrder(dates, order);
    Statement result;
    result.format = StatementFormat::qif;
    for (const Record& r : records) {
        StatementTransaction t;
        t.date = parseStatementDate(*r.date, resolved);
        t.amount = *r.amount;
        QStringList parts;
        // A memo that repeats the payee is dropped: Rent and Rent give "Rent", Rent and June give
        // "Rent / June".
        for (const QString& p : {r.payee, r.memo})
            if (!p.isEmpty() && !parts.contains(p))
                parts.append(p);
        t.description = parts.join(QStringLiteral(" / "));
        t.kind = kindFromDescription(t.description);
        result.transactions.append(std::move(t));
    }
    assignHashedSourceIds(result.transactions);
    return result;
}

} // namespace tessary
