#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// The pod backup file: a gzip stream of one JSON header whose payload (the data folder's entries)
// is encrypted under a key derived from the security key. The format carries no MAC over the
// payload; CBC padding is the only check that the key was right.
namespace tessary::ui {

inline constexpr const char* kBackupMagic = "veltrix-backup";
inline constexpr int kBackupFormatVersion = 1;
inline constexpr int kBackupKdfIterations = 150000;

class InvalidBackupFileException : public std::runtime_error {
public:
    explicit InvalidBackupFileException(const QString& text);
    const QString& text() const { return _text; }

private:
    QString _text;
};

class BackupAppMismatchException : public std::runtime_error {
public:
    BackupAppMismatchException(const QString& backupAppId, const QString& currentAppId);
    QString backupAppId;
    QString currentAppId;
};

struct SolidBackupHeader {
    QString appId;
    int fileCount = 0;
    QString salt;
    QString iv;
    QString keyFingerprint;
    QByteArray payload; // Base64
    // The rest of the header, for display.
    QString appUrl;
    QString createdAt;
    int formatVersion = -1;
};

struct BackupEntry {
    QString path;
    QByteArray content; // UTF-8 text; the Base64 of the bytes for a large file
    bool encrypted = true;
    bool large = false;
};

// PBKDF2-HMAC-SHA256 of the label's bytes followed by the security key's. CPU-heavy.
QByteArray backupPayloadKey(const QString& securityKey, const QByteArray& salt);
QByteArray backupFingerprint(const QString& securityKey, const QByteArray& salt);

// Compressed on several threads (see gzipParallel).
QByteArray gzipBytes(const QByteArray& bytes);
// Throws std::runtime_error naming the decoding error.
QByteArray gunzipBytes(const QByteArray& bytes);

// Compact JSON as QJsonDocument writes it, without building the document.
QByteArray payloadJson(const QList<BackupEntry>& entries);
// Throws std::runtime_error for anything but a list of entries, each with exactly the format's
// members, and with safe relative paths.
QList<BackupEntry> parsePayloadJson(const QByteArray& json);
// Throws std::runtime_error unless there are entries, as many as the header counts, each path
// once, and every large file's bytes strict Base64.
void checkPayloadEntries(const QList<BackupEntry>& entries, int fileCount);

struct BackupHeaderInput {
    QString appId;
    QString appUrl;
    QString createdAt;
    int fileCount = 0;
    QByteArray salt;
    QByteArray iv;
    QByteArray fingerprint;
    QByteArray encryptedPayload;
};
// The gzip-compressed header.
QByteArray backupFileBytes(const BackupHeaderInput& header);

// Gunzips and checks the header; InvalidBackupFileException with the user's message otherwise.
SolidBackupHeader inspectBackup(const QByteArray& fileBytes);
// The header as JSON for display, the payload left out.
QByteArray headerSummaryJson(const QByteArray& fileBytes);

// The file name offered when saving: APP_backup_YYYYMMDD_HHMM.solidbak (local time).
QString backupFileName(const QString& appId);

// "file" or "files" after a count.
QString filesWord(int count);

} // namespace tessary::ui
