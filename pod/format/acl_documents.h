#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <set>
#include <utility>

namespace tessary::pod {

enum class AccessMode { read, write, control, append };
using AccessModes = std::set<AccessMode>;

struct AclOptions {
    bool isFile = true;
    AccessModes ownerAccess{AccessMode::read, AccessMode::write, AccessMode::control};
    AccessModes publicAccess;
    AccessModes authUserAccess;
    QList<std::pair<QString, AccessModes>> groupAccess; // group IRI → modes
    QList<std::pair<QString, AccessModes>> thirdPartyAccess; // other users' WebIDs → modes
    QString externalWebId; // the owner when not empty
};

// A Web Access Control document for a resource: one authorisation per mode that anybody holds.
// The owner is `externalWebId`, else the logged-in user.
QString genAclTurtle(const QString& resourceUrl, const AclOptions& options = {});

// The document a new pod gets for one of its default access-control resources (the URL of the
// ".acl" resource itself): public Read for the public key, public Append for the permission log
// and the notifications folder, public Read and Append for the shared folder, owner only otherwise.
QString defaultAclTurtle(const QString& aclUrl, const std::optional<QString>& ownerWebId = std::nullopt);

// An access control resource (Access Control Policies) that gives `ownerWebId` Read, Write and
// Control of the folder it belongs to and of everything below it, and nobody else anything.
QString ownerOnlyAcpTurtle(const QString& ownerWebId);

} // namespace tessary::pod
