/*
 * Writes SPARQL text from triples: sparqlIri and sparqlLiteral escape the terms, appendStatement
 * joins them into one line, and replaceStatementsUpdate wraps the lines in a delete block and an
 * insert block. Blank nodes must be ruled out before a statement is written, since appendStatement
 * would put "_:b0" in angle brackets and make it an ordinary IRI.
 */
#include "pod/format/sparql.h"

namespace tessary::pod {
namespace {

bool namesBlankNode(const RdfTriple& t)
{
    // A literal may begin with "_:" as plain text, so the object is tested only when it is not a
    // literal.
    return t.subject.startsWith(QLatin1String("_:"))
        || (!t.objectIsLiteral && t.object.startsWith(QLatin1String("_:")));
}

void appendStatement(QString& out, const RdfTriple& t)
{
    out += sparqlIri(t.subject) + QLatin1Char(' ') + sparqlIri(t.predicate) + QLatin1Char(' ');
    if (!t.objectIsLiteral)
        out += sparqlIri(t.object);
    else {
        out += sparqlLiteral(t.object);
        // A language tag and a datatype cannot both be written after a literal; the tag wins when
        // both are filled in.
        if (!t.language.isEmpty())
            out += QLatin1Char('@') + t.language;
        else if (!t.datatype.isEmpty())
            out += QStringLiteral("^^") + sparqlIri(t.datatype);
    }
    out += QStringLiteral(" .\n");
}

} // namespace

QString sparqlLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString sparqlIri(const QString& iri)
{
    static const QString kForbidden = QStringLiteral("<>\"{}|^`\\");
    QString out;
    out.reserve(iri.size() + 2);
    out += QLatin1Char('<');
    for (const QChar c : iri) {
        // Encoded as "%" and two upper-case hex digits: a space becomes "%20", a line feed "%0A".
        // "%" itself passes through, so escapes already in the IRI are not encoded twice.
        if (c.unicode() <= 0x20 || kForbidden.contains(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    out += QLatin1Char('>');
    return out;
}

std::optional<QString> replaceStatementsUpdate(const QList<RdfTriple>& before, const QList<RdfTriple>& after)
{
    // With nothing to delete, the update would carry no condition on the stored content.
    if (before.isEmpty())
        return std::nullopt;
    for (const QList<RdfTriple>* side : {&before, &after})
        for (const RdfTriple& t : *side)
            if (namesBlankNode(t))
                return std::nullopt;
    QString out = QStringLiteral("DELETE DATA {\n");
    for (const RdfTriple& t : before)
        appendStatement(out, t);
    out += QStringLiteral("} ;\nINSERT DATA {\n");
    // An empty after leaves an empty insert block, which makes the update a plain removal.
    for (const RdfTriple& t : after)
        appendStatement(out, t);
    out += QStringLiteral("}\n");
    return out;
}

} // namespace tessary::pod
