#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace tessary::pod {

enum class AccessMode { read, write, control, append };
using AccessModes = QList<AccessMode>;

struct AclOptions {
    bool isFile = true;
    AccessModes ownerAccess{AccessMode::read, AccessMode::write, AccessMode::control};
    AccessModes publicAccess;
    AccessModes authUserAccess;
    QMap<QString, AccessModes> groupAccess;      // group IRI → modes
    QMap<QString, AccessModes> thirdPartyAccess; // WebID → modes
    QString externalWebId;                       // the owner when not empty
};

// A Web Access Control document for one resource: one authorisation per mode that anybody holds,
// in the order Read, Write, Control, Append. The owner is `externalWebId`, else `loggedInWebId`.
QString genAclTurtle(const QString& resourceUrl, const QString& loggedInWebId, const AclOptions& options = {});

} // namespace tessary::pod
