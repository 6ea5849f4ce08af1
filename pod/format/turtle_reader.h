#pragma once

#include "pod/format/triple_map.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tessary::pod {

// The library's fault-tolerant Turtle reader: never throws; text that does not parse gives an
// empty map. Runs in time linear in the size of the text.
TripleMap turtleToTripleMap(const QString& turtle);

// The reader's own steps ahead of the grammar, exposed so each can be checked on its own.
namespace turtle_prep {

// Long literals become ordinary double-quoted ones: the ''' form when the text has any ''', else """.
QByteArray rewriteLongLiterals(const QByteArray& text);

// Quoted Base64 stretches of 1024+ characters are replaced by U+E000 index U+E001 and kept in `aside`.
QByteArray setAsideBase64(const QByteArray& text, QList<QByteArray>& aside);

// Line by line: drops lines whose first non-blank character is "#", cuts " # rest" from the others,
// and lower-cases a line-leading "@PREFIX"/"@BASE" keyword.
QByteArray cleanLines(const QByteArray& text);

// The document with its one long quoted stretch (the one setAsideBase64 would look at) replaced by
// `token`, and that stretch; nothing when the text has long-literal delimiters, holds `token` or
// the aside markers, or has no or several such stretches. Reading the rest gives the same triples,
// with `token` in the stretch's place, as long as the stretch is Base64.
struct CutLiteral {
    QByteArray rest;
    QByteArrayView literal;
};
std::optional<CutLiteral> cutSingleLongLiteral(QByteArrayView utf8, QByteArrayView token);

} // namespace turtle_prep

// Parses with the grammar only, with literals set aside earlier put back (exposed for tests that
// compare the reader with and without its set-aside step).
TripleMap parseTurtle(const QByteArray& utf8, const QList<QByteArray>& aside);

} // namespace tessary::pod
