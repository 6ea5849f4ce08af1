/*
 * Turns free text and IRIs into delimited SPARQL terms by walking the input once, character by
 * character, and escaping what could end the term early; neither function keeps state between
 * calls.
 */
#include "pod/format/sparql.h"

namespace tessary::pod {

QString sparqlLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        default: out += c;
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
        // A space becomes %20 and a line feed %0A, the width of two adding the zero. A percent
        // sign is not in the set, so sequences already encoded pass unchanged.
        if (c.unicode() <= 0x20 || kForbidden.contains(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    out += QLatin1Char('>');
    return out;
}

} // namespace tessary::pod
