#pragma once

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace tessary::pod {

struct TurtleTerm {
    enum class Kind { literal, iri };
    Kind kind;
    QString text;

    static TurtleTerm literal(const QString& text) { return {Kind::literal, text}; }
    static TurtleTerm iri(const QString& text) { return {Kind::iri, text}; }
    bool operator==(const TurtleTerm&) const = default;
};

// What the writer takes: subjects in order, each with predicates in order, each with one or more objects.
struct TurtleSubject {
    QString iri;
    std::vector<std::pair<QString, QList<TurtleTerm>>> predicates;

    TurtleSubject& add(const QString& predicate, TurtleTerm object);
    TurtleSubject& add(const QString& predicate, QList<TurtleTerm> objects);
};

using TurtlePrefixes = std::vector<std::pair<QString, QString>>; // prefix name, namespace

// Serialises absolute IRIs (abbreviated with the given prefixes where possible) and plain string
// literals. An object repeated under one subject and predicate is refused with std::runtime_error.
QString tripleMapToTurtle(const std::vector<TurtleSubject>& subjects, const TurtlePrefixes& prefixes);

} // namespace tessary::pod
