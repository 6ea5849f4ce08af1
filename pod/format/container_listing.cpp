/*
 * Turns a container's Turtle listing into file and folder names. parseContainerListing keeps the
 * triples that say what this container contains, and directMemberName refuses any address that is
 * not directly below it.
 */
#include "pod/format/container_listing.h"

#include "pod/format/rdf_triples.h"
#include "pod/format/vocabularies.h"

#include <QDebug>
#include <QSet>
#include <QUrl>

namespace tessary::pod {
namespace {

const QString kContains = vocab::kLdp + QStringLiteral("contains");

// The member's name when `iri` is a direct member of `container` on its origin, else empty.
QString directMemberName(const QString& iri, const QString& container)
{
    if (!iri.startsWith(container) || iri.contains(QLatin1Char('?')) || iri.contains(QLatin1Char('#')))
        return {};
    QString name = iri.mid(container.size());
    // Only one slash is dropped: "sub/" passes as "sub", "sub//" is refused.
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    // "%2E%2E" would be read as ".." once the name is put back into a URL.
    const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
    // The decoded form is only tested: "a%2Fb" is refused, while "a%20b" is returned with its
    // escape.
    if (decoded == QLatin1String(".") || decoded == QLatin1String("..") || decoded.contains(QLatin1Char('/')))
        return {};
    return name;
}

} // namespace

ContainerListing parseContainerListing(const QString& turtle, const QString& containerUrl)
{
    const QString container = containerUrl.endsWith(QLatin1Char('/')) ? containerUrl : containerUrl + QLatin1Char('/');
    ContainerListing listing;
    QSet<QString> seen;
    for (const RdfTriple& triple : parseTurtleTriples(turtle, container)) {
        if (triple.predicate != kContains || triple.subject != container || triple.objectIsLiteral)
            continue;
        const QString name = directMemberName(triple.object, container);
        if (name.isEmpty()) {
            qWarning().noquote() << "Ignored listing entry <" + triple.object + "> of " + container
                    + ": not a direct member of the container";
            continue;
        }
        // Compared by full address, so a file "x" and a folder "x/" both stay.
        if (seen.contains(triple.object))
            continue;
        seen.insert(triple.object);
        (triple.object.endsWith(QLatin1Char('/')) ? listing.subDirs : listing.files).append(name);
    }
    return listing;
}

} // namespace tessary::pod
