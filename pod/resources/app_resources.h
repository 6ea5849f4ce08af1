#pragma once

#include "pod/format/resource_types.h"
#include "pod/http/pod_http_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Reading and writing the app's own resources: encryption under individual keys, the default
// access-control documents, the first-use check and initialisation of the pod's folders.
namespace tessary::pod {

// The WebID of the session in force (after a login or a restore), else nothing.
std::optional<QString> loggedInWebId();

// With `storedCopy`, also hands back the bytes exactly as the pod stores them.
QCoro::Task<QString> readPod(
    QString name, PathType pathType = PathType::relativeToData, QByteArray* storedCopy = nullptr);
// The same as the text's UTF-8 bytes, never converted on the way.
QCoro::Task<QByteArray> readPodUtf8(
    QString name, PathType pathType = PathType::relativeToData, QByteArray* storedCopy = nullptr);

struct WriteOptions {
    bool encrypted = true;
    bool overwrite = false;
    bool createAcl = true;
    PathType pathType = PathType::relativeToData;
};
// Options by reference, copied before the first suspension (see createResource).
QCoro::Task<void> writePod(QString name, QString content, const WriteOptions& options = {});
// The same from the content's UTF-8 bytes.
QCoro::Task<void> writePodUtf8(QString name, QByteArray content, const WriteOptions& options = {});

QCoro::Task<void> deleteFile(QString url);
QCoro::Task<void> deleteAclForResource(QString url);

struct StructureTestResult {
    bool complete = false;
    QStringList folders; // URLs of the missing folders
    QStringList files; // URLs of the missing files
    QStringList folderNames; // their paths below the pod root
    QStringList fileNames; // their names
};
// `known`: what the start's own reads showed (address → there or not), probed no further.
QCoro::Task<StructureTestResult> initialStructureTest(
    QStringList folders, QList<std::pair<QString, QStringList>> files, QHash<QString, bool> known = {});
QCoro::Task<void> initPod(QString securityKey, QStringList folderUrls, QStringList fileUrls);

QCoro::Task<void> markPodStructureInitialised();
QCoro::Task<void> clearPodStructureInitialised();
QCoro::Task<bool> isPodStructureInitialised();

QCoro::Task<QByteArray> configureEncKey(QString url, std::optional<QString> inheritFrom = std::nullopt);
QCoro::Task<void> setInheritKeyDir(QString folderUrl, bool createAcl = true);
QCoro::Task<std::optional<QByteArray>> retrieveEncKey(QString url, std::optional<QString> keyFolderUrl = std::nullopt);

} // namespace tessary::pod
