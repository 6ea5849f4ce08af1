#pragma once

#include <QString>
#include <QStringList>

namespace tessary::pod {

// The members of one container: names as written in their URLs (percent escapes kept), folders
// without their trailing "/", in the listing's order.
struct ContainerListing {
    QStringList files;
    QStringList subDirs;
};

// Reads the `ldp:contains` statements of a container's Turtle listing, whatever its layout. Only
// direct members on the container's own origin count; any other entry (a parent, a grandchild,
// another host, a query or fragment) is left out and logged.
ContainerListing parseContainerListing(const QString& turtle, const QString& containerUrl);

} // namespace tessary::pod
