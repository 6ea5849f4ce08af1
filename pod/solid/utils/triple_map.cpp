/*
 * Groups triples by subject and predicate in order of first appearance. The index maps each name
 * to a position in the lists, so a lookup needs no scan and still holds after the lists grow.
 */
#include "pod/solid/utils/triple_map.h"

namespace tessary::pod {

void TripleMap::add(const QString& subject, const QString& predicate, const QString& value)
{
    auto it = _index.find(subject);
    if (it == _index.end()) {
        // The size before the push is the new entry's position: 0 for the first subject. Both
        // lines must stay together in this order.
        it = _index.insert(subject, Index{_subjects.size(), {}});
        _subjects.push_back(Subject{subject, {}});
    }
    Subject& entry = _subjects[it->position];
    auto p = it->predicates.find(predicate);
    if (p == it->predicates.end()) {
        p = it->predicates.insert(predicate, entry.predicates.size());
        entry.predicates.push_back(Predicate{predicate, {}});
    }
    // Repeats are kept: adding one triple twice gives two values, and single() then finds nothing.
    entry.predicates[*p].values.append(value);
}

// The pointer leads into the map's own storage, so do not keep it across a later add().
const TripleMap::Subject* TripleMap::subject(const QString& iri) const
{
    const auto it = _index.constFind(iri);
    return it == _index.constEnd() ? nullptr : &_subjects[it->position];
}

QStringList TripleMap::values(const QString& subject, const QString& predicate) const
{
    const auto it = _index.constFind(subject);
    if (it == _index.constEnd())
        return {};
    const auto p = it->predicates.constFind(predicate);
    return p == it->predicates.constEnd() ? QStringList() : _subjects[it->position].predicates[*p].values;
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
