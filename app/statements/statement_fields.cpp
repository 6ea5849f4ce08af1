/*
 * Parses the dates and amounts that statement files write as text, and derives the kinds and
 * source ids that a file does not give. Dates take two steps: resolveDateOrder settles one order
 * from a file's raw dates, then parseStatementDate converts a date with it. A bad amount comes
 * back absent for the caller to report, while a bad date raises with its line.
 * assignHashedSourceIds must run after the date, amount, description and balance are filled,
 * because it hashes them.
 */
#include "app/statements/statement_fields.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace tessary {
namespace {

QString lineText(int line)
{
    return QStringLiteral("line %1: ").arg(line);
}

// The date's numeric parts, or nothing when it has other than three of them.
QList<int> dateParts(QStringView text, QList<qsizetype>* widths = nullptr)
{
    // A run of digits is one part, and its width tells a four-digit year from a short one: "6/
    // 1'25" gives 6, 1, 25 with widths 1, 1, 2. A foreign character empties the result but not the
    // widths, so callers check the number of parts first.
    QList<int> parts;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text[i].isDigit()) {
            if (!QStringLiteral("/-.' ").contains(text[i]))
                return {};
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text[j].isDigit())
            ++j;
        parts.append(text.mid(i, j - i).toInt());
        if (widths)
            widths->append(j - i);
        i = j;
    }
    return parts;
}

bool yearFirst(QStringView text)
{
    QList<qsizetype> widths;
    const QList<int> parts = dateParts(text, &widths);
    return parts.size() == 3 && widths[0] == 4;
}

// One- and two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970. Wider ones are taken
// as written.
int fullYear(int year, qsizetype width)
{
    if (width > 2)
        return year;
    return year < 70 ? 2000 + year : 1900 + year;
}

} // namespace

std::optional<DateOrder> dateOrderFromFormat(QStringView format)
{
    const QString f = format.toString().toLower();
    const qsizetype d = f.indexOf(QLatin1Char('d'));
    const qsizetype m = f.indexOf(QLatin1Char('m'));
    if (d < 0 || m < 0 || !f.contains(QLatin1Char('y')))
        return std::nullopt;
    // "yyyy-mm-dd" counts as month first, which does no harm: parseStatementDate ignores the order
    // when a four-digit year leads.
    return d < m ? DateOrder::dayFirst : DateOrder::monthFirst;
}

DateOrder resolveDateOrder(const QList<RawDate>& dates, DateOrder stated)
{
    if (stated != DateOrder::either)
        return stated;
    const RawDate* dayFirst = nullptr;
    const RawDate* monthFirst = nullptr;
    for (const RawDate& date : dates) {
        const QString text = date.text.trimmed();
        // Dates that lead with the year tell nothing about the order. "01/07/25" has eight
        // characters too, but toInt gives 0 for it, so it is still examined.
        if (yearFirst(text) || (text.size() == 8 && text.toInt() > 0))
            continue;
        const QList<int> parts = dateParts(text);
        if (parts.size() != 3)
            continue; // refused when it is parsed
        // A number above 12 cannot be a month: 13/02 proves day first, 02/13 month first, 03/04
        // neither. The first proof of each is kept for the error text.
        if (parts[0] > 12 && !dayFirst)
            dayFirst = &date;
        if (parts[1] > 12 && !monthFirst)
            monthFirst = &date;
    }
    if (dayFirst && monthFirst)
        throw StatementError(lineText(monthFirst->line)
            + QStringLiteral("the date \"%1\" has the month first, but "
                             "line %2 has the day first (\"%3\")")
                  .arg(monthFirst->text.trimmed())
                  .arg(dayFirst->line)
                  .arg(dayFirst->text.trimmed()));
    return monthFirst ? DateOrder::monthFirst : DateOrder::dayFirst;
}

QDate parseStatementDate(const RawDate& date, DateOrder order)
{
    const QString text = date.text.trimmed();
    QDate result;
    if (text.size() == 8 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
        result = QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    } else {
        QList<qsizetype> widths;
        const QList<int> parts = dateParts(text, &widths);
        if (parts.size() == 3) {
            if (widths[0] == 4)
                result = QDate(parts[0], parts[1], parts[2]);
            else if (order == DateOrder::monthFirst)
                result = QDate(fullYear(parts[2], widths[2]), parts[0], parts[1]);
            else
                result = QDate(fullYear(parts[2], widths[2]), parts[1], parts[0]);
        }
    }
    // Catches both text that did not split into three parts and impossible days such as 31/02, as
    // the QDate is invalid either way.
    if (!result.isValid())
        throw StatementError(lineText(date.line) + QStringLiteral("\"%1\" is not a date").arg(text));
    return result;
}

std::optional<double> parseStatementAmount(QStringView text)
{
    QString t = text.trimmed().toString();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        // A minus inside parentheses turns the sign back: (7.25) is -7.25, but (-7.25) is 7.25.
        negative = negative != (t[0] == QLatin1Char('-'));
        t = t.mid(1).trimmed();
    }
    // The dollar sign is looked for after the sign, so -$5.00 is read and $-5.00 is refused.
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1);
    // Thousands separators only between groups of three digits.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?$|^\\.\\d+$"));
    if (!form.match(t).hasMatch())
        return std::nullopt;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

// The order matters, since the first match decides: "interest fee" is interest.
const QList<KindRule>& kindRules()
{
    static const QList<KindRule> rules{
        {QStringLiteral("interest"), TransactionKind::interest},
        {QStringLiteral("int paid"), TransactionKind::interest},
        {QStringLiteral("fee"), TransactionKind::fee},
        {QStringLiteral("fees"), TransactionKind::fee},
        {QStringLiteral("service charge"), TransactionKind::fee},
        {QStringLiteral("account keeping"), TransactionKind::fee},
        {QStringLiteral("bank charge"), TransactionKind::fee},
    };
    return rules;
}

TransactionKind kindFromDescription(QStringView description)
{
    // Words of letters, digits and hyphens ("fee-free" is no fee); a rule's words must follow each other.
    static const QRegularExpression nonWord(QStringLiteral("[^\\p{L}\\p{N}-]+"));
    // Spaces around both the text and the rule make this a whole-word search: "Monthly FEE."
    // becomes " monthly fee " and matches, "coffee" does not.
    const QString words = QLatin1Char(' ')
        + description.toString().toLower().replace(nonWord, QStringLiteral(" ")).trimmed() + QLatin1Char(' ');
    for (const KindRule& rule : kindRules())
        if (words.contains(QLatin1Char(' ') + rule.words + QLatin1Char(' ')))
            return rule.kind;
    return TransactionKind::other;
}

QString kindRulesText()
{
    QString text;
    for (const KindRule& rule : kindRules())
        text += QStringLiteral("\"%1\" in the description: %2\n").arg(rule.words, kindName(rule.kind));
    return text + QStringLiteral("anything else: other\n");
}

// Ids already set are kept. Entry ids are built from these, so changing the key's fields, their
// order or the number format would make transactions imported earlier look new.
void assignHashedSourceIds(QList<StatementTransaction>& transactions)
{
    QHash<QString, int> seen;
    for (StatementTransaction& t : transactions) {
        if (!t.sourceId.isEmpty())
            continue;
        const QString balance
            = t.balance ? QString::number(*t.balance, 'g', QLocale::FloatingPointShortest) : QString();
        const QString key = t.date.toString(Qt::ISODate) + QLatin1Char('\n')
            + QString::number(t.amount, 'g', QLocale::FloatingPointShortest) + QLatin1Char('\n') + t.description
            + QLatin1Char('\n') + balance;
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
        // Two equal purchases on one day end in -1 and -2 in list order, so the second is not
        // taken for a repeat of the first.
        const int number = ++seen[QString::fromLatin1(hash)];
        t.sourceId = QStringLiteral("%1-%2").arg(QString::fromLatin1(hash)).arg(number);
    }
}

} // namespace tessary
