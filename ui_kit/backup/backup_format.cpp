#include "ui_kit/backup/backup_format.h"

#include "crypto/kdf.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

namespace tessary::ui {
namespace {

const QString kAesKeyLabel = QStringLiteral("veltrix-backup/v1/aes-key");
const QString kFingerprintLabel = QStringLiteral("veltrix-backup/v1/fingerprint");

InvalidBackupFileException invalid(const QString& text)
{
    return InvalidBackupFileException(text);
}

QJsonObject headerObject(const QByteArray& fileBytes)
{
    QByteArray json;
    try {
        json = gunzipBytes(fileBytes);
    } catch (const std::exception& error) {
        throw invalid(QStringLiteral("The selected file is not a valid veltrix backup (") + QString::fromUtf8(error.what())
                      + QStringLiteral(")."));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw invalid(QStringLiteral("The selected file is not a valid veltrix backup (")
                      + (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                      : QStringLiteral("the header is not an object"))
                      + QStringLiteral(")."));
    return document.object();
}

// A path that stays inside the data folder and names no access-control or metadata document.
bool isSafeEntryPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QLatin1Char('?')) || path.contains(QLatin1Char('#')))
        return false;
    for (const QString& segment : path.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return !path.endsWith(QLatin1String(".acl")) && !path.endsWith(QLatin1String(".meta"));
}

} // namespace

InvalidBackupFileException::InvalidBackupFileException(const QString& text)
    : std::runtime_error(("InvalidBackupFileException: " + text).toStdString()), _text(text)
{
}

BackupAppMismatchException::BackupAppMismatchException(const QString& backupId, const QString& currentId)
    : std::runtime_error(("BackupAppMismatchException: backup was created by \"" + backupId
                          + "\" but this application is \"" + currentId + "\"")
                             .toStdString()),
      backupAppId(backupId), currentAppId(currentId)
{
}

QByteArray backupPayloadKey(const QString& securityKey, const QByteArray& salt)
{
    return crypto::pbkdf2HmacSha256((kAesKeyLabel + securityKey).toUtf8(), salt, kBackupKdfIterations, 32);
}

QByteArray backupFingerprint(const QString& securityKey, const QByteArray& salt)
{
    return crypto::pbkdf2HmacSha256((kFingerprintLabel + securityKey).toUtf8(), salt, kBackupKdfIterations, 32);
}

QByteArray gzipBytes(const QByteArray& bytes)
{
    z_stream stream{};
    // The payload is mostly Base64 of ciphertext, which no level shrinks much: the fastest will do.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: cannot start compressing");
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(bytes.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("gzip: compression failed");
    out.resize(written);
    return out;
}

QByteArray gunzipBytes(const QByteArray& bytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        throw std::runtime_error("gzip: cannot start decoding");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    char buffer[1 << 16];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            const QString message = stream.msg ? QString::fromLatin1(stream.msg)
                                               : (result == Z_BUF_ERROR ? QStringLiteral("unexpected end of data")
                                                                        : QStringLiteral("error %1").arg(result));
            inflateEnd(&stream);
            throw std::runtime_error(("gzip: " + message).toStdString());
        }
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return out;
}

QByteArray payloadJson(const QList<BackupEntry>& entries)
{
    QJsonArray files;
    for (const BackupEntry& entry : entries) {
        QJsonObject file{{QStringLiteral("path"), entry.path},
                         {QStringLiteral("content"), entry.content},
                         {QStringLiteral("encrypted"), entry.encrypted}};
        if (entry.large)
            file.insert(QStringLiteral("large"), true);
        files.append(file);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson(QJsonDocument::Compact);
}

QList<BackupEntry> parsePayloadJson(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw std::runtime_error(parseError.errorString().toStdString());
    const QJsonValue files = document.object().value(QStringLiteral("files"));
    if (!files.isArray())
        throw std::runtime_error("the payload has no list of files");
    QList<BackupEntry> entries;
    for (const QJsonValue& value : files.toArray()) {
        const QJsonObject file = value.toObject();
        BackupEntry entry;
        entry.path = file.value(QStringLiteral("path")).toString();
        entry.content = file.value(QStringLiteral("content")).toString();
        entry.encrypted = file.value(QStringLiteral("encrypted")).toBool(true);
        entry.large = file.value(QStringLiteral("large")).toBool(false);
        if (!isSafeEntryPath(entry.path))
            throw std::runtime_error(("an entry's path leaves the data folder: \"" + entry.path + "\"").toStdString());
        entries.append(entry);
    }
    return entries;
}

QByteArray backupFileBytes(const BackupHeaderInput& input)
{
    const QJsonObject header{
        {QStringLiteral("magic"), QString::fromLatin1(kBackupMagic)},
        {QStringLiteral("formatVersion"), kBackupFormatVersion},
        {QStringLiteral("appId"), input.appId},
        {QStringLiteral("appUrl"), input.appUrl},
        {QStringLiteral("createdAt"), input.createdAt},
        {QStringLiteral("fileCount"), input.fileCount},
        {QStringLiteral("kdf"),
         QJsonObject{{QStringLiteral("algorithm"), QStringLiteral("PBKDF2-HMAC-SHA256")},
                     {QStringLiteral("iterations"), kBackupKdfIterations},
                     {QStringLiteral("salt"), QString::fromLatin1(input.salt.toBase64())}}},
        {QStringLiteral("cipher"),
         QJsonObject{{QStringLiteral("algorithm"), QStringLiteral("AES-256-CBC")},
                     {QStringLiteral("iv"), QString::fromLatin1(input.iv.toBase64())}}},
        {QStringLiteral("keyFingerprint"), QString::fromLatin1(input.fingerprint.toBase64())},
        {QStringLiteral("payload"), QString::fromLatin1(input.encryptedPayload.toBase64())},
    };
    return gzipBytes(QJsonDocument(header).toJson(QJsonDocument::Compact));
}

SolidBackupHeader inspectBackup(const QByteArray& fileBytes)
{
    const QJsonObject header = headerObject(fileBytes);
    if (header.value(QStringLiteral("magic")).toString() != QLatin1String(kBackupMagic))
        throw invalid(QStringLiteral("The selected file is not a veltrix backup."));
    const QJsonValue version = header.value(QStringLiteral("formatVersion"));
    const int formatVersion = version.isDouble() ? version.toInt() : -1;
    if (formatVersion != kBackupFormatVersion)
        throw invalid(QStringLiteral("Unsupported backup format version: %1. This application supports version %2.")
                          .arg(formatVersion)
                          .arg(kBackupFormatVersion));
    const QJsonValue kdf = header.value(QStringLiteral("kdf"));
    const QJsonValue cipher = header.value(QStringLiteral("cipher"));
    if (!kdf.isObject() || !cipher.isObject())
        throw invalid(QStringLiteral("The backup header is incomplete."));
    SolidBackupHeader result;
    result.appId = header.value(QStringLiteral("appId")).toString();
    result.fileCount = header.value(QStringLiteral("fileCount")).toInt(0);
    result.salt = kdf.toObject().value(QStringLiteral("salt")).toString();
    result.iv = cipher.toObject().value(QStringLiteral("iv")).toString();
    result.keyFingerprint = header.value(QStringLiteral("keyFingerprint")).toString();
    result.payload = header.value(QStringLiteral("payload")).toString();
    result.appUrl = header.value(QStringLiteral("appUrl")).toString();
    result.createdAt = header.value(QStringLiteral("createdAt")).toString();
    result.formatVersion = formatVersion;
    return result;
}

QByteArray headerSummaryJson(const QByteArray& fileBytes)
{
    inspectBackup(fileBytes);
    QJsonObject header = headerObject(fileBytes);
    header.remove(QStringLiteral("payload"));
    return QJsonDocument(header).toJson(QJsonDocument::Indented);
}

QString backupFileName(const QString& appId)
{
    return appId + QStringLiteral("_backup_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm"))
           + QStringLiteral(".solidbak");
}

QString filesWord(int count)
{
    return count == 1 ? QStringLiteral("file") : QStringLiteral("files");
}

} // namespace tessary::ui
