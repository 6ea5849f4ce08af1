/*
 * Collects triples into subjects and predicates in order of first appearance, appending repeated
 * values, duplicates included. A vector holds the data and a hash maps each subject to its
 * position there; `add` keeps the two in step.
 */
#include "pod/format/triple_map.h"

namespace tessary::pod {

void TripleMap::add(const QString& subject, const QString& predicate, const QString& value)
{
    auto it = _index.find(subject);
    if (it == _index.end()) {
        // The position is taken before the push, so it equals the slot the new subject gets. It
        // stays right when the vector grows, where a pointer would not.
        it = _index.insert(subject, Index{_subjects.size(), {}});
        _subjects.push_back(Subject{subject, {}});
    }
    Subject& entry = _subjects[it->position];
    // An index equal to the size means the predicate was not found.
    std::size_t at = entry.predicates.size();
    if (entry.predicates.size() >= kHashedPredicates) {
        if (const auto p = it->predicates.constFind(predicate); p != it->predicates.constEnd())
            at = *p;
    } else {
        for (std::size_t i = 0; i < entry.predicates.size(); ++i)
            if (entry.predicates[i].iri == predicate)
                at = i;
    }
    if (at == entry.predicates.size()) {
        entry.predicates.push_back(Predicate{predicate, {}});
        // The eighth predicate brings all eight into the hash at once; later ones are added
        // singly. The search above switches at the same count, so the hash is complete whenever it
        // is read.
        if (entry.predicates.size() == kHashedPredicates) {
            for (std::size_t i = 0; i < entry.predicates.size(); ++i)
                it->predicates.insert(entry.predicates[i].iri, i);
        } else if (entry.predicates.size() > kHashedPredicates) {
            it->predicates.insert(predicate, at);
        }
    }
    entry.predicates[at].values.append(value);
}

const TripleMap::Subject* TripleMap::subject(const QString& iri) const
{
    const auto it = _index.constFind(iri);
    // The pointer holds until `add` next brings in a new subject, which may move the vector.
    return it == _index.constEnd() ? nullptr : &_subjects[it->position];
}

QStringList TripleMap::values(const QString& subject, const QString& predicate) const
{
    const auto it = _index.constFind(subject);
    if (it == _index.constEnd())
        return {};
    return subjectValues(_subjects[it->position], predicate);
}

std::optional<QString> TripleMap::single(const QString& subject, const QString& predicate) const
{
    const QStringList found = values(subject, predicate);
    if (found.size() != 1)
        return std::nullopt;
    return found.first();
}

QStringList subjectValues(const TripleMap::Subject& subject, const QString& predicate)
{
    for (const TripleMap::Predicate& p : subject.predicates)
        if (p.iri == predicate)
            return p.values;
    return {};
}

} // namespace tessary::pod
