/*
 * Checks the text forms of the key files and the encryption of individual keys in memory, with no
 * pod or network involved. Each test builds Turtle, either with the writer functions or by hand,
 * and passes it to the matching parser or to the general triple reader. The triple reader shows
 * what the parsed structs leave out, such as titles. Hand-written Turtle covers what the writers
 * do not produce: version 1 files, duplicates and missing values. Error cases compare the whole
 * message, so a change of wording breaks them too.
 */
#include "pod/keys/key_files.h"
#include "pod/tests/error_of.h"

#include "crypto/random.h"
#include "pod/format/turtle_reader.h"
#include "pod/format/vocabularies.h"
#include "pod/keys/encryption.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary::pod;

namespace {

// Without its profile/card#me ending this web ID gives the pod root, and the record URLs expected
// below are that root followed by the record's path.
const QString kWebId = QStringLiteral("http://localhost:3000/alice/profile/card#me");
const QString kEncKeysUrl = QStringLiteral("http://localhost:3000/alice/tessary/encryption/enc-keys.ttl");
const QString kIndKeysUrl = QStringLiteral("http://localhost:3000/alice/tessary/encryption/ind-keys.ttl");

using tessary::pod::testing::errorOf;

// Hand-written Turtle needs these declarations in front, otherwise the solidTerms: and terms:
// names in it cannot be resolved.
QString prefixes()
{
    return QStringLiteral("@prefix solidTerms: <%1> .\n@prefix terms: <%2> .\n").arg(vocab::kSolidTerms, vocab::kTerms);
}

} // namespace

TEST(KeyFiles, EncryptionKeysFileRoundTrip)
{
    const EncKeysFile written{QStringLiteral("Jcl9a3S4wDFTF7G0AZBJ3N+oxishmrIVW6tVZhBl7bQ="), QStringLiteral("cHJ2"),
        QStringLiteral("aXY="), QStringLiteral("c2FsdA=="), 2};
    const QString turtle = encKeysFileTurtle(kEncKeysUrl, written);
    const TripleMap map = turtleToTripleMap(turtle);
    // EncKeysFile has no title field, so the comparison of fields further down could not notice a
    // lost title.
    EXPECT_EQ(map.single(kEncKeysUrl, vocab::kTermsTitle), "Encryption keys");
    EXPECT_EQ(map.single(kEncKeysUrl, vocab::kKeyVersion), "2");

    const EncKeysFile read = parseEncKeysFile(turtle, kEncKeysUrl);
    EXPECT_EQ(read.verificationKey, written.verificationKey);
    EXPECT_EQ(read.prvKey, written.prvKey);
    EXPECT_EQ(read.prvKeyIv, written.prvKeyIv);
    EXPECT_EQ(read.salt, written.salt);
    EXPECT_EQ(read.keyVersion, 2);
}

TEST(KeyFiles, EncryptionKeysFileVersionOneAndErrors)
{
    // The version 1 form has neither a salt nor a key version, and its verification key is 32 hex
    // digits instead of Base64.
    const QString v1 = prefixes()
        + QStringLiteral("<%1> terms:title \"Encryption keys\" ; solidTerms:encKey \"%2\" ;\n"
                         "  solidTerms:iv \"aXY=\" ; solidTerms:prvKey \"cHJ2\" .")
              .arg(kEncKeysUrl, QStringLiteral("5e7b089ae08ac7c63ae38a52e9d0f763"));
    const EncKeysFile file = parseEncKeysFile(v1, kEncKeysUrl);
    EXPECT_EQ(file.keyVersion, 1);
    EXPECT_FALSE(file.salt.has_value());

    const std::string invalid = "Invalid content in file: \"" + kEncKeysUrl.toStdString() + "\"";
    // The same text is asked for under a URL one character longer. No subject matches it, and the
    // message names the URL that was asked for, not the one in the text.
    EXPECT_EQ(errorOf([&] { parseEncKeysFile(v1, kEncKeysUrl + "x"); }),
        "Invalid content in file: \"" + kEncKeysUrl.toStdString() + "x\"");
    EXPECT_EQ(errorOf([&] { parseEncKeysFile(QStringLiteral("not turtle"), kEncKeysUrl); }), invalid);
    // Here the subject exists but has only an IV; missing required values give the same message as
    // a missing subject.
    EXPECT_EQ(errorOf([&] {
        parseEncKeysFile(prefixes() + QStringLiteral("<%1> solidTerms:iv \"aXY=\" .").arg(kEncKeysUrl), kEncKeysUrl);
    }),
        invalid);
    QString twoKeys = v1;
    // The replaced text ends in an opening quote, so the old value follows it and the predicate
    // gets two objects: "other" and the original 32 digits.
    twoKeys.replace(QLatin1String("solidTerms:encKey \""), QLatin1String("solidTerms:encKey \"other\", \""));
    EXPECT_EQ(errorOf([&] { parseEncKeysFile(twoKeys, kEncKeysUrl); }), "ERROR: Duplicated verification key");
}

TEST(KeyFiles, IndividualKeysFileRoundTrip)
{
    const QByteArray master = tessary::crypto::randomBytes(32);
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray iv = genRandIV();
    QMap<QString, IndKeyRecord> records;
    // The plain key is set in this record so that the check after reading can show it does not
    // come back from the file.
    records.insert(QStringLiteral("http://localhost:3000/alice/tessary/data/accounts.ttl"),
        IndKeyRecord{QStringLiteral("tessary/data/accounts.ttl"), encryptIndividualKey(key, master, iv),
            QString::fromLatin1(iv.toBase64()), key});
    records.insert(QStringLiteral("http://localhost:3000/alice/tessary/data/photos/"),
        IndKeyRecord{QStringLiteral("tessary/data/photos/"), QStringLiteral("c2Vzcw=="), QStringLiteral("aXY="), {}});

    const QString turtle = indKeysFileTurtle(kIndKeysUrl, records);
    EXPECT_EQ(turtleToTripleMap(turtle).single(kIndKeysUrl, vocab::kTermsTitle), "Individual Encryption Keys");
    const QMap<QString, IndKeyRecord> read = parseIndKeysFile(turtle, kWebId);
    // An assertion that stops the test, because first() below must not be called on an empty map.
    ASSERT_EQ(read.keys(), records.keys());
    // QMap sorts by key, so first() is accounts.ttl, ahead of photos/.
    const IndKeyRecord& accounts = read.first();
    EXPECT_EQ(accounts.encIndKey, records.first().encIndKey);
    EXPECT_FALSE(accounts.key.has_value()) << "keys are decrypted on first use, not on reading";
    EXPECT_EQ(decryptIndividualKey(accounts, master), key);

    // Flips one bit of the fourth byte, so the key surely differs. Counter mode has no padding or
    // tag that could fail, so the exception shows that the decrypted text is checked and not
    // returned as garbage.
    QByteArray otherMaster = master;
    otherMaster[3] = char(otherMaster[3] ^ 4);
    EXPECT_THROW(decryptIndividualKey(accounts, otherMaster), std::runtime_error);
    // Even without records the file describes itself with a title; that subject must not be taken
    // for a record.
    EXPECT_TRUE(parseIndKeysFile(indKeysFileTurtle(kIndKeysUrl, {}), kWebId).isEmpty());
}

TEST(KeyFiles, IndividualRecordsAreKeyedByTheirPathForThisUser)
{
    // Written under another host's URL (another device, an old server name): the path decides.
    const QString turtle = prefixes()
        + QStringLiteral("<https://old.example/alice/tessary/data/a.ttl> solidTerms:path "
                         "\"tessary/data/a.ttl\" ; solidTerms:iv \"aXY=\" ; solidTerms:sessionKey \"c2s=\" .\n"
                         "<https://old.example/alice/notes> solidTerms:path \"x\" .");
    // The second subject has a path but no session key or IV. It is skipped without an error, so
    // other statements in the file do not stop the reading.
    const QMap<QString, IndKeyRecord> read = parseIndKeysFile(turtle, kWebId);
    EXPECT_EQ(read.keys(), QStringList{"http://localhost:3000/alice/tessary/data/a.ttl"});
}

TEST(KeyFiles, IndividualKeysFileErrors)
{
    const QString subject = QStringLiteral("http://localhost:3000/alice/tessary/data/a.ttl");
    const auto record
        = [&](const QString& body) { return prefixes() + QStringLiteral("<%1> %2 .").arg(subject, body); };
    // The path in the cases is "p", yet the message must carry the subject URL as written in the
    // file.
    const std::string quoted = " for resource \"" + subject.toStdString() + "\"";
    struct Case {
        QString body;
        std::string error;
    };
    // The first two rows each break two rules, so the message shows which check comes first. The
    // last two have a session key, which turns a missing IV or path into an error.
    const Case cases[] = {
        // Checked in this order: key, then IV, then path.
        {"solidTerms:sessionKey \"a\", \"b\" ; solidTerms:iv \"x\", \"y\" ; solidTerms:path \"p\"",
            "ERROR: Duplicated encryption key" + quoted},
        {"solidTerms:sessionKey \"a\" ; solidTerms:iv \"x\", \"y\" ; solidTerms:path \"p\", \"q\"",
            "ERROR: Duplicated IV" + quoted},
        {"solidTerms:sessionKey \"a\" ; solidTerms:iv \"x\" ; solidTerms:path \"p\", \"q\"",
            "ERROR: Duplicated path" + quoted},
        {"solidTerms:sessionKey \"a\" ; solidTerms:path \"p\"", "ERROR: Missing IV" + quoted},
        {"solidTerms:sessionKey \"a\" ; solidTerms:iv \"x\"", "ERROR: Missing path" + quoted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(errorOf([&] { parseIndKeysFile(record(c.body), kWebId); }), c.error);
    }
}

TEST(KeyFiles, RecordTextForm)
{
    // The plain key is filled in, yet the expected text has no line for it: printing a record must
    // not reveal the key.
    const IndKeyRecord record{
        QStringLiteral("tessary/data/a.ttl"), QStringLiteral("Y2lwaGVy"), QStringLiteral("aXY="), QByteArray(32, 'k')};
    EXPECT_EQ(record.toString(),
        "IndividualKeyRecord {\n    resourcePath: tessary/data/a.ttl,\n"
        "    encIndKey: Y2lwaGVy,\n    iv: aXY=\n}");
}

TEST(KeyFiles, PublicKeyAndPermissionsLog)
{
    const QString body = QStringLiteral(
        "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAu1SU1LfVLPHCozMxH2Mo4lgOEePzNm0tRgeLezV6ffAt0gunVTLw7onLRnrq0/IzW7yWR7QkrmBL7jTKEn5u+qKhbwKfBstIs+bMY2Zkp18gnTxKLxoS2tFczGkPLPgizskuemMghRniWaoLcyehkd3qqGElvW/VDL5AaWTg0nLVkjRo9z+40RQzuVaE8AkAFmxZzow3x+VJYKdjykkJ0iT9wCS0DRTXu269V264Vf/3jvredZiKRkgwlL9xNAwxXFg0x/XFw005UWVRIkdgcKWTjpBP2dPwVZ4WWC+9aGVd+Gyn1o0CLelf4rEjGoXbAAEgAqeGUxrcIlbjXfbcmwIDAQAB");
    QString wrapped;
    // mid() returns just the remainder in the last round, so the final line may be shorter than 64
    // characters. Its newline keeps the END marker on a line of its own.
    for (qsizetype at = 0; at < body.size(); at += 64)
        wrapped += body.mid(at, 64) + QLatin1Char('\n');
    for (const QString& marker : {QStringLiteral("PUBLIC KEY"), QStringLiteral("RSA PUBLIC KEY")}) {
        const QString pem = "-----BEGIN " + marker + "-----\n" + wrapped + "-----END " + marker + "-----\n";
        EXPECT_EQ(publicKeyBody(pem), body);
    }
    const QString pubUrl = QStringLiteral("http://localhost:3000/alice/tessary/sharing/public-key.ttl");
    const TripleMap pub = turtleToTripleMap(
        publicKeyFileTurtle(pubUrl, "-----BEGIN PUBLIC KEY-----\n" + wrapped + "-----END PUBLIC KEY-----\n"));
    EXPECT_EQ(pub.single(pubUrl, vocab::kTermsTitle), "Public key");
    EXPECT_EQ(pub.single(pubUrl, vocab::kPubKey), body);

    // The log is built from its URL alone, so the title and type must come from the function
    // itself.
    const QString logUrl = QStringLiteral("http://localhost:3000/alice/tessary/logs/permissions-log.ttl");
    const TripleMap log = turtleToTripleMap(permissionsLogTurtle(logUrl));
    EXPECT_EQ(log.single(logUrl, vocab::kTermsTitle), "Permissions Log");
    EXPECT_EQ(log.single(logUrl, vocab::kRdfType), vocab::kFoafPersonalProfileDocument);
}
