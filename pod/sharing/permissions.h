#pragma once

#include "pod/format/acl_documents.h"
#include "pod/format/rdf_triples.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Who holds which permission on a resource, and revoking every grant when the resource goes.
namespace tessary::pod {

enum class RecipientType { individual, group, public_, authUser };
// "individual", "group", "public", "authUser".
QString recipientTypeName(RecipientType type);

enum class SolidFunctionCallStatus { success, fail };

// "read", "write", "control", "append" in any letter case; anything else throws
// std::invalid_argument "Wrong access mode given\nMode: " + text.
AccessMode accessModeFromText(const QString& text);

struct AgentPermission {
    QStringList permissions; // mode names as the document has them: "Read", "Write", …
    QString agentType; // "agent", "agentClass" or "agentGroup"
    QString iri; // the agent's whole IRI (a group is keyed by its name)
};
// Agent text (a WebID, a class IRI, or a group name) → its permissions.
using PermissionMap = QMap<QString, AgentPermission>;
// Authorisation (its fragment) → predicate (its fragment) → values.
using AclMap = QMap<QString, QMap<QString, QStringList>>;

AclMap aclMapFromTriples(const QList<RdfTriple>& triples);
PermissionMap permissionMapFromTriples(const QList<RdfTriple>& triples);
// Nothing for an agent class other than the public and all logged-in users.
std::optional<RecipientType> recipientTypeOf(const AgentPermission& permission);

QCoro::Task<PermissionMap> readPermission(QString resource, bool isFile = true, bool isFileUrl = false);
QCoro::Task<AclMap> readAcl(QString resourceUrl, bool isFile = true);

// Revokes what every agent but the owner holds on a resource that is about to be deleted.
QCoro::Task<SolidFunctionCallStatus> revokePermissionToRecipients(
    QString resource, bool isFile = true, bool isFileUrl = false);

struct RevokeOptions {
    bool isFile = true;
    bool isFileUrl = false;
    QString ownerWebId;
    QString secondOwnerWebId; // its permission log gets the entries too when it is another one
    QStringList modes;
    QString recipient;
    RecipientType type = RecipientType::individual;
    // Encrypt the resource in place after revoking the public or all logged-in users; off for a
    // resource that is being deleted.
    bool reEncrypt = true;
};
QCoro::Task<SolidFunctionCallStatus> revokePermission(QString resource, RevokeOptions options);

// Rewrites the resource's access-control document without the recipient; answers the new document.
QCoro::Task<QString> removePermissionAcl(
    bool isFile, QString ownerWebId, RecipientType type, QString recipient, QString url);

// Whether the user of the WebID has the app's shared folder (so the app was set up there).
QCoro::Task<bool> checkPodInitialised(QString webId);

// The SPARQL update that adds one revocation to a permission log.
QString permissionLogQuery(const QDateTime& at, const QString& resourceUrl, const QString& ownerWebId,
    const QString& granterWebId, const QString& recipient, const QStringList& modes);

} // namespace tessary::pod
