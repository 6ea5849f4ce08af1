/*
 * Makes folders and files owner-only by walking up to the nearest folder that exists and creating
 * the missing ones on the way back down.
 */
#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tessary::platform {

bool makePrivateFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString at = absolute; !QFileInfo(at).exists(); at = QFileInfo(at).path()) {
        if (at == QFileInfo(at).path())
            return false; // the root itself is missing
        missing.prepend(at);
    }
    // Outermost first, since mkdir makes one level at a time. A failed mkdir is accepted if the
    // folder exists by then, as when another process made it.
    for (const QString& folder : missing)
        if (!QDir().mkdir(folder, kPrivateFolder) && !QFileInfo(folder).isDir())
            return false;
    return QFileInfo(absolute).isDir();
}

bool ensureOwnPrivateFolder(const QString& path)
{
    return makePrivateFolder(path) && QFile::setPermissions(path, kPrivateFolder);
}

bool openPrivateForWriting(QFileDevice& file)
{
    const QString parent = QFileInfo(file.fileName()).path();
    return makePrivateFolder(parent) && file.open(QIODevice::WriteOnly) && file.setPermissions(kPrivateFile);
}

} // namespace tessary::platform
