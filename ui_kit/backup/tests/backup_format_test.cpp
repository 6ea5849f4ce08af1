// The backup file read and made locally: a file written by an independent implementation from
// fixed inputs (testdata/make_golden.py), the refusals of a bad file, and the write hold.
#include "ui_kit/backup/backup_format.h"
#include "ui_kit/backup/solid_backup_service.h"
#include "ui_kit/services/solid_pending_writes.h"

#include "crypto/aes.h"
#include "platform/run_sync.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace tessary::ui {
namespace {

QByteArray golden()
{
    QFile file(QStringLiteral(TESSARY_BACKUP_TESTDATA "/golden.solidbak"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

std::string refusalOf(const QByteArray& bytes)
{
    try {
        inspectBackup(bytes);
    } catch (const InvalidBackupFileException& error) {
        return error.what();
    }
    return "(accepted)";
}

QByteArray withHeader(const std::function<void(QJsonObject&)>& change)
{
    QJsonObject header = QJsonDocument::fromJson(gunzipBytes(golden())).object();
    change(header);
    return gzipBytes(QJsonDocument(header).toJson());
}

TEST(BackupFormat, KeyDerivationAndFingerprintFromFixedInputs)
{
    QByteArray salt;
    for (char i = 0; i < 16; ++i)
        salt.append(i);
    const QString key = QStringLiteral("correct horse ü");
    EXPECT_EQ(backupPayloadKey(key, salt).toHex(), "29f7ad713573216e5501bf0a47c17deef6e591f41fa3ba5c0a6a31e82dbd44fc");
    EXPECT_EQ(backupFingerprint(key, salt).toBase64(), "gvKpD5r8IJvz7n2LY2bmPwXDDuKEuHopgdPliPuJHKI=");
}

TEST(BackupFormat, ReadsAFileMadeElsewhere)
{
    const SolidBackupHeader header = inspectBackup(golden());
    EXPECT_EQ(header.appId, "golden-app");
    EXPECT_EQ(header.fileCount, 3);
    EXPECT_EQ(header.salt, "AAECAwQFBgcICQoLDA0ODw==");
    EXPECT_EQ(header.keyFingerprint, "gvKpD5r8IJvz7n2LY2bmPwXDDuKEuHopgdPliPuJHKI=");

    SolidBackupService& service = SolidBackupService::instance();
    EXPECT_TRUE(platform::runSync(service.verifyOriginalKey(header, QStringLiteral("correct horse ü"))));
    EXPECT_FALSE(platform::runSync(service.verifyOriginalKey(header, QStringLiteral("correct horse u"))));

    const QByteArray payload = crypto::cbcDecrypt(QByteArray::fromBase64(header.payload.toLatin1()),
                                                  QByteArray::fromBase64(header.iv.toLatin1()),
                                                  backupPayloadKey(QStringLiteral("correct horse ü"),
                                                                   QByteArray::fromBase64(header.salt.toLatin1())));
    const QList<BackupEntry> entries = parsePayloadJson(payload);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].path, "accounts.ttl");
    EXPECT_EQ(entries[0].content, QStringLiteral("<#a> <#b> \"Grüße\" ."));
    EXPECT_TRUE(entries[0].encrypted);
    EXPECT_FALSE(entries[0].large);
    EXPECT_FALSE(entries[1].encrypted);
    EXPECT_TRUE(entries[2].large);
    EXPECT_TRUE(entries[2].encrypted) << "absent reads as encrypted";
    EXPECT_EQ(QByteArray::fromBase64(entries[2].content.toLatin1()).size(), 256);
}

TEST(BackupFormat, BadFilesAreRefusedWithTheirReason)
{
    EXPECT_EQ(refusalOf("plain text, not gzip").rfind("InvalidBackupFileException: The selected file is not a valid "
                                                        "veltrix backup (gzip: ", 0),
              0u)
        << refusalOf("plain text, not gzip");
    EXPECT_EQ(refusalOf(gzipBytes("{not json")).rfind("InvalidBackupFileException: The selected file is not a valid "
                                                      "veltrix backup (",
                                                      0),
              0u);
    EXPECT_EQ(refusalOf(withHeader([](QJsonObject& h) { h["magic"] = "other-backup"; })),
              "InvalidBackupFileException: The selected file is not a veltrix backup.");
    EXPECT_EQ(refusalOf(withHeader([](QJsonObject& h) { h["formatVersion"] = 2; })),
              "InvalidBackupFileException: Unsupported backup format version: 2. This application supports version 1.");
    EXPECT_EQ(refusalOf(withHeader([](QJsonObject& h) { h.remove("formatVersion"); })),
              "InvalidBackupFileException: Unsupported backup format version: -1. This application supports version 1.");
    EXPECT_EQ(refusalOf(withHeader([](QJsonObject& h) { h.remove("cipher"); })),
              "InvalidBackupFileException: The backup header is incomplete.");
}

TEST(BackupFormat, EntriesMustStayInsideTheDataFolder)
{
    for (const char* path : {"../escape.ttl", "/absolute.ttl", "a//b.ttl", "a/./b.ttl", "x.ttl.acl", "x.meta", ""}) {
        SCOPED_TRACE(path);
        QList<BackupEntry> entries{{QString::fromUtf8(path), QStringLiteral("x"), true, false}};
        EXPECT_THROW(parsePayloadJson(payloadJson(entries)), std::runtime_error);
    }
    QList<BackupEntry> fine{{QStringLiteral("a/b/c.ttl"), QStringLiteral("x"), false, false}};
    EXPECT_EQ(parsePayloadJson(payloadJson(fine)).size(), 1);
}

TEST(BackupFormat, HeldWritesWaitUntilReleased)
{
    SolidPendingWrites& writes = SolidPendingWrites::instance();
    writes.holdWrites();
    writes.holdWrites();
    bool started = false;
    auto waiter = [&]() -> QCoro::Task<void> {
        co_await writes.writesAllowed();
        started = true;
    };
    const auto drain = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    auto running = waiter();
    writes.releaseWrites();
    drain();
    EXPECT_FALSE(started) << "still held once";
    writes.releaseWrites();
    drain();
    EXPECT_TRUE(started);
    started = false;
    auto free = waiter();
    EXPECT_TRUE(started) << "nothing held: no wait";
}

TEST(BackupFormat, FileNameAndWording)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tessary_backup_\\d{8}_\\d{4}\\.solidbak$"))
                    .match(backupFileName(QStringLiteral("tessary")))
                    .hasMatch());
    EXPECT_EQ(filesWord(1), "file");
    EXPECT_EQ(filesWord(0), "files");
    EXPECT_EQ(filesWord(2), "files");
}

} // namespace
} // namespace tessary::ui
