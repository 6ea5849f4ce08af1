/*
 * Reads a resource's Web Access Control document into maps of agents and modes, and withdraws
 * grants by writing that document anew without the recipient. Revoking all grants takes one
 * snapshot of the permission map and then runs the single revocation for each agent other than the
 * owner. A single revocation first removes the stored key entries, then rewrites the access rules,
 * then re-encrypts where asked, and finally adds entries to the permission logs. These steps are
 * separate requests with no rollback, so an exception part-way leaves the earlier steps done.
 */
#include "pod/sharing/permissions.h"

#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/sparql.h"
#include "pod/format/vocabularies.h"
#include "pod/http/access_control_kind.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encrypt_in_place.h"
#include "pod/keys/key_manager.h"
#include "pod/sharing/shared_keys.h"

#include <QDebug>
#include <QSet>

#include <stdexcept>

namespace tessary::pod {
namespace {

const QString kPublicClass = vocab::kFoaf + QStringLiteral("Agent");
const QString kAuthUserClass = vocab::kAcl + QStringLiteral("AuthenticatedAgent");

// Cuts at the first "#": "acl#mode" gives "mode", and text without a "#" comes back whole.
QString fragmentOr(const QString& iri)
{
    const qsizetype hash = iri.indexOf(QLatin1Char('#'));
    return hash < 0 ? iri : iri.mid(hash + 1);
}

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Reads the bytes as UTF-8 because fail() stores its message with toStdString(), which encodes as
// UTF-8; non-ASCII names in URLs survive the round trip.
QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// The URL is taken by value, as in the other coroutines here: a reference to a caller's temporary
// could dangle once the coroutine has been suspended.
QCoro::Task<QList<RdfTriple>> aclTriples(QString resourceUrl, bool isFile)
{
    // Every sharing operation reads the rules first: on other servers they would be a document
    // nobody enforces.
    co_await requireWebAccessControl(resourceUrl);
    const QString aclUrl = getResAclFile(resourceUrl, isFile);
    const QByteArray body = co_await getResource(aclUrl);
    co_return parseTurtleTriples(QString::fromUtf8(body), aclUrl);
}

// A group is named by a file in the owner's data folder; a name that would lead anywhere else
// names no group.
std::optional<QString> groupFileUrl(const QString& ownerWebId, const QString& group)
{
    // "team.ttl" passes, while "../team.ttl" is refused for its slash. "?" and "#" are refused
    // because they would turn the rest of the name into a query or a fragment of the URL.
    if (group.isEmpty() || group == QLatin1String(".") || group == QLatin1String("..")
        || group.contains(QLatin1Char('/')) || group.contains(QLatin1Char('\\')) || group.contains(QLatin1Char('?'))
        || group.contains(QLatin1Char('#')))
        return std::nullopt;
    return getFileUrl(getDataDirPath() + QLatin1Char('/') + group, ownerWebId);
}

QCoro::Task<QStringList> groupMembers(QString ownerWebId, QString group)
{
    const std::optional<QString> url = groupFileUrl(ownerWebId, group);
    if (!url) {
        qWarning().noquote() << "Group name \"" + group + "\" does not name a file of the data folder; no members";
        co_return QStringList();
    }
    const ResourceStatus status = co_await checkResourceStatus(*url, true, true);
    // Only a definite absence counts as an empty group. Any other status goes on to the read, so
    // that a real failure can surface there instead of passing for "no members".
    if (status == ResourceStatus::notExist)
        co_return QStringList();
    const QByteArray body = co_await getResource(*url);
    QStringList members;
    // Members keep the order of the document and duplicates are dropped, so that revoking from a
    // group handles and logs each member once.
    for (const RdfTriple& triple : parseTurtleTriples(QString::fromUtf8(body), *url))
        if (triple.predicate == vocab::kVcardHasMember && !triple.objectIsLiteral && !members.contains(triple.object))
            members.append(triple.object);
    co_return members;
}

// The key value is a variable bound by the WHERE part, so the caller need not know the stored key:
// whatever solidTerms:encryptionKey the resource has in that document is deleted.
QString publicKeyRemovalQuery(const QString& resourceUrl)
{
    const QString subject = sparqlIri(resourceUrl);
    return QStringLiteral("PREFIX solidTerms: ") + sparqlIri(vocab::kSolidTerms) + QStringLiteral("\nDELETE { ")
        + subject + QStringLiteral(" solidTerms:encryptionKey ?key . }\nWHERE { ") + subject
        + QStringLiteral(" solidTerms:encryptionKey ?key . }");
}

// An unknown mode name throws out of accessModeFromText. In removePermissionAcl this happens
// before the write, so the old rules stay in place.
AccessModes modesOf(const QStringList& names)
{
    AccessModes modes;
    for (const QString& name : names)
        modes.insert(accessModeFromText(name));
    return modes;
}

// The grants of everybody but the owner (written anew with full rights) and the recipient.
// Outside the coroutine: g++ 12 rejects the initializer lists inside one.
AclOptions aclWithout(
    const PermissionMap& permissions, const QString& ownerWebId, const QString& recipient, bool isFile)
{
    AclOptions options;
    options.isFile = isFile;
    options.externalWebId = ownerWebId;
    for (auto it = permissions.cbegin(); it != permissions.cend(); ++it) {
        // "card#me" is the owner's WebID in relative form, so it is left out along with the full
        // one. The recipient is compared with the map key, which for a group is its name and not
        // its IRI.
        if (it.key() == ownerWebId || it.key() == QLatin1String("card#me") || it.key() == recipient)
            continue;
        const AccessModes modes = modesOf(it->permissions);
        if (it->agentType == QLatin1String("agentClass")) {
            if (it->iri == kPublicClass)
                options.publicAccess.insert(modes.begin(), modes.end());
            else if (it->iri == kAuthUserClass)
                options.authUserAccess.insert(modes.begin(), modes.end());
        } else if (it->agentType == QLatin1String("agentGroup")) {
            // The whole IRI goes into the new document, since the key has lost the part before "#"
            // that locates the group.
            options.groupAccess.append({it->iri, modes});
        } else if (it->agentType == QLatin1String("agent")) {
            options.thirdPartyAccess.append({it.key(), modes});
        }
    }
    return options;
}

QString permLogUrl(const QString& webId)
{
    return getFileUrl(getPermLogFilePath(), webId);
}

} // namespace

QString recipientTypeName(RecipientType type)
{
    switch (type) {
    case RecipientType::individual:
        return QStringLiteral("individual");
    case RecipientType::group:
        return QStringLiteral("group");
    case RecipientType::public_:
        return QStringLiteral("public");
    case RecipientType::authUser:
        return QStringLiteral("authUser");
    }
    // Reached only for a value outside the four enumerators. Without a default case the compiler
    // can warn when a new enumerator is not handled.
    return {};
}

AccessMode accessModeFromText(const QString& text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("read"))
        return AccessMode::read;
    if (lower == QLatin1String("write"))
        return AccessMode::write;
    if (lower == QLatin1String("control"))
        return AccessMode::control;
    if (lower == QLatin1String("append"))
        return AccessMode::append;
    throw std::invalid_argument(("Wrong access mode given\nMode: " + text).toStdString());
}

// A triple with subject "#owner", predicate "acl#mode" and object "acl#Read" ends up as
// map["owner"]["mode"] = ["Read"]. Agents and agent classes keep their whole IRI, because WebIDs
// ending in "card#me" would otherwise all shrink to "me". Repeated values are appended in document
// order, duplicates included.
AclMap aclMapFromTriples(const QList<RdfTriple>& triples)
{
    AclMap map;
    for (const RdfTriple& triple : triples) {
        const QString predicate = fragmentOr(triple.predicate);
        const bool keepWhole = predicate == QLatin1String("agent") || predicate == QLatin1String("agentClass");
        map[fragmentOr(triple.subject)][predicate].append(keepWhole ? triple.object : fragmentOr(triple.object));
    }
    return map;
}

PermissionMap permissionMapFromTriples(const QList<RdfTriple>& triples)
{
    // Group names are fragments; the rewrite needs the whole IRI back.
    QMap<QString, QString> groupIris;
    for (const RdfTriple& triple : triples)
        if (fragmentOr(triple.predicate) == QLatin1String("agentGroup"))
            groupIris.insert(fragmentOr(triple.object), triple.object);

    // Authorisations in document order, so that modes read in the order they were written.
    QStringList order;
    // AclMap is a QMap and iterates by sorted key, so the order of the authorisations has to be
    // kept in a list of its own.
    for (const RdfTriple& triple : triples)
        if (!order.contains(fragmentOr(triple.subject)))
            order.append(fragmentOr(triple.subject));
    PermissionMap permissions;
    const AclMap acl = aclMapFromTriples(triples);
    for (const QString& key : order) {
        // Never the end iterator: the keys in the list come from the same triples, and
        // aclMapFromTriples makes an entry for each subject.
        const auto authorisation = acl.constFind(key);
        const QStringList modes = authorisation->value(QStringLiteral("mode"));
        for (const char* agentType : {"agent", "agentClass", "agentGroup"}) {
            const QString type = QLatin1String(agentType);
            for (const QString& agent : authorisation->value(type)) {
                // An agent named in several authorisations gets the union of their modes: ["Read"]
                // in one and ["Read", "Write"] in another give ["Read", "Write"]. An authorisation
                // without modes still creates the entry, with an empty list.
                AgentPermission& entry = permissions[agent];
                entry.agentType = type;
                entry.iri = type == QLatin1String("agentGroup") ? groupIris.value(agent, agent) : agent;
                for (const QString& mode : modes)
                    if (!entry.permissions.contains(mode))
                        entry.permissions.append(mode);
            }
        }
    }
    return permissions;
}

// Anything that is neither an agent nor a group is judged by its IRI alone, so the two class
// constants must match the document's IRIs exactly.
std::optional<RecipientType> recipientTypeOf(const AgentPermission& permission)
{
    if (permission.agentType == QLatin1String("agent"))
        return RecipientType::individual;
    if (permission.agentType == QLatin1String("agentGroup"))
        return RecipientType::group;
    if (permission.iri == kPublicClass)
        return RecipientType::public_;
    if (permission.iri == kAuthUserClass)
        return RecipientType::authUser;
    return std::nullopt;
}

QCoro::Task<PermissionMap> readPermission(QString resource, bool isFile, bool isFileUrl)
{
    const QString url = filenameToResourceUrl(resource, isFile, isFileUrl);
    const QList<RdfTriple> triples = co_await aclTriples(url, isFile);
    co_return permissionMapFromTriples(triples);
}

QCoro::Task<AclMap> readAcl(QString resourceUrl, bool isFile)
{
    const QList<RdfTriple> triples = co_await aclTriples(resourceUrl, isFile);
    co_return aclMapFromTriples(triples);
}

QCoro::Task<SolidFunctionCallStatus> revokePermissionToRecipients(QString resource, bool isFile, bool isFileUrl)
{
    try {
        const QString owner = currentWebId();
        const QString url = filenameToResourceUrl(resource, isFile, isFileUrl);
        // The loop runs over this copy, while each revocation reads and rewrites the document
        // itself. They are awaited one after another because each rewrite must start from the
        // result of the one before; overlapping ones could bring back a grant just removed.
        const PermissionMap permissions = co_await readPermission(url, isFile, true);
        int revoked = 0;
        for (auto it = permissions.cbegin(); it != permissions.cend(); ++it) {
            if (it.key() == owner)
                continue;
            const std::optional<RecipientType> type = recipientTypeOf(*it);
            if (!type)
                continue;
            qInfo().noquote() << "Revoking permission for " + it.key() + "...";
            RevokeOptions options;
            options.isFile = isFile;
            options.isFileUrl = true;
            options.ownerWebId = owner;
            options.secondOwnerWebId = owner;
            // The modes only reach the log entry. The rewrite drops the recipient with everything
            // it holds, whatever is listed here.
            options.modes = it->permissions;
            // For a group this is the fragment of its IRI, which serves both as the key to leave
            // out of the rules and as the file name groupMembers looks up.
            options.recipient = it.key();
            options.type = *type;
            options.reEncrypt = false; // the resource is about to be deleted
            co_await revokePermission(url, options);
            ++revoked;
        }
        if (revoked > 0)
            qInfo().noquote() << QStringLiteral("Permission revoked for %1 recipients").arg(revoked);
        co_return SolidFunctionCallStatus::success;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Error revoking permissions to recipients of user' note: " + errorText(error);
        // The caller gets the exception as well as the log line. Recipients handled before the
        // failure stay revoked.
        throw;
    }
}

// Answers fail without changing anything unless the resource is confirmed to exist; later failures
// come as exceptions, except those in the recipients' own pods, which are only logged.
QCoro::Task<SolidFunctionCallStatus> revokePermission(QString resource, RevokeOptions options)
{
    const QString url = filenameToResourceUrl(resource, options.isFile, options.isFileUrl);
    const ResourceStatus status = co_await checkResourceStatus(url, options.isFile, true);
    if (status != ResourceStatus::exist)
        co_return SolidFunctionCallStatus::fail;
    const QString owner = options.ownerWebId;
    const bool toPeople = options.type == RecipientType::individual || options.type == RecipientType::group;

    // The WebIDs or class whose access ends: a group's members, otherwise the recipient itself. An
    // empty or missing group gives no key removals and no log entries, but its grant is still
    // taken out of the rules.
    QStringList affected;
    if (options.type == RecipientType::group)
        affected = co_await groupMembers(owner, options.recipient);
    else
        affected.append(options.recipient);
    // Users whose pod has the app's shared folder. It stays empty for the public and all logged-in
    // users, which have no pod, and this later keeps the log loop from writing to one.
    QSet<QString> initialised;
    if (toPeople)
        for (const QString& webId : affected) {
            const bool ready = co_await checkPodInitialised(webId);
            if (ready)
                initialised.insert(webId);
        }

    const bool ownKey = co_await KeyManager::holdsIndividualKey(url);
    if (ownKey && toPeople) {
        for (const QString& webId : affected) {
            if (!initialised.contains(webId))
                continue;
            // The entry sits in the other user's pod, which may allow us to add but not to delete
            // (the app's own set-up does so); the grant itself goes with the rewritten ACL.
            const QString fileUrl = getFileUrl(getSharedKeyFilePath(), webId);
            const QString id = sharedKeyId(url, webId);
            try {
                co_await deleteSharedKeyEntry(fileUrl, id);
            } catch (const std::exception& error) {
                qWarning().noquote() << "Could not remove the shared key of \"" + url + "\" from " + fileUrl + ": "
                        + errorText(error);
            }
        }
    } else if (ownKey) {
        // Keys for the public and for logged-in users lie in the owner's own pod, in one document
        // per class. A failed update here is not caught and ends the revocation before the rules
        // are rewritten.
        const QString keysPath = options.type == RecipientType::public_ ? getPubIndKeyPath() : getAuthUserIndKeyPath();
        const QString keysUrl = getFileUrl(keysPath, owner);
        const ResourceStatus keysStatus = co_await checkResourceStatus(keysUrl, true, true);
        if (keysStatus == ResourceStatus::exist) {
            const QString query = publicKeyRemovalQuery(url);
            co_await updateFileByQuery(keysUrl, query);
        }
    }

    co_await removePermissionAcl(options.isFile, owner, options.type, options.recipient, url);

    // Comes after the rewrite, so the newly encrypted content is stored when the class no longer
    // has its grant.
    if (ownKey && !toPeople && options.reEncrypt) {
        qInfo().noquote() << "[revokePermission] re-encrypting \"" + url + "\" after revoking "
                + recipientTypeName(options.type) + " access";
        co_await encryptFileInPlace(url);
    }

    const QString second = options.secondOwnerWebId.isEmpty() ? owner : options.secondOwnerWebId;
    const QString ownerLog = permLogUrl(owner);
    const QString secondLog = permLogUrl(second);
    // One entry per affected WebID: a group of three members adds three entries to the owner's
    // log. The rules are already rewritten here, so an exception from the owner's or second
    // owner's log does not mean that the grant is still in force.
    for (const QString& webId : affected) {
        const QString query
            = permissionLogQuery(QDateTime::currentDateTime(), url, owner, second, webId, options.modes);
        co_await updateFileByQuery(ownerLog, query);
        if (secondLog != ownerLog)
            co_await updateFileByQuery(secondLog, query);
        if (!initialised.contains(webId))
            continue;
        const QString theirLog = permLogUrl(webId);
        // The recipient's pod may refuse the update, which must not keep the remaining members
        // from being logged.
        try {
            co_await updateFileByQuery(theirLog, query);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Could not add the revocation to " + theirLog + ": " + errorText(error);
        }
    }
    co_return SolidFunctionCallStatus::success;
}

// Replaces the whole document with one built from the grants just read, so what is to survive has
// to pass through the permission map. Answers the text that was sent; a write conflict is raised
// as std::runtime_error.
QCoro::Task<QString> removePermissionAcl(
    bool isFile, QString ownerWebId, RecipientType type, QString recipient, QString url)
{
    (void)type; // a group's own file stays: other resources may be shared with the same group
    const PermissionMap permissions = co_await readPermission(url, isFile, true);
    const AclOptions options = aclWithout(permissions, ownerWebId, recipient, isFile);
    const QString turtle = genAclTurtle(url, options);
    const QString aclUrl = getResAclFile(url, isFile);
    // Any success status will do (200, 201, 204, 205); a refusal raises.
    const ConditionalWriteOutcome written = co_await putResourceIfMatch(aclUrl, turtle);
    if (written.conflict)
        fail(QStringLiteral("Failed to write resource!\nURL: ") + aclUrl);
    co_return turtle;
}

QCoro::Task<bool> checkPodInitialised(QString webId)
{
    try {
        // Swaps the profile part of the WebID for the shared folder's path. The trailing slash
        // makes it a folder URL, matching the false passed for "is a file" below.
        const QString url
            = QString(webId).replace(QStringLiteral("profile/card#me"), getSharedDirPath() + QLatin1Char('/'));
        const ResourceStatus status = co_await checkResourceStatus(url, false);
        co_return status == ResourceStatus::exist;
    } catch (const std::exception& error) {
        // An error counts as "not set up", so one unreachable pod does not stop a revocation that
        // covers several users.
        qWarning().noquote() << "checkPodInitialised() failed: " + errorText(error);
    }
    co_return false;
}

// The logged text is time;resource;owner;revoke;granter;recipient;modes inside "<" and ">", with
// modes such as Read and Write joined as "read,write". INSERT DATA only adds, so earlier entries
// stay.
QString permissionLogQuery(const QDateTime& at, const QString& resourceUrl, const QString& ownerWebId,
    const QString& granterWebId, const QString& recipient, const QStringList& modes)
{
    QStringList lowered;
    for (const QString& mode : modes)
        lowered.append(mode.toLower());
    // The id goes down to milliseconds to keep entries written in quick succession apart:
    // 14:07:09.042 ends in "T140709042" here, but in "T140709" in the line itself. The quotes make
    // T a literal character of the format.
    const QString entryId = at.toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
    const QString line = at.toString(QStringLiteral("yyyyMMdd'T'HHmmss")) + QLatin1Char(';') + resourceUrl
        + QLatin1Char(';') + ownerWebId + QStringLiteral(";revoke;") + granterWebId + QLatin1Char(';') + recipient
        + QLatin1Char(';') + lowered.join(QLatin1Char(','));
    return QStringLiteral("PREFIX logId: ") + sparqlIri(vocab::kLogId) + QStringLiteral("\nPREFIX data: ")
        + sparqlIri(vocab::kData) + QStringLiteral("\nINSERT DATA {\nlogId:") + entryId + QStringLiteral(" data:log ")
        + sparqlLiteral(QLatin1Char('<') + line + QLatin1Char('>')) + QStringLiteral(" .\n}");
}

} // namespace tessary::pod
