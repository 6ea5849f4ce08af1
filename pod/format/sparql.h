#pragma once

#include <QString>

namespace tessary::pod {

// A SPARQL string literal in double quotes; backslash, quote and line breaks escaped so that no
// text can end the literal early or add statements to an update.
QString sparqlLiteral(const QString& text);

// An IRI in angle brackets; characters an IRI may not hold (spaces, quotes, angle brackets,
// braces, …) are percent-encoded so that the IRI cannot end early.
QString sparqlIri(const QString& iri);

} // namespace tessary::pod
