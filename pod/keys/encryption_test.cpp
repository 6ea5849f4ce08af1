/*
 * Checks the encrypted document format from both sides: what the builders write is compared with
 * the Turtle writer's own output, and what the readers return is decrypted and compared with the
 * plaintext. Most tests draw a random key and IV, so expected values are computed in the test
 * rather than stored. LogCapture redirects Qt's message handler into a static list for the test
 * that inspects the log.
 */
#include "pod/keys/encryption.h"

#include "crypto/aes.h"
#include "crypto/random.h"
#include "pod/address/pod_paths.h"
#include "pod/format/turtle_reader.h"
#include "pod/format/turtle_writer.h"
#include "pod/format/vocabularies.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <stdexcept>

using namespace tessary::pod;

namespace {

// The version-two test expects the stored path to be this URL without its host and first path
// segment: tessary/data/notes.ttl.
const QString kUrl = QStringLiteral("http://localhost:3000/alice/tessary/data/notes.ttl");
// Holds quotes, a line break, a hash sign and characters of several UTF-8 bytes, so a round trip
// that mishandled escaping or encoding would show.
const QString kText = QString::fromUtf8("Accounts:\n  \"Everyday\" 1,500.00 AUD — ☃ # not a comment\n");

// Static because a Qt message handler is a plain function pointer and cannot carry an object of
// its own.
QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLog().append(message);
}

// Collects every log line written while it lives.
struct LogCapture {
    // Clears the list before installing the handler, so lines from an earlier capture cannot
    // satisfy a later check.
    LogCapture()
    {
        capturedLog().clear();
        previous = qInstallMessageHandler(capture);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Restored by the destructor; while the capture lives, messages are not passed on to it.
    QtMessageHandler previous;
};

// The result always differs from the input and is still valid Base64: A becomes B, anything else
// becomes A. A failure therefore comes from authentication, not from decoding.
QString tamperedAt(QString text, qsizetype at)
{
    text[at] = text[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    return text;
}

} // namespace

TEST(EncryptedFormat, VersionTwoRoundTripAndTamperDetection)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray iv = genRandIV();
    const QString doc = getEncTTLStr(kText, kUrl, iv, key);

    const TripleMap map = turtleToTripleMap(doc);
    EXPECT_EQ(map.single(kUrl, vocab::kPath), "tessary/data/notes.ttl");
    EXPECT_EQ(map.single(kUrl, vocab::kIv), QString::fromLatin1(iv.toBase64()));
    EXPECT_EQ(map.single(kUrl, vocab::kEncVersion), "v2");
    EXPECT_FALSE(map.single(kUrl, vocab::kInheritKeyFrom).has_value());
    EXPECT_TRUE(doc.contains(QLatin1String("@prefix solidTerms: <") + vocab::kSolidTerms + QLatin1String(">")));

    const std::optional<EncFields> fields = encryptedResourceFields(doc, kUrl);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(decryptEncFields(*fields, key), kText);

    // One changed character anywhere in the ciphertext (body or tag) fails.
    for (qsizetype at : {qsizetype(0), fields->encData.size() / 2, fields->encData.size() - 4}) {
        // The last position tried is four from the end, the first character of the final Base64
        // group. Its six bits all carry data, while later characters of that group may be padding
        // or hold unused bits.
        EncFields altered = *fields;
        altered.encData = tamperedAt(fields->encData, at);
        EXPECT_THROW(decryptEncFields(altered, key), std::runtime_error) << "changed character " << at;
    }
    // A single flipped bit in the key must be enough to fail authentication.
    QByteArray otherKey = key;
    otherKey[0] = char(otherKey[0] ^ 1);
    EXPECT_THROW(decryptEncFields(*fields, otherKey), std::runtime_error);
}

TEST(EncryptedFormat, SplicedDocumentEqualsFullySerialisedOne)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray iv = genRandIV();
    // With a 16-byte tag this makes 30016 bytes, or 40024 Base64 characters, which still fit in
    // one pass of the writer's 49152-byte block.
    const QString plaintext = QString(30000, QLatin1Char('x'));
    const QString doc = getEncTTLStr(plaintext, kUrl, iv, key, QStringLiteral("tessary/data/folder/"));

    // The reference document goes wholly through the Turtle writer, ciphertext included. Its
    // predicates must be added in the order the builder uses, since the texts are compared
    // exactly.
    TurtleSubject subject{kUrl, {}};
    subject.add(vocab::kPath, TurtleTerm::literal("tessary/data/notes.ttl"))
        .add(vocab::kIv, TurtleTerm::literal(QString::fromLatin1(iv.toBase64())))
        .add(vocab::kInheritKeyFrom, TurtleTerm::literal("tessary/data/folder/"))
        .add(vocab::kEncData, TurtleTerm::literal(encryptData(plaintext, key, iv)))
        .add(vocab::kEncVersion, TurtleTerm::literal("v2"));
    EXPECT_EQ(doc, tripleMapToTurtle({subject}, {{vocab::kSolidTermsPrefix, vocab::kSolidTerms}}));
    EXPECT_FALSE(doc.contains(QLatin1String("norvikEncryptedDataPlaceholder")));
    EXPECT_EQ(encryptedResourceFields(doc, kUrl)->inheritKeyFrom, "tessary/data/folder/");
}

TEST(EncryptedFormat, DocumentFromPiecesEqualsFullySerialisedOne)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray iv = genRandIV();
    constexpr qsizetype kBlock = 3 * 16 * 1024; // what the writer passes through Base64 at a time
    // The sizes sit around the block limit of 49152. Zero leaves only the tag, kBlock - 16 fills
    // the block exactly once a 16-byte tag is added, and kBlock flushes and leaves the tag alone.
    // 3 * kBlock + 2 leaves two bytes before the tag, and 200001 leaves 3393 after four blocks.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), kBlock - 16, kBlock, 3 * kBlock + 2, qsizetype(200'001)}) {
        SCOPED_TRACE(size);
        // Base64 text is ASCII, so the Latin-1 and UTF-8 conversions below yield the same bytes.
        // It is never shorter than its input, so left gives exactly the wanted size.
        const QByteArray plain = tessary::crypto::randomBytes(int(size)).toBase64().left(size);
        TurtleSubject subject{kUrl, {}};
        subject.add(vocab::kPath, TurtleTerm::literal("tessary/data/notes.ttl"))
            .add(vocab::kIv, TurtleTerm::literal(QString::fromLatin1(iv.toBase64())))
            .add(vocab::kEncData, TurtleTerm::literal(encryptData(QString::fromLatin1(plain), key, iv)))
            .add(vocab::kEncVersion, TurtleTerm::literal("v2"));
        const QByteArray expected
            = tripleMapToTurtle({subject}, {{vocab::kSolidTermsPrefix, vocab::kSolidTerms}}).toUtf8();
        // Whole; in uneven pieces with an empty one among them; in two halves.
        const QByteArrayView all(plain);
        std::vector<QByteArrayView> uneven;
        // The steps grow as 1, 4, 13, 40 and so on, which makes pieces start and end at positions
        // unrelated to block or Base64 group limits. For size zero no piece is made, and the empty
        // view below is the whole list.
        for (qsizetype at = 0, step = 1; at < all.size(); at += step, step = step * 3 + 1)
            uneven.push_back(all.sliced(at, std::min(step, all.size() - at)));
        uneven.insert(uneven.begin() + qsizetype(uneven.size() / 2), QByteArrayView());
        for (const std::vector<QByteArrayView>& pieces : {std::vector<QByteArrayView>{all}, uneven,
                 std::vector<QByteArrayView>{all.first(size / 2), all.sliced(size / 2)}})
            EXPECT_EQ(encryptedDocument(pieces, kUrl, iv, key), expected);
    }
}

TEST(EncryptedFormat, VersionOneDocumentDecryptsInCounterMode)
{
    // Built from the old rules: counter mode with PKCS#7 padding, no version predicate.
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray iv = genRandIV();
    const QString cipher = QString::fromLatin1(tessary::crypto::ctrEncrypt(kText.toUtf8(), iv, key).toBase64());
    const QString doc = QStringLiteral("@prefix solidTerms: <%1> .\n<%2> solidTerms:path \"tessary/data/notes.ttl\" ;\n"
                                       "  solidTerms:iv \"%3\" ;\n  solidTerms:encData \"%4\" .\n")
                            .arg(vocab::kSolidTerms, kUrl, QString::fromLatin1(iv.toBase64()), cipher);
    // The document has no version predicate, and that absence alone makes decryptEncFields choose
    // counter mode.
    const std::optional<EncFields> fields = encryptedResourceFields(doc, kUrl);
    ASSERT_TRUE(fields.has_value());
    EXPECT_FALSE(fields->encVersion.has_value());
    EXPECT_EQ(decryptEncFields(*fields, key), kText);
}

TEST(EncryptedFormat, CipherModesOfEncryptData)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray iv = genRandIV();
    for (CipherMode mode : {CipherMode::gcm, CipherMode::ctr, CipherMode::cbc}) {
        const QString sealed = encryptData(kText, key, iv, mode);
        EXPECT_EQ(decryptData(sealed, key, iv, mode), kText);
    }
    // Ties the mode to the cipher library's own output; a round trip alone would also pass if both
    // directions used the same wrong cipher.
    EXPECT_EQ(encryptData(kText, key, iv, CipherMode::ctr),
        QString::fromLatin1(tessary::crypto::ctrEncrypt(kText.toUtf8(), iv, key).toBase64()));
    // The asterisk is outside the Base64 alphabet, so this fails in decoding before the key
    // matters.
    EXPECT_THROW(decryptData(QStringLiteral("not*base64"), key, iv, CipherMode::gcm), std::runtime_error);
    EXPECT_EQ(genRandIV().size(), 16);
    // Two draws of 16 random bytes being equal by chance is negligible.
    EXPECT_NE(genRandIV(), genRandIV());
}

TEST(EncryptedFormat, IsContentEncrypted)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    // Differs from kUrl only in case. It shows that the extension check ignores case, while the
    // "other subject" row shows that the subject comparison does not.
    const QString upper = QStringLiteral("http://localhost:3000/alice/tessary/data/NOTES.TTL");
    const QString plain = QStringLiteral("<%1> <http://purl.org/dc/terms/title> \"x\" .").arg(kUrl);
    const QString ivOnly = QStringLiteral("<%1> <%2> \"aXY=\" .").arg(kUrl, vocab::kIv);
    const QString manifest
        = QStringLiteral("<%1> <%2> \"aXY=\" ; <%3> \"a2V5\" .").arg(kUrl, vocab::kLargeFileIv, vocab::kLargeFileKey);
    struct Case {
        const char* name;
        QString text;
        QString url;
        bool expected;
    };
    // The ".json" row holds a genuine encrypted document and still expects false, because the name
    // is checked before the content.
    const Case cases[] = {
        {"v2 document", getEncTTLStrWithRandomIV(kText, kUrl, key), kUrl, true},
        {"capital extension", getEncTTLStrWithRandomIV(kText, upper, key), upper, true},
        {"not a Turtle name", getEncTTLStrWithRandomIV(kText, kUrl + ".json", key), kUrl + ".json", false},
        {"other subject", getEncTTLStrWithRandomIV(kText, kUrl, key), upper, false},
        {"plain Turtle", plain, kUrl, false},
        {"IV only", ivOnly, kUrl, false},
        {"large-file manifest", manifest, kUrl, true},
        {"does not parse", QStringLiteral("<%1> solidTerms:iv").arg(kUrl), kUrl, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isContentEncrypted(c.text, c.url), c.expected);
        // Both overloads must agree on each row. The temporary byte array behind the view lives
        // until the end of this statement, which is long enough.
        EXPECT_EQ(isContentEncrypted(QByteArrayView(c.text.toUtf8()), c.url), c.expected);
    }
}

TEST(EncryptedFormat, EncryptionStatusDecision)
{
    EXPECT_EQ(encryptionStatusFromProbe(ResourceStatus::notExist, kUrl), EncryptionStatus::notExist);
    EXPECT_EQ(encryptionStatusFromProbe(ResourceStatus::forbidden, kUrl), EncryptionStatus::forbidden);
    EXPECT_EQ(encryptionStatusFromProbe(ResourceStatus::unknown, kUrl), EncryptionStatus::unknown);
    EXPECT_EQ(encryptionStatusFromProbe(ResourceStatus::exist, kUrl + ".json"), EncryptionStatus::notEncrypted);
    // Nothing means undecided: the content has to be read first. The mixed-case extension below
    // must be treated alike.
    EXPECT_FALSE(encryptionStatusFromProbe(ResourceStatus::exist, kUrl).has_value());
    EXPECT_FALSE(encryptionStatusFromProbe(ResourceStatus::exist, QStringLiteral("http://h/a/B.Ttl")).has_value());

    const QByteArray key = tessary::crypto::randomBytes(32);
    EXPECT_EQ(
        encryptionStatusFromContent(getEncTTLStrWithRandomIV(kText, kUrl, key), kUrl), EncryptionStatus::encrypted);
    EXPECT_EQ(encryptionStatusFromContent(QStringLiteral("<a> <b> <c> ."), kUrl), EncryptionStatus::notEncrypted);
}

TEST(EncryptedFormat, InPlaceEncryption)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QString plainDoc = QStringLiteral("<%1> <http://purl.org/dc/terms/title> \"Budget\" .\n").arg(kUrl);
    // Has to exist before the calls whose log lines are checked further down.
    LogCapture log;
    const std::optional<QString> encrypted = encryptedInPlaceDocument(plainDoc, kUrl, key);
    ASSERT_TRUE(encrypted.has_value());
    // The plaintext is the whole former document, so decrypting must give it back to the last
    // character.
    EXPECT_EQ(decryptEncFields(*encryptedResourceFields(*encrypted, kUrl), key), plainDoc);
    EXPECT_FALSE(encryptedInPlaceDocument(*encrypted, kUrl, key).has_value()) << "encrypted twice";

    // Fields under another subject count too, with a note in the log.
    const QString elsewhere = QStringLiteral("http://localhost:3000/alice/tessary/data/old-name.ttl");
    const QString moved = getEncTTLStrWithRandomIV(plainDoc, elsewhere, key);
    EXPECT_EQ(extractEncFields(moved, kUrl)->encData, encryptedResourceFields(moved, elsewhere)->encData);
    // The strict lookup must refuse the same document the lenient one just accepted.
    EXPECT_FALSE(encryptedResourceFields(moved, kUrl).has_value());
    EXPECT_TRUE(capturedLog().contains(QStringLiteral("[_extractEncFields] iv/encData found under fallback subject \"")
        + elsewhere + QStringLiteral("\" instead of \"") + kUrl + QStringLiteral("\"")));
    // No log line may carry the key in either of its usual text forms.
    for (const QString& line : capturedLog()) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(key.toBase64())));
        EXPECT_FALSE(line.contains(QString::fromLatin1(key.toHex())));
    }
}
