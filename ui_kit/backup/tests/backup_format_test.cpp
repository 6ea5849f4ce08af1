// The backup file read and made locally: a file written by an independent implementation from
// fixed inputs (testdata/make_golden.py), the refusals of a bad file, and the write hold.
#include "ui_kit/backup/backup_codec.h"
#include "ui_kit/backup/backup_format.h"
#include "ui_kit/backup/solid_backup_service.h"
#include "ui_kit/services/solid_pending_writes.h"

#include "crypto/aes.h"
#include "platform/run_sync.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace tessary::ui {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the file does
// not open, the bytes are empty and the caller's checks fail too.
QByteArray golden()
{
    QFile file(QStringLiteral(TESSARY_BACKUP_TESTDATA "/golden.solidbak"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Turns a refusal into its text for comparison. Only InvalidBackupFileException is caught, so an
// error of another type fails the test instead of passing as a refusal.
std::string refusalOf(const QByteArray& bytes)
{
    try {
        inspectBackup(bytes);
    } catch (const InvalidBackupFileException& error) {
        return error.what();
    }
    return "(accepted)";
}

// The file is one gzipped JSON object with the payload as a member. Unpacking the golden file,
// changing one member and packing it again gives a file that differs from a good one in that
// member alone.
QByteArray withHeader(const std::function<void(QJsonObject&)>& change)
{
    QJsonObject header = QJsonDocument::fromJson(gunzipBytes(golden())).object();
    change(header);
    return gzipBytes(QJsonDocument(header).toJson());
}

// Pins both derivations to known values: a change in either would make existing backups
// unreadable. The "ü" also fixes how a key outside ASCII is turned into bytes.
TEST(BackupFormat, KeyDerivationAndFingerprintFromFixedInputs)
{
    QByteArray salt;
    // Bytes 0 to 15, the salt the golden file carries as "AAECAwQFBgcICQoLDA0ODw==".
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
    // The same value as in the test above, since key and salt are the same.
    EXPECT_EQ(header.keyFingerprint, "gvKpD5r8IJvz7n2LY2bmPwXDDuKEuHopgdPliPuJHKI=");

    SolidBackupService& service = SolidBackupService::instance();
    EXPECT_TRUE(platform::runSync(service.verifyOriginalKey(header, QStringLiteral("correct horse ü"))));
    // One letter differs, "u" for "ü", so a key must not be simplified before it is derived.
    EXPECT_FALSE(platform::runSync(service.verifyOriginalKey(header, QStringLiteral("correct horse u"))));

    // The steps importBackup takes, done by hand: derive the key from the header's salt, then
    // decrypt the payload with the header's IV.
    const QByteArray payload
        = crypto::cbcDecrypt(QByteArray::fromBase64(header.payload), QByteArray::fromBase64(header.iv.toLatin1()),
            backupPayloadKey(QStringLiteral("correct horse ü"), QByteArray::fromBase64(header.salt.toLatin1())));
    const QList<BackupEntry> entries = parsePayloadJson(payload);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].path, "accounts.ttl");
    EXPECT_EQ(QString::fromUtf8(entries[0].content), QStringLiteral("<#a> <#b> \"Grüße\" ."));
    EXPECT_TRUE(entries[0].encrypted);
    EXPECT_FALSE(entries[0].large);
    EXPECT_FALSE(entries[1].encrypted);
    EXPECT_TRUE(entries[2].large);
    EXPECT_TRUE(entries[2].encrypted) << "absent reads as encrypted";
    // A large entry's content is still Base64 after parsing; restoreLarge decodes it only when it
    // is written.
    EXPECT_EQ(QByteArray::fromBase64(entries[2].content).size(), 256);
}

TEST(BackupFormat, BadFilesAreRefusedWithTheirReason)
{
    // rfind with position 0 matches only at the start, so this tests a prefix. The rest of the
    // text comes from the gzip error and is left open.
    EXPECT_EQ(refusalOf("plain text, not gzip")
                  .rfind("InvalidBackupFileException: The selected file is not a valid "
                         "veltrix backup (gzip: ",
                      0),
        0u)
        << refusalOf("plain text, not gzip");
    EXPECT_EQ(refusalOf(gzipBytes("{not json"))
                  .rfind("InvalidBackupFileException: The selected file is not a valid "
                         "veltrix backup (",
                      0),
        0u);
    EXPECT_EQ(refusalOf(withHeader([](QJsonObject& h) { h["magic"] = "other-backup"; })),
        "InvalidBackupFileException: The selected file is not a veltrix backup.");
    EXPECT_EQ(refusalOf(withHeader([](QJsonObject& h) { h["formatVersion"] = 2; })),
        "InvalidBackupFileException: Unsupported backup format version: 2. This application supports version 1.");
    // A missing version is reported as -1, so it is refused like an unknown one.
    EXPECT_EQ(refusalOf(withHeader([](QJsonObject& h) { h.remove("formatVersion"); })),
        "InvalidBackupFileException: Unsupported backup format version: -1. This application supports version 1.");
    EXPECT_EQ(refusalOf(withHeader([](QJsonObject& h) { h.remove("cipher"); })),
        "InvalidBackupFileException: The backup header is incomplete.");
}

// importBackup uses these paths for its writes, so the parser must refuse those that climb out
// with "..", start with a slash, contain an empty or "." segment, name an access or metadata
// resource, or are empty.
TEST(BackupFormat, EntriesMustStayInsideTheDataFolder)
{
    for (const char* path : {"../escape.ttl", "/absolute.ttl", "a//b.ttl", "a/./b.ttl", "x.ttl.acl", "x.meta", ""}) {
        SCOPED_TRACE(path);
        QList<BackupEntry> entries{{QString::fromUtf8(path), "x", true, false}};
        // payloadJson writes the path as given, so the refusal has to come from parsePayloadJson.
        EXPECT_THROW(parsePayloadJson(payloadJson(entries)), std::runtime_error);
    }
    // An ordinary nested path must pass, or a parser that refused everything would satisfy the
    // loop above.
    QList<BackupEntry> fine{{QStringLiteral("a/b/c.ttl"), "x", false, false}};
    EXPECT_EQ(parsePayloadJson(payloadJson(fine)).size(), 1);
}

// What the import does with the payload before it touches the pod; the error, or "(accepted)".
std::string payloadRefusal(const QByteArray& sealed, const QByteArray& iv, const QByteArray& key, int fileCount)
{
    try {
        // The same three calls in the same order as in importBackup.
        checkPayloadEntries(parsePayloadJson(crypto::cbcDecrypt(sealed, iv, key)), fileCount);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(accepted)";
}

// The payload has no MAC: whatever an attacker can make of it without the key must still be
// refused by its shape alone.
TEST(BackupFormat, AlteredPayloadsAreRefusedAsDamaged)
{
    const QByteArray key(32, 'k');
    const QByteArray iv(16, 'i');
    const QList<BackupEntry> entries{{QStringLiteral("accounts.ttl"), "<#a> <#b> \"1\" .", true, false},
        {QStringLiteral("big.bin"), QByteArray(5000, 'x').toBase64(), true, true}};
    const QByteArray json = payloadJson(entries);
    // These are exactly the 16 bytes of the first cipher block. The members are written in
    // alphabetical order, so "content" comes first and the start does not depend on the entries.
    ASSERT_TRUE(json.startsWith("{\"files\":[{\"cont"));
    const QByteArray sealed = crypto::cbcEncrypt(json, iv, key);
    // The untouched payload must pass, so that the refusals below are due to the changes.
    ASSERT_EQ(payloadRefusal(sealed, iv, key, 2), "(accepted)");

    // CBC: flipping IV bits flips the same bits of the first block, which is always known.
    QByteArray flippedIv = iv;
    // Byte 15 is the "t" of "cont", so the member decrypts as "conxent" while all later blocks
    // stay intact.
    flippedIv[15] = char(flippedIv[15] ^ ('t' ^ 'x'));
    // The first block alone, its IV rewritten so that it reads {"files":[]} and padding.
    QByteArray emptiedIv = iv;
    // The empty object is 12 characters long; four bytes of value 4 are the padding that fills the
    // block to 16.
    const QByteArray wanted = QByteArray("{\"files\":[]}") + QByteArray(4, '\x04');
    // CBC decrypts the first block as D(c) xor IV, so iv xor json is D(c). Combined with the
    // wanted byte it gives an IV under which the unchanged block decrypts to the wanted text.
    for (int i = 0; i < 16; ++i)
        emptiedIv[i] = char(iv[i] ^ json[i] ^ wanted[i]);
    ASSERT_EQ(crypto::cbcDecrypt(sealed.first(16), emptiedIv, key), "{\"files\":[]}");
    QByteArray garbled = sealed;
    // One changed bit scrambles its own block when decrypted and flips the same bit in the block
    // after it.
    garbled[sealed.size() / 2] = char(garbled[sealed.size() / 2] ^ 0x40);
    // Encrypts with the right key, so these cases get through the cipher and have to be caught by
    // the parser or the entry checks.
    const auto seal = [&](const QByteArray& text) { return crypto::cbcEncrypt(text, iv, key); };
    const struct {
        const char* label;
        QByteArray sealed;
        QByteArray iv;
        // Agrees with the entries in the payload except in the case about the count, so that the
        // other refusals cannot come from a wrong number.
        int fileCount;
    } cases[] = {
        {"first member renamed through the IV", sealed, flippedIv, 2},
        {"a block in the middle garbled", garbled, iv, 2},
        {"header counts another number of entries", sealed, iv, 3},
        {"cut after the first block", seal(json.first(16)), iv, 2},
        {"a member besides files", seal(R"({"files":[],"more":1})"), iv, 0},
        {"emptied through the IV", sealed.first(16), emptiedIv, 0},
        {"an entry without content", seal(R"({"files":[{"path":"a.ttl"}]})"), iv, 1},
        {"an entry without path", seal(R"({"files":[{"content":"c"}]})"), iv, 1},
        {"an unknown member in an entry", seal(R"({"files":[{"path":"a.ttl","content":"c","size":1}]})"), iv, 1},
        {"a member twice", seal(R"({"files":[{"path":"a.ttl","content":"c","content":"d"}]})"), iv, 1},
        {"a flag that is not true or false", seal(R"({"files":[{"path":"a.ttl","content":"c","large":1}]})"), iv, 1},
        {"the same path twice", seal(R"({"files":[{"path":"a","content":"c"},{"path":"a","content":"d"}]})"), iv, 2},
        {"a large file that is not Base64", seal(R"({"files":[{"path":"a","content":"QUJD!","large":true}]})"), iv, 1},
        {"padding inside Base64", seal(R"({"files":[{"path":"a","content":"QQ==QUJD","large":true}]})"), iv, 1},
        {"text after the object", seal(json + " []"), iv, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string refusal = payloadRefusal(c.sealed, c.iv, key, c.fileCount);
        // A cause may follow this text, so only the start is compared.
        EXPECT_EQ(refusal.rfind("the backup file is damaged or was altered", 0), 0u) << refusal;
    }
    // For the renamed member the text must stand alone, with nothing added.
    EXPECT_EQ(payloadRefusal(sealed, flippedIv, key, 2), "the backup file is damaged or was altered");
}

// The generator starts from a fixed seed on each call: failures can be repeated, and two calls
// with the same size return the same bytes.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The payload and header are written by hand for speed: byte for byte what QJsonDocument writes,
// and read back the same whichever way a writer laid the JSON out.
TEST(BackupFormat, HandWrittenJsonIsWhatQJsonDocumentWrites)
{
    // Covers what a hand-written JSON writer can get wrong: an empty text, quotes and backslashes,
    // control characters with and without a short escape, characters beyond ASCII, and bytes that
    // are not UTF-8. QString::fromUtf8 puts replacement characters for the last on the expected
    // side, so the writer must do likewise.
    const QList<QByteArray> contents{"", "plain", "quote \" backslash \\ slash /", "\b\f\n\r\t \x01\x1f \x7f",
        "Grüße 😀", "not UTF-8 \xff\xfe end", randomBytes(3000).toBase64()};
    QList<BackupEntry> entries;
    QJsonArray files;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        // Entry 3 is marked large though its content is no Base64. It must still parse, since this
        // test calls parsePayloadJson without checkPayloadEntries.
        const BackupEntry entry{QStringLiteral("folder/ü %1.ttl").arg(i), contents[i], i % 2 == 0, i == 3};
        entries.append(entry);
        QJsonObject file{
            {"path", entry.path}, {"content", QString::fromUtf8(entry.content)}, {"encrypted", entry.encrypted}};
        // "large" is written only when true, while "encrypted" is always there.
        if (entry.large)
            file.insert("large", true);
        files.append(file);
    }
    const QByteArray expected = QJsonDocument(QJsonObject{{"files", files}}).toJson(QJsonDocument::Compact);
    EXPECT_EQ(payloadJson(entries), expected);

    // Read back: the compact form, the indented form and a Python-style form with \u escapes.
    QByteArray escaped
        = "{\"files\": [{\"path\": \"a\\/b.ttl\", \"content\": \"\\u00fc\\ud83d\\ude00\\n\", \"encrypted\": false}]}";
    // The third text has an escaped slash in the path and a surrogate pair in the content, which
    // must join into one emoji.
    for (const QByteArray& json :
        {expected, QJsonDocument(QJsonObject{{"files", files}}).toJson(QJsonDocument::Indented), escaped}) {
        const QList<BackupEntry> read = parsePayloadJson(json);
        const QJsonArray general = QJsonDocument::fromJson(json).object().value("files").toArray();
        ASSERT_EQ(read.size(), general.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            const QJsonObject file = general[i].toObject();
            EXPECT_EQ(read[i].path, file.value("path").toString());
            EXPECT_EQ(QString::fromUtf8(read[i].content), file.value("content").toString());
            // The defaults repeat the parser's rule for absent flags: encrypted unless stated,
            // large only if stated.
            EXPECT_EQ(read[i].encrypted, file.value("encrypted").toBool(true));
            EXPECT_EQ(read[i].large, file.value("large").toBool(false));
        }
    }
    EXPECT_EQ(QString::fromUtf8(parsePayloadJson(escaped)[0].content), QStringLiteral("ü😀\n"));

    BackupHeaderInput input{QStringLiteral("app \"ü\""), QStringLiteral("http://localhost:3000/x/app/data/"),
        QStringLiteral("2026-01-02T03:04:05.000Z"), 3, randomBytes(16), randomBytes(16), randomBytes(32),
        randomBytes(5 << 20)};
    const QByteArray file = backupFileBytes(input);
    const QJsonObject header{{"magic", "veltrix-backup"}, {"formatVersion", 1}, {"appId", input.appId},
        {"appUrl", input.appUrl}, {"createdAt", input.createdAt}, {"fileCount", 3},
        {"kdf",
            QJsonObject{{"algorithm", "PBKDF2-HMAC-SHA256"}, {"iterations", 150000},
                {"salt", QString::fromLatin1(input.salt.toBase64())}}},
        {"cipher", QJsonObject{{"algorithm", "AES-256-CBC"}, {"iv", QString::fromLatin1(input.iv.toBase64())}}},
        {"keyFingerprint", QString::fromLatin1(input.fingerprint.toBase64())},
        {"payload", QString::fromLatin1(input.encryptedPayload.toBase64())}};
    // Compared after unpacking, because equal content can be compressed to different bytes.
    // EXPECT_TRUE keeps a mismatch from printing megabytes.
    EXPECT_TRUE(gunzipBytes(file) == QJsonDocument(header).toJson(QJsonDocument::Compact));
    // The payload is cut out of the header as it is, in whatever layout the header comes.
    for (const QByteArray& layout : {file, gzipBytes(QJsonDocument(header).toJson(QJsonDocument::Indented))}) {
        const SolidBackupHeader read = inspectBackup(layout);
        EXPECT_TRUE(read.payload == input.encryptedPayload.toBase64());
        EXPECT_EQ(read.appId, input.appId);
        EXPECT_EQ(read.fileCount, 3);
        EXPECT_EQ(read.iv, QString::fromLatin1(input.iv.toBase64()));
    }
    // JSON allows "\/" for a slash and Base64 text contains slashes, so here the payload cannot be
    // taken as it stands and must be unescaped first.
    QByteArray slashEscaped = QJsonDocument(header).toJson(QJsonDocument::Compact);
    slashEscaped.replace("/", "\\/");
    EXPECT_TRUE(inspectBackup(gzipBytes(slashEscaped)).payload == input.encryptedPayload.toBase64());
}

TEST(BackupFormat, ParallelCodecsMatchTheSingleThreadedOnes)
{
    // Sizes 1, 2 and 3 give Base64 with two, one and no padding characters. The two big sizes each
    // leave two bytes over after the groups of three, so their text ends in one "=".
    for (const qsizetype size :
        {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(4 << 20) + 1, qsizetype(9 << 20) + 2}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = randomBytes(size);
        const QByteArray text = toBase64Parallel(bytes);
        EXPECT_TRUE(text == bytes.toBase64());
        const std::optional<QByteArray> back = fromBase64Parallel(text);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == bytes);
        EXPECT_TRUE(gunzipBytes(gzipBytes(bytes)) == bytes);
        EXPECT_TRUE(gunzipBytes(gzipBytes(text)) == text);
    }
    QByteArray broken = randomBytes(6 << 20).toBase64();
    // 6 MiB make 8 MiB of text, so the bad character sits well inside and must be noticed there,
    // not just at either end.
    broken[5 << 20] = '!';
    EXPECT_FALSE(fromBase64Parallel(broken));
    // A line break is refused as well; decodeBase64 then leaves the decision to Qt's own decoder.
    EXPECT_FALSE(fromBase64Parallel("QUJD\nQUJD"));
}

// The writes object is shared by the whole process, so the test must release as often as it holds,
// or later saves would wait for good.
TEST(BackupFormat, HeldWritesWaitUntilReleased)
{
    SolidPendingWrites& writes = SolidPendingWrites::instance();
    writes.holdWrites();
    writes.holdWrites();
    bool started = false;
    // The captures live in the lambda object, not in the coroutine's frame, so it is a named
    // variable that lasts as long as its tasks.
    auto waiter = [&]() -> QCoro::Task<void> {
        co_await writes.writesAllowed();
        started = true;
    };
    // A resumed coroutine may need more than one turn of the event loop, so several are run.
    const auto drain = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // Runs at once up to the wait, so it is already waiting when the first hold is released.
    auto running = waiter();
    writes.releaseWrites();
    drain();
    EXPECT_FALSE(started) << "still held once";
    writes.releaseWrites();
    drain();
    EXPECT_TRUE(started);
    started = false;
    auto free = waiter();
    // Checked without turning the event loop: with no hold left, the wait must not suspend past
    // this call.
    EXPECT_TRUE(started) << "nothing held: no wait";
}

TEST(BackupFormat, FileNameAndWording)
{
    // Eight and four digits between fixed parts; a pattern is used because they change with the
    // clock.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tessary_backup_\\d{8}_\\d{4}\\.solidbak$"))
                    .match(backupFileName(QStringLiteral("tessary")))
                    .hasMatch());
    EXPECT_EQ(filesWord(1), "file");
    // Only exactly one takes the singular; zero reads "files".
    EXPECT_EQ(filesWord(0), "files");
    EXPECT_EQ(filesWord(2), "files");
}

} // namespace
} // namespace tessary::ui
