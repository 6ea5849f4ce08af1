#pragma once

#include "ui_kit/backup/backup_format.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>

#include <functional>

namespace tessary::ui {

struct SolidBackupExport {
    QByteArray bytes;
    QString fileName;
    int fileCount = 0;
};

struct SolidBackupImport {
    int restored = 0;
    QMap<QString, QString> failures; // path → error text
};

// What the service is doing, for a progress indicator: `done` of `total` steps.
using BackupProgress = std::function<void(int done, int total)>;

// Saves every resource of the app's data folder on the pod into one encrypted file, and restores
// such a file into the data folder (of this pod or another). Key derivation and the payload's
// cipher run off the event loop.
class SolidBackupService {
public:
    static SolidBackupService& instance();

    QCoro::Task<SolidBackupExport> exportBackup(QString securityKey, BackupProgress progress = {});
    SolidBackupHeader inspect(const QByteArray& fileBytes) const;
    bool isSameApplication(const SolidBackupHeader& header) const;
    QCoro::Task<bool> verifyOriginalKey(SolidBackupHeader header, QString key) const;
    // Writes every entry first and removes what the backup does not hold only once every write
    // succeeded; the app's own saves wait meanwhile.
    QCoro::Task<SolidBackupImport> importBackup(
        QString currentKey, SolidBackupHeader header, QString originalKey, BackupProgress progress = {});

    // The app folder's name: the first segment of the data folder path.
    static QString currentAppId();
};

} // namespace tessary::ui
