// A backup of one account's data folder restored onto another account with another security key,
// on the shared test pod server; every refusal leaves the target pod as it was.
#include "pod/core/pod_session.h"
#include "ui_kit/backup/solid_backup_dialog.h"
#include "ui_kit/backup/solid_backup_service.h"

#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/encryption_status.h"
#include "pod/resources/large_files.h"
#include "pod/resources/pod_structure.h"
#include "pod/session/login_session.h"
#include "pod/tests/pod_test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tessary::ui {
namespace {

using platform::runSync;

// The two keys must differ: the refusal rows pass one where the other is due, and the final
// restore shows that a backup made under the first can be stored under the second.
const QString kKeyA = QStringLiteral("bea's key for the backup");
const QString kKeyB = QStringLiteral("ben's quite different key");

// Asks which default folders and files the pod lacks, then creates those under the given key. Each
// caller logs in and sets the app directory first.
void initFreshPod(const QString& key)
{
    // KeyManager is reached through static calls, so what an earlier account or test left there
    // has to go before another pod is set up in the same process.
    runSync(pod::KeyManager::clear());
    const pod::StructureTestResult missing
        = runSync(pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles()));
    runSync(pod::initPod(key, missing.folders, missing.files));
}

// The path is relative to the data folder and has no leading slash, because the separator is added
// here.
QString dataUrl(const QString& path)
{
    return pod::getFileUrl(pod::getDataDirPath() + QLatin1Char('/') + path);
}

// A status other than exist counts as false.
bool exists(const QString& path)
{
    return runSync(pod::checkResourceStatus(dataUrl(path))) == pod::ResourceStatus::exist;
}

pod::WriteOptions plainWrite()
{
    pod::WriteOptions options;
    options.encrypted = false;
    return options;
}

// Unpacks the backup's JSON, lets the caller edit it and packs it again, leaving the input
// untouched. The result is still gzip around a JSON object, so a changed backup gets past
// unpacking and is refused for the edited field.
QByteArray changedHeader(const QByteArray& file, const std::function<void(QJsonObject&)>& change)
{
    QJsonObject header = QJsonDocument::fromJson(gunzipBytes(file)).object();
    change(header);
    return gzipBytes(QJsonDocument(header).toJson());
}

// Fills bea's pod, exports it, then signs in as ben under the same app name and another key. All
// refusals run before the first successful import, because that import removes extra.ttl and
// replaces accounts.ttl, the two files each refusal is checked against.
TEST(PodBackup, AccountARestoredOntoAccountBWithAnotherKey)
{
    pod::testing::registerSecret(kKeyA);
    pod::testing::registerSecret(kKeyB);
    SolidBackupService& service = SolidBackupService::instance();

    // Account A: encrypted and plain files, a nested folder and a large file.
    pod::testing::login(QStringLiteral("bea"));
    // The name is kept because ben's session must use the same one: the header carries it as
    // appId, and a differing appId is refused.
    const QString app = pod::testing::useFreshAppDir(QStringLiteral("backup"));
    initFreshPod(kKeyA);
    const QString accounts = QStringLiteral("<#a> <#b> \"A's portfolio, Grüße\" .");
    const QString nested = QStringLiteral("<#n> <#m> \"deep\" .");
    runSync(pod::writePod(QStringLiteral("accounts.ttl"), accounts));
    runSync(pod::writePod(QStringLiteral("notes.txt"), QStringLiteral("plain words"), plainWrite()));
    runSync(pod::writePod(QStringLiteral("nested/deeper/entry.ttl"), nested));
    // 3145745 bytes, an odd size, so cutting it into chunks of an even length leaves a shorter
    // last one. The fixed seed gives the same bytes on each run.
    QByteArray photo(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator random(3);
    for (char& byte : photo)
        byte = char(random.generate());
    QTemporaryDir scratch;
    const QString local = scratch.filePath(QStringLiteral("photo.bin"));
    {
        // The inner scope closes the file, which flushes its buffer, before writeLargeFile is
        // given the path.
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photo);
    }
    runSync(pod::createDir(pod::getDirUrl(pod::getDataDirPath() + QStringLiteral("/attachments"))));
    runSync(pod::writeLargeFile(true, local, QStringLiteral("attachments/photo.bin")));

    EXPECT_THROW(runSync(service.exportBackup(QStringLiteral("not bea's key"))), pod::SecurityKeyVerificationException);
    const SolidBackupExport made = runSync(service.exportBackup(kKeyA));
    // The four are accounts.ttl, notes.txt, nested/deeper/entry.ttl and attachments/photo.bin.
    EXPECT_EQ(made.fileCount, 4) << "the large file once, without its manifest";
    EXPECT_TRUE(made.fileName.startsWith(app + QStringLiteral("_backup_")));
    // Reading the header takes no key. The same header object is passed to both successful imports
    // below, after the session has moved to the other account.
    const SolidBackupHeader header = service.inspect(made.bytes);
    EXPECT_EQ(header.appId, app);
    EXPECT_EQ(header.fileCount, 4);
    EXPECT_TRUE(service.isSameApplication(header));

    // Account B, same app, another key, resources of its own.
    runSync(pod::silentLogout());
    const QString ben = pod::testing::login(QStringLiteral("ben"));
    // Stops here if the login did not switch accounts; the writes that follow would otherwise land
    // in bea's pod.
    ASSERT_TRUE(ben.contains(QStringLiteral("/ben/"))) << ben.toStdString();
    pod::PodSession::active().setAppDirName(app);
    initFreshPod(kKeyB);
    const QString own = QStringLiteral("<#b> <#c> \"B's own\" .");
    // accounts.ttl exists in both pods with different text, so it shows replacement; extra.ttl
    // exists only in ben's, so it shows removal.
    runSync(pod::writePod(QStringLiteral("accounts.ttl"), own));
    runSync(pod::writePod(QStringLiteral("extra.ttl"), own));

    // Each refusal is only the beginning of the expected message, which lets a row stop before
    // text that varies, such as the app name or the gzip detail.
    const struct {
        const char* label;
        QByteArray file;
        QString originalKey;
        QString currentKey;
        const char* refusal;
    } refusals[] = {
        {"wrong original key", made.bytes, kKeyB, kKeyB,
            "SecurityKeyVerificationException: The original security key does not match this backup."},
        {"wrong current key", made.bytes, kKeyA, kKeyA,
            "SecurityKeyVerificationException: Unable to verify the security key"},
        {"another app", changedHeader(made.bytes, [](QJsonObject& h) { h["appId"] = "another-app"; }), kKeyA, kKeyB,
            "BackupAppMismatchException: backup was created by \"another-app\" but this application is \""},
        {"not gzip", "not a backup at all", kKeyA, kKeyB,
            "InvalidBackupFileException: The selected file is not a valid veltrix backup (gzip: "},
        {"wrong magic", changedHeader(made.bytes, [](QJsonObject& h) { h["magic"] = "x"; }), kKeyA, kKeyB,
            "InvalidBackupFileException: The selected file is not a veltrix backup."},
        {"format version 2", changedHeader(made.bytes, [](QJsonObject& h) { h["formatVersion"] = 2; }), kKeyA, kKeyB,
            "InvalidBackupFileException: Unsupported backup format version: 2. This application supports version 1."},
        {"payload altered",
            changedHeader(made.bytes,
                [](QJsonObject& h) {
                    // Swaps one character near each end of the payload and keeps its length. An
                    // 'A' becomes 'B' and anything else becomes 'A', so the new character differs
                    // from the old one in either case.
                    QString payload = h["payload"].toString();
                    payload[40] = payload[40] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
                    payload[payload.size() - 30]
                        = payload[payload.size() - 30] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
                    h["payload"] = payload;
                }),
            kKeyA, kKeyB, "InvalidBackupFileException: Failed to decrypt the backup payload ("},
        // No MAC: the IV's bits flip the first block's, always {"files":[{"cont, into {"files":[{"conx.
        {"IV rewritten",
            changedHeader(made.bytes,
                [](QJsonObject& h) {
                    QJsonObject cipher = h["cipher"].toObject();
                    QByteArray iv = QByteArray::fromBase64(cipher["iv"].toString().toLatin1());
                    // 't' ^ 'x' is 0x0C. Applied to the IV's last byte, index 15, it turns the
                    // sixteenth decrypted character from 't' into 'x'. The text still parses as
                    // JSON, so a parse error alone would not reveal the change.
                    iv[15] = char(iv[15] ^ ('t' ^ 'x'));
                    cipher["iv"] = QString::fromLatin1(iv.toBase64());
                    // toObject() returned a copy, so the edited object has to be put back into the
                    // header.
                    h["cipher"] = cipher;
                }),
            kKeyA, kKeyB,
            "InvalidBackupFileException: Failed to decrypt the backup payload (the backup file is damaged or was altered)."},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.label);
        // If nothing throws, this text stays, fails the prefix check and appears in the failure
        // output.
        std::string error = "(restored)";
        try {
            // Some files are refused on inspection and others on import, so both calls sit in the
            // same try block.
            const SolidBackupHeader given = service.inspect(c.file);
            runSync(service.importBackup(c.currentKey, given, c.originalKey));
        } catch (const std::exception& e) {
            error = e.what();
        }
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << error;
        EXPECT_TRUE(exists(QStringLiteral("extra.ttl")));
        EXPECT_EQ(runSync(pod::readPod(QStringLiteral("accounts.ttl"))), own);
    }

    const SolidBackupImport restored = runSync(service.importBackup(kKeyB, header, kKeyA));
    EXPECT_EQ(restored.restored, 4);
    // The streamed part is evaluated only when the expectation fails, so first() is not called on
    // an empty list.
    EXPECT_TRUE(restored.failures.isEmpty()) << restored.failures.first().toStdString();

    runSync(pod::KeyManager::clear(true)); // read back as a fresh process would
    EXPECT_EQ(runSync(pod::readPod(QStringLiteral("accounts.ttl"))), accounts);
    EXPECT_TRUE(runSync(pod::isFileEncrypted(QStringLiteral("accounts.ttl"))));
    EXPECT_EQ(runSync(pod::readPod(QStringLiteral("notes.txt"))), QStringLiteral("plain words"));
    EXPECT_FALSE(runSync(pod::isFileEncrypted(QStringLiteral("notes.txt"))));
    EXPECT_EQ(runSync(pod::readPod(QStringLiteral("nested/deeper/entry.ttl"))), nested);
    EXPECT_EQ(runSync(pod::readLargeFileAsBytes(QStringLiteral("attachments/photo.bin"))), photo);
    EXPECT_FALSE(exists(QStringLiteral("extra.ttl"))) << "what the backup does not hold goes";

    // Restoring the same backup again replaces the large file rather than failing on it.
    const SolidBackupImport again = runSync(service.importBackup(kKeyB, header, kKeyA));
    EXPECT_EQ(again.restored, 4);
    EXPECT_EQ(runSync(pod::readLargeFileAsBytes(QStringLiteral("attachments/photo.bin"))), photo);
}

} // namespace
} // namespace tessary::ui

namespace tessary::ui {
namespace {

// The dialog's flows with the user's answers given by the test: its messages, and the restore
// ending in "Close App" only after the app's pending saves settled.
TEST(PodBackupDialog, MessagesOfEachWayThroughExportAndImport)
{
    pod::testing::registerSecret(kKeyA);
    // When both tests run in one process, the one above leaves ben signed in.
    runSync(pod::silentLogout());
    pod::testing::login(QStringLiteral("bea"));
    pod::testing::useFreshAppDir(QStringLiteral("dialog"));
    initFreshPod(kKeyA);
    runSync(pod::writePod(QStringLiteral("one.ttl"), QStringLiteral("<#a> <#b> \"1\" .")));

    // The hooks capture these variables by reference. They are declared before the dialog and so
    // outlive it, and changing them between runs changes the user's next answers.
    std::optional<SolidBackupDialog::Values> answer;
    bool confirm = true;
    std::optional<QString> savedTo;
    QByteArray saved;
    QByteArray toOpen;
    QString closeText;
    bool quit = false;
    SolidBackupDialog::Hooks hooks;
    // Checks the form with every field blank, where the first error must name the first label,
    // then gives the prepared answer; nullopt stands for a cancelled form. ASSERT macros would not
    // compile here, since they use a plain return.
    hooks.askKeys = [&](BackupKeyForm* form) -> QCoro::Task<std::optional<SolidBackupDialog::Values>> {
        EXPECT_EQ(form->check(QStringList(form->keys().size(), QString())).first(),
            "Please enter " + form->labels().first() + ".");
        co_return answer;
    };
    hooks.confirmRestart = [&]() -> QCoro::Task<bool> { co_return confirm; };
    // Keeps the bytes without writing a file, even when the answer is a cancelled save. The last
    // export therefore leaves in saved the backup that the imports below use.
    hooks.saveFile = [&](QByteArray bytes, QString) -> QCoro::Task<std::optional<QString>> {
        saved = bytes;
        co_return savedTo;
    };
    hooks.openFile = [&]() -> QCoro::Task<std::optional<platform::PickedFile>> {
        // The returned reader holds its own copy, so it depends neither on this coroutine's frame
        // nor on later changes to toOpen.
        const QByteArray bytes = toOpen;
        co_return platform::PickedFile{QStringLiteral("x.solidbak"), [bytes] { return bytes; }};
    };
    hooks.showCloseApp = [&](QString text) -> QCoro::Task<void> {
        closeText = text;
        co_return;
    };
    hooks.quit = [&] { quit = true; };
    SolidBackupDialog dialog(hooks, nullptr);

    const auto exportWith = [&](std::optional<SolidBackupDialog::Values> keys, std::optional<QString> path) {
        answer = keys;
        savedTo = path;
        runSync(dialog.exportTask());
        EXPECT_FALSE(dialog.busy());
        return dialog.exportMessage();
    };
    // Cancelling at the key form and cancelling at the save step, two calls further on, give the
    // same message. The second also shows that the error flag from the wrong key is cleared.
    EXPECT_EQ(exportWith(std::nullopt, std::nullopt), "Backup cancelled.");
    EXPECT_EQ(exportWith(SolidBackupDialog::Values{{"securityKey", "wrong"}}, std::nullopt), "Incorrect security key.");
    EXPECT_TRUE(dialog.exportIsError());
    EXPECT_EQ(exportWith(SolidBackupDialog::Values{{"securityKey", kKeyA}}, std::nullopt), "Backup cancelled.");
    EXPECT_FALSE(dialog.exportIsError());
    EXPECT_EQ(exportWith(SolidBackupDialog::Values{{"securityKey", kKeyA}}, QStringLiteral("/tmp/b.solidbak")),
        "Backed up 1 file to \"/tmp/b.solidbak\".");

    const auto importWith = [&](std::optional<SolidBackupDialog::Values> keys, QByteArray file) {
        answer = keys;
        toOpen = file;
        runSync(dialog.importTask());
        EXPECT_FALSE(dialog.busy());
        return dialog.importMessage();
    };
    confirm = false;
    EXPECT_EQ(importWith(std::nullopt, saved), "Import cancelled.");
    confirm = true;
    // With no keys given, a file of this app ends in "Import cancelled.", as the next import
    // shows. Getting the other message here means the app check comes before the missing keys
    // matter.
    const QByteArray otherApp = changedHeader(saved, [](QJsonObject& h) { h["appId"] = "elsewhere"; });
    EXPECT_EQ(importWith(std::nullopt, otherApp),
        "This backup was created by a different application (\"elsewhere\") and cannot be restored here.");
    EXPECT_TRUE(dialog.importIsError());
    EXPECT_EQ(importWith(std::nullopt, saved), "Import cancelled.");
    EXPECT_EQ(importWith(SolidBackupDialog::Values{{"originalKey", "wrong"}, {"currentKey", kKeyA}}, saved),
        "The original security key does not match this backup.");
    // The first 50 characters end just inside the bracket; the gzip detail after them is not
    // compared.
    EXPECT_EQ(importWith(SolidBackupDialog::Values{{"originalKey", kKeyA}, {"currentKey", kKeyA}}, "not gzip").left(50),
        "The selected file is not a valid veltrix backup (g");
    // None of the cancelled or refused imports so far may have closed the app.
    EXPECT_FALSE(quit);

    EXPECT_EQ(importWith(SolidBackupDialog::Values{{"originalKey", kKeyA}, {"currentKey", kKeyA}}, saved),
        "Restored 1 file.");
    EXPECT_FALSE(dialog.importIsError());
    // The closing text repeats the import message and adds the request to reopen the app.
    EXPECT_EQ(closeText,
        "Restored 1 file.\n\nThe app will close now. Please open it again manually to load the "
        "restored data.");
    EXPECT_TRUE(quit);
}

} // namespace
} // namespace tessary::ui
