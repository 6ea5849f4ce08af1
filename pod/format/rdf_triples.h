#pragma once

#include <QList>
#include <QString>

namespace tessary::pod {

struct RdfTriple {
    QString subject;
    QString predicate;
    QString object;
    bool objectIsLiteral = false;
    QString datatype; // of a literal object: an absolute IRI, empty for a plain string
    QString language; // of a literal object with a language tag
};

// The statements of a Turtle document written by any client, with relative IRIs resolved
// against `baseUrl` (or the document's own @base) and prefixed names expanded, as Turtle
// prescribes. Literals keep their lexical text. A document that does not parse gives no triples.
QList<RdfTriple> parseTurtleTriples(const QString& turtle, const QString& baseUrl);

} // namespace tessary::pod
