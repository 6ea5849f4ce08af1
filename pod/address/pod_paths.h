#pragma once

#include "pod/format/resource_types.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace tessary::pod {

// The WebID of the session in force; NotLoggedInException when there is none (or no session).
QString currentWebId();

// The app folder below the pod root: the session's, else the application's canonical name.
QString appDirName();
// The application's display name trimmed, in lower case, white-space runs turned into "_".
QString canonicalAppName(const QString& displayName);

struct AppNameVersion {
    QString name;
    QString version;
};
AppNameVersion getAppNameVersion();

// The WebID's storage as found at login (without the trailing "/"), else podRootByFirstSegment.
QString podRootFromWebId(const QString& webId);
// origin + "/" + first path segment of the WebID: the guess for a storage nobody has looked up.
QString podRootByFirstSegment(const QString& webId);
QString getFileUrl(const QString& path, const std::optional<QString>& webId = std::nullopt);
QString getDirUrl(const QString& path, const std::optional<QString>& webId = std::nullopt);
QString generateResourceUrlFromPath(
    PathType type, const QString& path, const std::optional<QString>& webId = std::nullopt);
QString normalizeFilePath(const QString& path);
QString filenameToResourceUrl(const QString& name, bool isFile, bool isUrl);
// The path below the storage that holds the URL (a remembered one, else the first-segment guess).
QString extractResourcePathFromUrl(const QString& url, bool isFile = true);
// The owner of a remembered storage holding the URL, else the first-segment guess.
QString generateWebIdFromResourceUrl(const QString& url);
QString getExtDirUrl(const QString& url, const QString& folder);
QString getUniqueIdResUrl(const QString& a, const QString& b);
QString getResAclFile(const QString& url, bool isFile = true);

QString getDataDirPath();
QString getEncDirPath();
QString getSharedDirPath();
QString getEncKeyPath();
QString getIndKeyPath();
QString getPubKeyPath();
QString getPubIndKeyPath();
QString getAuthUserIndKeyPath();
QString getSharedKeyFilePath();
QString getPermLogFilePath();

} // namespace tessary::pod
