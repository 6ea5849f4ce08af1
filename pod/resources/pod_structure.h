#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

namespace tessary::pod {

// The app's folders below the pod root, in creation order.
QStringList generateDefaultFolders();
// Folder path → file names, in the order the folders are created.
QList<std::pair<QString, QStringList>> generateDefaultFiles();

// The key files, the log and the default access-control resources: never written by writePod or
// deleted by deleteFile.
bool isFileProtected(const QString& url);

// What writePod refuses before any request or key is made, in its order: a protected file, a name
// whose media type is unknown, an encrypted write to a name not ending in ".ttl". Gives the media
// type of the name. Throws std::runtime_error with the message of the refusal.
QString checkWriteAllowed(const QString& name, const QString& url, bool encrypted);
// deleteFile's refusal of a protected file, before any request.
void checkDeleteAllowed(const QString& url);

} // namespace tessary::pod
