/*
 * Translates between paths inside a pod and full URLs, and names the places where the app keeps
 * its data, keys and logs. Going out, a path gets the app folder in front where needed and is then
 * joined to the pod root found from a WebID. Coming back, the root is cut off the URL again. Both
 * directions prefer a remembered storage root and otherwise take the first path segment as the
 * pod. Without an explicit WebID the active session must be logged in, or NotLoggedInException is
 * thrown.
 */
#include "pod/address/pod_paths.h"

#include "crypto/sha.h"
#include "pod/address/storage_root.h"
#include "pod/core/pod_exceptions.h"
#include "pod/core/pod_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QUrl>

namespace tessary::pod {
namespace {

QString requireWebId(const std::optional<QString>& webId)
{
    return webId ? *webId : currentWebId();
}

// Scheme, host and port remain, with no slash at the end, so callers add their own.
QString origin(const QUrl& url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

// The path segments exactly as written in the URL text (percent escapes kept), so that a path
// taken from a URL gives back the same URL.
QStringList pathSegments(const QString& url)
{
    QStringView rest(url);
    const qsizetype scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        rest = rest.mid(scheme + 3);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        // A URL with a host but no path ends up as an empty list.
        rest = slash < 0 ? QStringView() : rest.mid(slash);
    }
    for (QChar end : {QLatin1Char('?'), QLatin1Char('#')})
        if (const qsizetype at = rest.indexOf(end); at >= 0)
            rest = rest.left(at);
    QStringList segments = rest.toString().split(QLatin1Char('/'));
    // The leading slash makes an empty first piece, which is dropped. A trailing slash leaves an
    // empty last one: /alice/notes/ gives "alice", "notes" and "", so joining the pieces restores
    // the slash.
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    return segments;
}

QString ensureTrailingSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url.append(QLatin1Char('/'));
    return url;
}

QString appPath(const QString& rest)
{
    return appDirName() + QLatin1Char('/') + rest;
}

} // namespace

QString currentWebId()
{
    if (const std::optional<QString> webId = PodSession::active().webId())
        return *webId;
    throw NotLoggedInException(QStringLiteral("User is not logged in"));
}

// Each run of whitespace becomes one underscore and the ends are trimmed: "  My  Pod App " gives
// "my_pod_app".
QString canonicalAppName(const QString& displayName)
{
    QString out;
    bool inSpace = false;
    for (QChar c : displayName.trimmed().toLower()) {
        if (c.isSpace()) {
            if (!inSpace)
                out.append(QLatin1Char('_'));
            inSpace = true;
        } else {
            out.append(c);
            inSpace = false;
        }
    }
    return out;
}

QString appDirName()
{
    if (const PodSession* session = PodSession::activeOrNull(); session && !session->appDirName().isEmpty())
        return session->appDirName();
    // Worked out once, on the first call that gets this far, so the application name must be set
    // before then; a later change is not seen. The session's own name is checked on each call.
    static const QString canonical = canonicalAppName(QCoreApplication::applicationName());
    return canonical;
}

AppNameVersion getAppNameVersion()
{
    return {QCoreApplication::applicationName(), QCoreApplication::applicationVersion()};
}

QString podRootFromWebId(const QString& webId)
{
    // The result carries no trailing slash because getFileUrl adds one. Dropping one character
    // relies on the remembered root ending in a slash.
    if (const std::optional<QString> root = rememberedStorageRoot(webId))
        return root->chopped(1);
    return podRootByFirstSegment(webId);
}

QString podRootByFirstSegment(const QString& webId)
{
    const QUrl url(webId, QUrl::StrictMode);
    if (webId.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        throw std::runtime_error("WebID is null");
    const QStringList segments = pathSegments(webId);
    // A path of just "/" leaves one empty segment and a bare host leaves none; neither names a
    // pod, so both are refused.
    if (segments.isEmpty() || segments.first().isEmpty())
        throw std::runtime_error(QStringLiteral("Invalide WebID (%1)").arg(webId).toStdString());
    return origin(url) + QLatin1Char('/') + segments.first();
}

QString getFileUrl(const QString& path, const std::optional<QString>& webId)
{
    return podRootFromWebId(requireWebId(webId)) + QLatin1Char('/') + path;
}

QString getDirUrl(const QString& path, const std::optional<QString>& webId)
{
    return ensureTrailingSlash(getFileUrl(path, webId));
}

QString generateResourceUrlFromPath(PathType type, const QString& path, const std::optional<QString>& webId)
{
    // With the app folder "tessary", "a.ttl" lands in tessary/data/a.ttl relative to data, in
    // tessary/a.ttl relative to the app and in a.ttl relative to the pod.
    switch (type) {
    case PathType::relativeToData:
        return getFileUrl(getDataDirPath() + QLatin1Char('/') + path, webId);
    case PathType::relativeToApp:
        return getFileUrl(appPath(path), webId);
    case PathType::relativeToPod:
        return getFileUrl(path, webId);
    case PathType::absoluteUrl:
        return path;
    }
    return path;
}

QString normalizeFilePath(const QString& path)
{
    QString normal = path;
    normal.replace(QDir::separator(), QLatin1Char('/'));
    // A path already under the data folder is left as it is, so normalizing twice changes nothing:
    // "a.ttl" becomes "tessary/data/a.ttl" and then stays so.
    if (normal.startsWith(getDataDirPath()))
        return normal;
    return getDataDirPath() + QLatin1Char('/') + normal;
}

QString filenameToResourceUrl(const QString& name, bool isFile, bool isUrl)
{
    // A name that parses with a scheme is taken as a URL even when isUrl is false.
    if (isUrl || !QUrl(name).scheme().isEmpty())
        return name;
    const QString path = normalizeFilePath(name);
    return isFile ? getFileUrl(path) : getDirUrl(path);
}

QString extractResourcePathFromUrl(const QString& url, bool isFile)
{
    QString path;
    if (const std::optional<QString> owner = ownerOfRememberedStorage(url)) {
        // The root's full length, slash included, is cut, so the path starts without a slash. The
        // root is dereferenced unchecked: an owner found by URL must also have a remembered root.
        path = url.mid(rememberedStorageRoot(*owner)->size());
        for (QChar end : {QLatin1Char('?'), QLatin1Char('#')})
            if (const qsizetype at = path.indexOf(end); at >= 0)
                path.truncate(at);
    } else {
        QStringList segments = pathSegments(url);
        // The first segment is taken to be the pod: /alice/notes/a.ttl gives notes/a.ttl.
        if (!segments.isEmpty())
            segments.removeFirst();
        path = segments.join(QLatin1Char('/'));
    }
    if (!isFile)
        path = ensureTrailingSlash(path);
    return path;
}

QString generateWebIdFromResourceUrl(const QString& url)
{
    if (const std::optional<QString> owner = ownerOfRememberedStorage(url))
        return *owner;
    // With no remembered owner the WebID is built from the usual Solid layout: anything under
    // /alice/ gives /alice/profile/card#me on the same origin.
    const QStringList segments = pathSegments(url);
    return origin(QUrl(url)) + QLatin1Char('/') + (segments.isEmpty() ? QString() : segments.first())
        + QStringLiteral("/profile/card#me");
}

QString getExtDirUrl(const QString& url, const QString& folder)
{
    const qsizetype at = url.indexOf(folder);
    // An empty folder needs its own test, since indexOf finds an empty text at 0. The cut comes
    // after the first match, and no match gives an empty result.
    if (folder.isEmpty() || at < 0)
        return {};
    return ensureTrailingSlash(url.left(at + folder.size()));
}

QString getUniqueIdResUrl(const QString& a, const QString& b)
{
    // The same two texts in the same order give the same 64 hex digits.
    return QString::fromLatin1(crypto::sha256((a + b).toUtf8()).toHex());
}

QString getResAclFile(const QString& url, bool isFile)
{
    // An ACL address comes back unchanged, so no second suffix is added. Otherwise a.ttl as a file
    // gives a.ttl.acl, while the folder notes gives notes/.acl with or without its slash.
    if (url.endsWith(QLatin1String(".acl")))
        return url;
    if (isFile || url.endsWith(QLatin1Char('/')))
        return url + QStringLiteral(".acl");
    return url + QStringLiteral("/.acl");
}

// This and the getters below answer paths relative to the pod root, with the app folder already in
// front. Resolve them with getFileUrl or relativeToPod; relativeToApp would add the app folder
// twice.
QString getDataDirPath()
{
    return appPath(QStringLiteral("data"));
}
QString getEncDirPath()
{
    return appPath(QStringLiteral("encryption"));
}
QString getSharedDirPath()
{
    return appPath(QStringLiteral("shared"));
}
QString getEncKeyPath()
{
    return appPath(QStringLiteral("encryption/enc-keys.ttl"));
}
QString getIndKeyPath()
{
    return appPath(QStringLiteral("encryption/ind-keys.ttl"));
}
// Public keys live under "sharing", a different folder from the "shared" one that getSharedDirPath
// names.
QString getPubKeyPath()
{
    return appPath(QStringLiteral("sharing/public-key.ttl"));
}
QString getPubIndKeyPath()
{
    return appPath(QStringLiteral("sharing/public-ind-keys.ttl"));
}
QString getAuthUserIndKeyPath()
{
    return appPath(QStringLiteral("sharing/auth-user-ind-keys.ttl"));
}
QString getSharedKeyFilePath()
{
    return appPath(QStringLiteral("shared/shared-keys.ttl"));
}
QString getPermLogFilePath()
{
    return appPath(QStringLiteral("logs/permissions-log.ttl"));
}

} // namespace tessary::pod
