#pragma once

#include <QCoroTask>
#include <QString>

namespace tessary::pod {

// How a pod server guards its resources, as its "Link: rel=acl" header shows: Web Access Control
// documents (".acl") or access control resources of Access Control Policies (".acr").
enum class AccessControlKind { webAccessControl, accessControlPolicies };

AccessControlKind accessControlKindOfRules(const QString& rulesUrl);

// The server's kind for `url` (asked once per server and session); Web Access Control when the
// server names no rules for it.
QCoro::Task<AccessControlKind> accessControlKindOf(QString url);

// Raises, saying so plainly, when the server of `url` does not use Web Access Control documents.
QCoro::Task<void> requireWebAccessControl(QString url);

} // namespace tessary::pod
