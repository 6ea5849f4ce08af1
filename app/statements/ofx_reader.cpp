/*
 * Reads one bank or card account's statement from OFX text into a Statement. The text from the OFX
 * element on becomes a tree of named elements; values need no closing tag, so the SGML and XML
 * styles share one parser. Currency, closing balance and transactions are then looked up in that
 * tree by name, through pointers that are valid only while the tree lives. Elements remember their
 * line so that a StatementError can point to the place.
 */
#include "app/statements/ofx_reader.h"

#include "app/statements/statement_fields.h"

#include <QList>

#include <algorithm>
#include <memory>

namespace tessary {
namespace {

// A node holds either a value or children, never both, which parseBody enforces. One that was
// opened and closed without text has neither; it is not a leaf and counts as having no value.
struct Element {
    QString name;
    int line = 0;
    QString value; // set for a leaf
    bool leaf = false;
    // Each child has its own allocation, so the raw pointers on parseBody's stack survive when
    // this list grows.
    QList<std::shared_ptr<Element>> children;

    // Looks at direct children only and gives the first match, or null.
    const Element* child(QStringView childName) const
    {
        for (const auto& c : children)
            if (c->name == childName)
                return c.get();
        return nullptr;
    }
    // Searches at any depth in document order and appends to what the list already holds. It does
    // not look inside a match, so an element nested in one of the same name is not reported.
    void findAll(QStringView wanted, QList<const Element*>& out) const
    {
        for (const auto& c : children) {
            if (c->name == wanted)
                out.append(c.get());
            else
                c->findAll(wanted, out);
        }
    }
};

QString located(int line, const QString& message)
{
    return QStringLiteral("line %1: ").arg(line) + message;
}

QString decodeEntities(QString value)
{
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&apos;"), QLatin1String("'"));
    value.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // Ampersands come last. Decoded first, an escaped ampersand followed by "lt;" would form a new
    // entity and be decoded a second time.
    return value.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// The element tree of the body. A value closes its element by itself unless its closing tag
// follows; an element holding others must be closed.
Element parseBody(const QString& text, qsizetype start, int line)
{
    Element root;
    // The path from the root to the innermost open element. The root stays at index 0, and a leaf
    // can only be the last entry, because the next opening tag removes it.
    QList<Element*> open{&root};
    qsizetype i = start;
    auto countLines = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (text[k] == QLatin1Char('\n'))
                ++line;
    };
    while (i < text.size()) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), i);
        const qsizetype textEnd = lt < 0 ? text.size() : lt;
        const QString between = text.mid(i, textEnd - i).trimmed();
        if (!between.isEmpty()) {
            Element* current = open.last();
            // Text counts as a value only directly after its element's opening tag. After a child,
            // after an earlier value or outside all elements it is an error; blanks between tags
            // were trimmed away above.
            if (current == &root || !current->children.isEmpty() || current->leaf)
                throw StatementError(
                    located(line, QStringLiteral("text \"%1\" stands outside any value").arg(between.left(40))));
            current->leaf = true;
            current->value = decodeEntities(between);
        }
        countLines(i, textEnd);
        if (lt < 0)
            break;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), lt);
        if (gt < 0)
            throw StatementError(located(line, QStringLiteral("a tag is not finished")));
        const QString tag = text.mid(lt + 1, gt - lt - 1).trimmed();
        // Taken before the tag's own line breaks are counted, so a tag spread over lines is
        // reported where it starts.
        const int tagLine = line;
        countLines(lt, gt);
        i = gt + 1;
        if (tag.startsWith(QLatin1Char('?')) || tag.startsWith(QLatin1Char('!')) || tag.endsWith(QLatin1Char('/')))
            continue; // processing instructions, comments, empty elements
        if (tag.startsWith(QLatin1Char('/'))) {
            const QString name = tag.mid(1).trimmed();
            // The search starts past the root, so no closing tag can remove it. It also guarantees
            // that the loop below stops at a matching element instead of emptying the stack.
            if (std::none_of(open.begin() + 1, open.end(), [&](const Element* e) { return e->name == name; }))
                throw StatementError(
                    located(tagLine, QStringLiteral("</%1> closes an element that is not open").arg(name)));
            // Values left open close here; anything else left open is an error.
            while (open.size() > 1 && open.last()->name != name) {
                // With STMTTRN open and an unclosed NAME value inside it, the closing tag of
                // STMTTRN drops NAME here and STMTTRN itself after the loop.
                if (!open.last()->leaf)
                    throw StatementError(located(tagLine,
                        QStringLiteral("</%1> closes <%1>, but <%2> of line %3 is not closed")
                            .arg(name, open.last()->name)
                            .arg(open.last()->line)));
                open.removeLast();
            }
            open.removeLast();
            continue;
        }
        if (tag.isEmpty() || tag.contains(QLatin1Char(' ')))
            throw StatementError(located(tagLine, QStringLiteral("<%1> is not an element name").arg(tag)));
        // An opening tag ends the value before it, making the new element its sibling. One removal
        // is enough, since a leaf's parent is never a leaf.
        if (open.last()->leaf)
            open.removeLast();
        auto element = std::make_shared<Element>();
        element->name = tag;
        element->line = tagLine;
        // Fetched before the move below leaves the shared pointer empty.
        Element* raw = element.get();
        open.last()->children.append(std::move(element));
        open.append(raw);
    }
    // At the end of the text the same rule holds as at a closing tag: values may still be open,
    // other elements may not.
    while (open.size() > 1) {
        if (!open.last()->leaf)
            throw StatementError(
                located(open.last()->line, QStringLiteral("<%1> is never closed").arg(open.last()->name)));
        open.removeLast();
    }
    return root;
}

// Treats a child without a value like a missing one, so callers can use the value unchecked. The
// error gives the parent's line, as there may be no child to point to.
const Element& required(const Element& parent, QStringView name)
{
    const Element* c = parent.child(name);
    if (!c || !c->leaf)
        throw StatementError(
            located(parent.line, QStringLiteral("<%1> has no <%2>").arg(parent.name, name.toString())));
    return *c;
}

QDate dateOf(const Element& e)
{
    // yyyymmdd, then an optional time and zone: the day is the bank's.
    const QString digits = e.value.left(8);
    const QDate date = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
    // Only the character after the day is checked: "20240131120000" and "20240131[-5:EST]" both
    // give 31 January 2024, while "20240131Z" is refused. The zone never shifts the day.
    if (!date.isValid() || (e.value.size() > 8 && !e.value[8].isDigit() && e.value[8] != QLatin1Char('[')))
        throw StatementError(located(e.line, QStringLiteral("<%1> \"%2\" is not a date").arg(e.name, e.value)));
    return date;
}

double amountOf(const Element& e)
{
    bool ok = false;
    QString v = e.value;
    // Some banks write a decimal comma.
    if (!v.contains(QLatin1Char('.')) && v.count(QLatin1Char(',')) == 1)
        v.replace(QLatin1Char(','), QLatin1Char('.'));
    const double amount = v.toDouble(&ok);
    if (!ok)
        throw StatementError(located(e.line, QStringLiteral("<%1> \"%2\" is not an amount").arg(e.name, e.value)));
    return amount;
}

// Compares upper case names, so the caller converts first. Types not listed become other.
TransactionKind kindOf(const QString& type)
{
    if (type == QLatin1String("INT"))
        return TransactionKind::interest;
    if (type == QLatin1String("FEE") || type == QLatin1String("SRVCHG"))
        return TransactionKind::fee;
    return TransactionKind::other;
}

} // namespace

Statement readOfx(const QString& text)
{
    const qsizetype body = text.indexOf(QLatin1String("<OFX>"), 0, Qt::CaseInsensitive);
    if (body < 0)
        throw StatementError(QStringLiteral("no <OFX> element: not an OFX file"));
    const int bodyLine = 1 + int(text.left(body).count(QLatin1Char('\n')));
    // Element names are upper case in both versions; the tree is read as written.
    const Element root = parseBody(text, body, bodyLine);

    QList<const Element*> statements;
    root.findAll(QStringLiteral("STMTRS"), statements);
    root.findAll(QStringLiteral("CCSTMTRS"), statements);
    if (statements.isEmpty())
        throw StatementError(QStringLiteral("the file holds no bank or card statement (<STMTRS> or <CCSTMTRS>)"));
    // The result has room for one currency and one closing balance, so several accounts are
    // refused rather than merged.
    if (statements.size() > 1)
        throw StatementError(located(statements[1]->line,
            QStringLiteral("a second account's statement: the file holds %1; export one account at a time")
                .arg(statements.size())));
    const Element& stmt = *statements.first();

    Statement result;
    result.format = StatementFormat::ofx;
    if (const Element* cur = stmt.child(QStringLiteral("CURDEF")); cur && cur->leaf)
        result.currency = cur->value.toUpper();
    // The balance is optional, but once the element is there, both its amount and its date must be
    // readable.
    if (const Element* ledger = stmt.child(QStringLiteral("LEDGERBAL"))) {
        result.closingBalance = amountOf(required(*ledger, QStringLiteral("BALAMT")));
        result.closingDate = dateOf(required(*ledger, QStringLiteral("DTASOF")));
    }
    QList<const Element*> transactions;
    // Searched at any depth, because transactions sit inside a list element rather than directly
    // under the statement.
    stmt.findAll(QStringLiteral("STMTTRN"), transactions);
    for (const Element* trn : transactions) {
        StatementTransaction t;
        t.date = dateOf(required(*trn, QStringLiteral("DTPOSTED")));
        t.amount = amountOf(required(*trn, QStringLiteral("TRNAMT")));
        if (const Element* type = trn->child(QStringLiteral("TRNTYPE")); type && type->leaf)
            t.kind = kindOf(type->value.toUpper());
        QStringList parts;
        // Equal texts are used once: NAME "Shop" with MEMO "Shop" gives "Shop", while MEMO "Card
        // 12" gives "Shop / Card 12".
        for (const QString& name : {QStringLiteral("NAME"), QStringLiteral("MEMO")})
            if (const Element* e = trn->child(name); e && e->leaf && !parts.contains(e->value))
                parts.append(e->value);
        // The payee's name is a fallback for when neither NAME nor MEMO has a value.
        if (const Element* payee = trn->child(QStringLiteral("PAYEE")); payee && parts.isEmpty())
            if (const Element* name = payee->child(QStringLiteral("NAME")); name && name->leaf)
                parts.append(name->value);
        t.description = parts.join(QStringLiteral(" / "));
        if (const Element* fitid = trn->child(QStringLiteral("FITID")); fitid && fitid->leaf)
            t.sourceId = fitid->value;
        result.transactions.append(std::move(t));
    }
    // Runs after the loop, when the bank's own identifiers are already in place and the list is
    // complete.
    assignHashedSourceIds(result.transactions);
    return result;
}

} // namespace tessary
