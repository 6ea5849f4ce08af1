#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tessary::pod {

// What the Turtle reader gives: subjects in document order, each with its predicates in document
// order; a predicate holds one text, or several (a list) when it occurred more than once.
class TripleMap {
public:
    struct Predicate {
        QString iri;
        QStringList values;
        bool operator==(const Predicate&) const = default;
    };
    struct Subject {
        QString iri;
        std::vector<Predicate> predicates;
        bool operator==(const Subject& other) const { return iri == other.iri && predicates == other.predicates; }
    };

    void add(const QString& subject, const QString& predicate, const QString& value);

    bool isEmpty() const { return _subjects.empty(); }
    bool contains(const QString& subject) const { return _index.contains(subject); }
    const std::vector<Subject>& subjects() const { return _subjects; }
    const Subject* subject(const QString& iri) const;
    // Every value of the predicate; empty when the subject or predicate is absent.
    QStringList values(const QString& subject, const QString& predicate) const;
    // The value when the predicate occurs exactly once.
    std::optional<QString> single(const QString& subject, const QString& predicate) const;

    bool operator==(const TripleMap& other) const { return _subjects == other._subjects; }

private:
    // Subjects with few predicates are searched in order; past kHashedPredicates they get a hash,
    // so a subject with very many predicates still reads in linear time.
    static constexpr std::size_t kHashedPredicates = 8;
    struct Index {
        std::size_t position;
        QHash<QString, std::size_t> predicates;
    };
    std::vector<Subject> _subjects;
    QHash<QString, Index> _index;
};

// Helpers on one subject.
QStringList subjectValues(const TripleMap::Subject& subject, const QString& predicate);

} // namespace tessary::pod
