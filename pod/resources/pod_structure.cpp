/*
 * Names the app's default folders and files below the pod root, and refuses writes and deletes
 * that would hit the ones its keys, log and access rules depend on. Both refusals go through
 * isFileProtected, which reduces a URL to its resource path and looks that up in a set. The set is
 * derived from the current app folder name and kept in the active PodSession, so a session must be
 * active before the checks run.
 */
#include "pod/resources/pod_structure.h"

#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/format/resource_types.h"

#include <QSet>

#include <stdexcept>

namespace tessary::pod {
namespace {

QString inApp(const char* rest)
{
    return appDirName() + QLatin1Char('/') + QLatin1String(rest);
}

struct ProtectedPaths {
    QString builtFor;
    QSet<QString> paths;
};

// Built once per session.
const QSet<QString>& protectedPaths()
{
    ProtectedPaths& cache = PodSession::active().part<ProtectedPaths>();
    QSet<QString>& paths = cache.paths;
    // A changed app folder name also forces a rebuild: after a switch from "tessary" to "other",
    // "tessary/encryption/enc-keys.ttl" must stop matching and "other/encryption/enc-keys.ttl"
    // must start to.
    if (paths.isEmpty() || cache.builtFor != appDirName()) {
        paths.clear();
        cache.builtFor = appDirName();
        for (const QString& file : {getEncKeyPath(), getIndKeyPath(), getPubKeyPath(), getPubIndKeyPath(),
                 getAuthUserIndKeyPath(), getSharedKeyFilePath(), getPermLogFilePath()}) {
            paths.insert(file);
            paths.insert(file + QStringLiteral(".acl"));
        }
        // A folder is covered through its own .acl alone, so "tessary/data/.acl" is protected
        // while files inside "tessary/data" stay writable.
        for (const QString& folder : generateDefaultFolders())
            paths.insert(folder + QStringLiteral("/.acl"));
    }
    return paths;
}

} // namespace

QStringList generateDefaultFolders()
{
    return {appDirName(), inApp("sharing"), inApp("shared"), inApp("data"), inApp("encryption"), inApp("logs"),
        inApp("notifications"), inApp("profile")};
}

QList<std::pair<QString, QStringList>> generateDefaultFiles()
{
    return {
        {inApp("sharing"), {QStringLiteral("public-key.ttl"), QStringLiteral("public-key.ttl.acl")}},
        {inApp("logs"), {QStringLiteral("permissions-log.ttl"), QStringLiteral("permissions-log.ttl.acl")}},
        {inApp("shared"), {QStringLiteral(".acl")}},
        {inApp("encryption"), {QStringLiteral("enc-keys.ttl"), QStringLiteral("ind-keys.ttl")}},
        {inApp("notifications"), {QStringLiteral(".acl")}},
        {inApp("profile"), {QStringLiteral(".acl")}},
    };
}

bool isFileProtected(const QString& url)
{
    return protectedPaths().contains(extractResourcePathFromUrl(url));
}

QString checkWriteAllowed(const QString& name, const QString& url, bool encrypted)
{
    if (isFileProtected(url))
        throw std::runtime_error("Write to protected file is not allowed");
    const std::optional<QString> mediaType = mediaTypeForName(url);
    if (!mediaType)
        throw std::runtime_error(QStringLiteral("Unable to determine content type of file %1").arg(name).toStdString());
    // The comparison is case-sensitive: "NOTES.TTL" has a known media type and gets past the check
    // above, yet an encrypted write to it is refused here.
    if (encrypted && !url.endsWith(QLatin1String(".ttl")))
        throw std::runtime_error(QStringLiteral("Encrypted text file should be in turtle format, but the extension of "
                                                "provided filename \"%1\" is not \".ttl\"")
                                     .arg(name)
                                     .toStdString());
    return *mediaType;
}

void checkDeleteAllowed(const QString& url)
{
    if (isFileProtected(url))
        throw std::runtime_error("Delete protected file is not allowed");
}

} // namespace tessary::pod
