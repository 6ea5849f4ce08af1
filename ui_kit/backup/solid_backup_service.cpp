#include "ui_kit/backup/solid_backup_service.h"

#include "auth/session/auth_session.h"
#include "crypto/aes.h"
#include "crypto/kdf.h"
#include "crypto/random.h"
#include "pod/address/pod_paths.h"
#include "pod/core/off_loop.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/encryption_status.h"
#include "pod/resources/large_files.h"
#include "ui_kit/services/solid_pending_writes.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <stdexcept>
#include <utility>

namespace tessary::ui {
namespace {

struct CollectedEntry {
    QString path;
    bool large = false;
};

QCoro::Task<void> collect(QString containerUrl, QString prefix, QList<CollectedEntry>& out)
{
    const pod::ContainerListing listing = co_await pod::getResourcesInContainer(containerUrl);
    QSet<QString> largeNames;
    for (const QString& dir : listing.subDirs) {
        if (dir.size() > 8 && dir.startsWith(QLatin1Char('.')) && dir.endsWith(QLatin1String(".chunks"))) {
            const QString name = dir.mid(1, dir.size() - 8);
            largeNames.insert(name);
            out.append({prefix + name, true});
        }
    }
    for (const QString& file : listing.files) {
        if (file.endsWith(QLatin1String(".acl")) || file.endsWith(QLatin1String(".meta")))
            continue;
        if (file.endsWith(QLatin1String(".ttl")) && largeNames.contains(file.chopped(4)))
            continue;
        out.append({prefix + file, false});
    }
    for (const QString& dir : listing.subDirs) {
        if (dir.startsWith(QLatin1Char('.')) && dir.endsWith(QLatin1String(".chunks")))
            continue;
        co_await collect(containerUrl + dir + QLatin1Char('/'), prefix + dir + QLatin1Char('/'), out);
    }
}

QCoro::Task<void> requireLogin(const char* message)
{
    const auto loggedIn = co_await auth::isUserLoggedIn();
    if (!loggedIn)
        throw std::runtime_error(message);
}

QByteArray decodeBase64(const QString& text, const char* what)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error(std::string("invalid Base64 in the ") + what);
    return *decoded;
}

// Holds the app's own saves back for as long as it lives (see SolidPendingWrites::holdWrites).
struct WriteHold {
    WriteHold() { SolidPendingWrites::instance().holdWrites(); }
    ~WriteHold() { SolidPendingWrites::instance().releaseWrites(); }
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
};

QCoro::Task<void> createParents(QString path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    QString folder = pod::getDataDirPath();
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        folder += QLatin1Char('/') + segments[i];
        const QString url = pod::getDirUrl(folder);
        const auto missing = co_await pod::checkResourceStatus(url, false) == pod::ResourceStatus::notExist;
        if (missing)
            co_await pod::createDir(url);
    }
}

QCoro::Task<void> restoreLarge(BackupEntry entry)
{
    QTemporaryDir scratch; // removed with this frame, whatever happens
    if (!scratch.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    const QString local = scratch.filePath(QStringLiteral("large.bin"));
    {
        QFile file(local);
        const QByteArray bytes = decodeBase64(entry.content, "large file");
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error(("cannot write " + local + ": " + file.errorString()).toStdString());
    }
    co_await pod::deleteLargeFile(entry.path);
    co_await createParents(entry.path);
    co_await pod::writeLargeFile(entry.encrypted, local, entry.path);
}

QCoro::Task<void> restoreEntry(BackupEntry entry)
{
    if (entry.large) {
        co_await restoreLarge(std::move(entry));
        co_return;
    }
    pod::WriteOptions options;
    options.encrypted = entry.encrypted;
    options.overwrite = true;
    co_await pod::writePod(entry.path, entry.content, options);
}

} // namespace

SolidBackupService& SolidBackupService::instance()
{
    static SolidBackupService service;
    return service;
}

QString SolidBackupService::currentAppId()
{
    return pod::getDataDirPath().section(QLatin1Char('/'), 0, 0);
}

QCoro::Task<SolidBackupExport> SolidBackupService::exportBackup(QString securityKey, BackupProgress progress)
{
    co_await requireLogin("You must be logged in to create a backup.");
    const QString appId = currentAppId();
    const QString dataUrl = pod::getDirUrl(pod::getDataDirPath());
    co_await pod::KeyManager::verifyAppSecurityKey(pod::getDirUrl(appId), securityKey);

    QList<CollectedEntry> found;
    co_await collect(dataUrl, QString(), found);
    const int total = int(found.size()) + 1;
    QList<BackupEntry> entries;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const CollectedEntry& item = found[i];
        try {
            BackupEntry entry;
            entry.path = item.path;
            entry.large = item.large;
            if (item.large) {
                const QByteArray bytes = co_await pod::readLargeFileAsBytes(item.path);
                entry.content = QString::fromLatin1(bytes.toBase64());
                entry.encrypted = true;
            } else {
                entry.content = co_await pod::readPod(item.path);
                entry.encrypted = co_await pod::isFileEncrypted(item.path);
            }
            entries.append(std::move(entry));
        } catch (const std::exception& error) {
            qWarning().noquote() << "[SolidBackupService] skipping \"" + item.path + "\": " + QString::fromUtf8(error.what());
        }
        if (progress)
            progress(int(i) + 1, total);
    }

    const QByteArray salt = crypto::randomBytes(16);
    const QByteArray iv = crypto::randomBytes(16);
    const int count = int(entries.size());
    const QString createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    auto seal = [entries = std::move(entries), securityKey, salt, iv, appId, dataUrl, createdAt, count]() {
        BackupHeaderInput header;
        header.appId = appId;
        header.appUrl = dataUrl;
        header.createdAt = createdAt;
        header.fileCount = count;
        header.salt = salt;
        header.iv = iv;
        header.fingerprint = backupFingerprint(securityKey, salt);
        header.encryptedPayload = crypto::cbcEncrypt(payloadJson(entries), iv, backupPayloadKey(securityKey, salt));
        return backupFileBytes(header);
    };
    SolidBackupExport result;
    result.bytes = co_await pod::offLoop(std::move(seal));
    result.fileName = backupFileName(appId);
    result.fileCount = count;
    if (progress)
        progress(total, total);
    co_return result;
}

SolidBackupHeader SolidBackupService::inspect(const QByteArray& fileBytes) const
{
    return inspectBackup(fileBytes);
}

bool SolidBackupService::isSameApplication(const SolidBackupHeader& header) const
{
    return !header.appId.isEmpty() && header.appId == currentAppId();
}

QCoro::Task<bool> SolidBackupService::verifyOriginalKey(SolidBackupHeader header, QString key) const
{
    auto check = [header, key]() {
        const auto salt = QByteArray::fromBase64Encoding(header.salt.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!salt)
            return false;
        const QByteArray derived = backupFingerprint(key, *salt).toBase64();
        return crypto::constantTimeEquals(derived, header.keyFingerprint.toLatin1());
    };
    co_return co_await pod::offLoop(std::move(check));
}

QCoro::Task<SolidBackupImport> SolidBackupService::importBackup(QString currentKey, SolidBackupHeader header,
                                                                QString originalKey, BackupProgress progress)
{
    co_await requireLogin("You must be logged in to restore a backup.");
    const QString appId = currentAppId();
    if (header.appId != appId)
        throw BackupAppMismatchException(header.appId, appId);
    const bool originalMatches = co_await verifyOriginalKey(header, originalKey);
    if (!originalMatches)
        throw pod::SecurityKeyVerificationException(QStringLiteral("The original security key does not match this backup."));
    co_await pod::KeyManager::verifyAppSecurityKey(pod::getDirUrl(appId), currentKey);

    auto open = [header, originalKey]() {
        try {
            const QByteArray salt = decodeBase64(header.salt, "salt");
            const QByteArray iv = decodeBase64(header.iv, "IV");
            const QByteArray sealed = decodeBase64(header.payload, "payload");
            return parsePayloadJson(crypto::cbcDecrypt(sealed, iv, backupPayloadKey(originalKey, salt)));
        } catch (const std::exception& error) {
            throw InvalidBackupFileException(QStringLiteral("Failed to decrypt the backup payload (")
                                             + QString::fromUtf8(error.what()) + QStringLiteral(")."));
        }
    };
    const QList<BackupEntry> entries = co_await pod::offLoop(std::move(open));

    // From here the pod changes: the app's own saves wait, and those already running finish first.
    const WriteHold hold;
    co_await SolidPendingWrites::instance().settle();

    const QString dataUrl = pod::getDirUrl(pod::getDataDirPath());
    QList<CollectedEntry> present;
    try {
        co_await collect(dataUrl, QString(), present);
    } catch (const std::exception& error) {
        qWarning().noquote() << "[SolidBackupService] nothing to list at \"" + dataUrl + "\": " + QString::fromUtf8(error.what());
        present.clear();
    }

    SolidBackupImport result;
    QSet<QString> restoredPaths;
    const int total = int(entries.size()) + 1;
    int step = 0;
    for (const BackupEntry& entry : entries) {
        restoredPaths.insert(entry.path);
        try {
            co_await restoreEntry(entry);
            ++result.restored;
        } catch (const std::exception& error) {
            const QString text = QString::fromUtf8(error.what());
            qWarning().noquote() << "[SolidBackupService] failed to restore \"" + entry.path + "\": " + text;
            result.failures.insert(entry.path, text);
        }
        if (progress)
            progress(++step, total);
    }

    // Extras go only once the backup is fully on the pod: a failed restore must not also lose
    // what was there before.
    if (result.failures.isEmpty()) {
        for (const CollectedEntry& item : present) {
            if (restoredPaths.contains(item.path))
                continue;
            try {
                if (item.large)
                    co_await pod::deleteLargeFile(item.path);
                else
                    co_await pod::deleteFile(pod::getFileUrl(pod::getDataDirPath() + QLatin1Char('/') + item.path));
            } catch (const std::exception& error) {
                qWarning().noquote() << "[SolidBackupService] could not remove \"" + item.path + "\": "
                                            + QString::fromUtf8(error.what());
            }
        }
    } else {
        qWarning().noquote() << "[SolidBackupService] kept the resources the backup does not hold: "
                                    + QString::number(result.failures.size()) + " entries failed to restore";
    }
    if (progress)
        progress(total, total);
    co_return result;
}

} // namespace tessary::ui
