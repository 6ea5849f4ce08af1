/*
 * Finds and remembers where a WebID's storage lies. A profile's own statement is read by
 * storageFromProfile, while containersAboveWebId lists the folders that could be the storage.
 * Found roots are kept in the active session, so they vanish with it, and lookups without a
 * session or without any entry give nothing.
 */
#include "pod/address/storage_root.h"

#include "pod/core/pod_session.h"
#include "pod/format/rdf_triples.h"

#include <QHash>
#include <QUrl>

namespace tessary::pod {
namespace {

const QString kPimStorage = QStringLiteral("http://www.w3.org/ns/pim/space#storage");

// Keyed by the full WebID, fragment included; each root ends in "/", which the prefix test in
// ownerOfRememberedStorage relies on.
struct StorageRoots {
    QHash<QString, QString> byWebId;
};

// Leaves scheme, host and port, so two URLs can be compared by server alone.
QString origin(const QUrl& url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

QString withSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url.append(QLatin1Char('/'));
    return url;
}

} // namespace

void rememberStorageRoot(const QString& webId, const QString& root)
{
    PodSession::active().part<StorageRoots>().byWebId.insert(webId, withSlash(root));
}

std::optional<QString> rememberedStorageRoot(const QString& webId)
{
    const PodSession* session = PodSession::activeOrNull();
    if (!session || !session->holds<StorageRoots>())
        return std::nullopt;
    const auto& roots = PodSession::active().part<StorageRoots>().byWebId;
    const auto found = roots.constFind(webId);
    if (found == roots.cend())
        return std::nullopt;
    return *found;
}

std::optional<QString> ownerOfRememberedStorage(const QString& url)
{
    const PodSession* session = PodSession::activeOrNull();
    if (!session || !session->holds<StorageRoots>())
        return std::nullopt;
    const auto& roots = PodSession::active().part<StorageRoots>().byWebId;
    // The closing slash keeps ".../alice/" from matching ".../alice2/x"; the second test accepts
    // the root itself written without its slash.
    for (auto it = roots.cbegin(); it != roots.cend(); ++it)
        if (url.startsWith(it.value()) || withSlash(url) == it.value())
            return it.key();
    return std::nullopt;
}

void forgetStorageRoots()
{
    if (PodSession* session = PodSession::activeOrNull())
        session->drop<StorageRoots>();
}

std::optional<QString> storageFromProfile(const QString& profileTurtle, const QString& webId)
{
    const QUrl id(webId);
    // Relative IRIs such as <#me> resolve against the document, so the fragment must go first.
    const QString document = id.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    std::optional<QString> first;
    for (const RdfTriple& triple : parseTurtleTriples(profileTurtle, document)) {
        if (triple.subject != webId || triple.predicate != kPimStorage || triple.objectIsLiteral)
            continue;
        const QUrl storage(triple.object);
        if (!storage.isValid()
            || (storage.scheme() != QLatin1String("https") && storage.scheme() != QLatin1String("http")))
            continue;
        // A storage on the WebID's own origin wins at once, wherever it is listed; others wait in
        // `first`.
        if (origin(storage) == origin(id))
            return withSlash(triple.object);
        if (!first)
            first = withSlash(triple.object);
    }
    return first;
}

QStringList containersAboveWebId(const QString& webId)
{
    const QUrl id(webId);
    QString path = id.path(QUrl::FullyEncoded);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    QStringList containers;
    const QString base = origin(id);
    // The path shortens on every pass: "/alice/profile/card" gives "/alice/profile/", "/alice/",
    // then "/". Starting the search at size - 2 skips the trailing slash, without which the loop
    // would stand still.
    while (path != QLatin1String("/")) {
        // The folder holding `path`: up to the last "/" before its final character.
        path = path.left(path.lastIndexOf(QLatin1Char('/'), path.size() - 2) + 1);
        containers.append(base + path);
    }
    // A WebID at the root never enters the loop, yet its root is still a candidate.
    if (containers.isEmpty())
        containers.append(base + path);
    return containers;
}

} // namespace tessary::pod
