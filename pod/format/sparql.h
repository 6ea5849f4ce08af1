#pragma once

#include "pod/format/rdf_triples.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessary::pod {

// A SPARQL string literal in double quotes; backslash, quote and line breaks escaped so that no
// text can end the literal early or add statements to an update.
QString sparqlLiteral(const QString& text);

// An IRI in angle brackets; characters an IRI may not hold (spaces, quotes, angle brackets,
// braces, …) are percent-encoded so that the IRI cannot end early.
QString sparqlIri(const QString& iri);

// One update that takes out every statement of `before` and puts in those of `after`. A server
// applies it whole or not at all, and refuses it when any statement of `before` is no longer
// stored: it is a write conditional on the stored content. Nothing when `before` is empty or
// names a blank node, which DELETE DATA cannot name.
std::optional<QString> replaceStatementsUpdate(const QList<RdfTriple>& before, const QList<RdfTriple>& after);

} // namespace tessary::pod
