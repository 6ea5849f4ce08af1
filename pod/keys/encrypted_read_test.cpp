// Reading an encrypted document from its bytes: the quick way past the one long literal must give
// what the full reader gives, for documents in the app's own shape and in the shapes other
// clients write.
#include "crypto/aes.h"
#include "crypto/random.h"
#include "pod/format/base64_codec.h"
#include "pod/format/turtle_reader.h"
#include "pod/format/vocabularies.h"
#include "pod/keys/encryption.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

using namespace tessary::pod;

namespace {

// Has to equal the subject in the test documents, since the readers look up the fields of this
// very resource.
const QString kUrl = QStringLiteral("http://localhost:3000/alice/tessary/data/accounts.ttl");

// Long enough that its ciphertext dwarfs the IV's literal, with multi-byte characters, quotes and
// backslashes to show that the text survives the round trip through UTF-8.
QString largePlaintext()
{
    QString text;
    for (int i = 0; text.size() < 5000; ++i)
        text += QString::fromUtf8("entry %1 — ☃ \"quoted\" \\ \n").arg(i);
    return text;
}

// What the bytes reader gives, decrypted; or what it says is missing.
std::optional<QString> readBytes(const QByteArray& doc, const QByteArray& key)
{
    const std::optional<EncFields> fields = encryptedResourceFields(QByteArrayView(doc), kUrl);
    if (!fields)
        return std::nullopt;
    return QString::fromUtf8(decryptEncFieldsUtf8(*fields, key));
}

// The same, the document shown to the literal's decoder as it would arrive, `chunk` bytes at a time,
// after part of another answer that was cut off (a request sent again).
std::optional<QString> readArriving(const QByteArray& doc, const QByteArray& key, qsizetype chunk)
{
    // `see` is given everything received so far on each call, not just the new piece, together
    // with the expected total size.
    StreamedBase64Literal seen;
    // The aborted answer holds other data under another IV, so anything left over from it would
    // spoil the result.
    const QByteArray cutOff = encryptedDocument(QByteArray(3000, 'x'), kUrl, genRandIV(), key);
    seen.see(QByteArrayView(cutOff).first(cutOff.size() / 2), cutOff.size());
    // An empty view with size -1 marks the restart between the two answers.
    seen.see({}, -1);
    // The end is clamped to the document's size, so the last call shows the whole of it even when
    // `chunk` does not divide it evenly.
    for (qsizetype at = 0; at < doc.size(); at += chunk)
        seen.see(QByteArrayView(doc).first(std::min(doc.size(), at + chunk)), doc.size());
    const std::optional<EncFields> fields = encryptedResourceFields(QByteArrayView(doc), kUrl, &seen);
    if (!fields)
        return std::nullopt;
    return QString::fromUtf8(decryptEncFieldsUtf8(*fields, key));
}

// The reference: the same document decoded to a QString first and read without any shortcut.
std::optional<QString> readFull(const QByteArray& doc, const QByteArray& key)
{
    const std::optional<EncFields> fields = encryptedResourceFields(QString::fromUtf8(doc), kUrl);
    if (!fields)
        return std::nullopt;
    return decryptEncFields(*fields, key);
}

} // namespace

// Runs each document through three routes, the bytes reader, the full reader and the bytes reader
// fed by arriving chunks, and demands the same outcome from all of them. Agreement alone would
// also hold if all failed alike, so each case states whether the plaintext must come out.
TEST(EncryptedRead, BytesReaderAgreesWithTheFullReader)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray iv = genRandIV();
    const QString plain = largePlaintext();
    const QByteArray ivText = iv.toBase64();
    const QByteArray data = tessary::crypto::gcmEncrypt(plain.toUtf8(), iv, key).toBase64();
    const QByteArray url = kUrl.toUtf8();
    const QByteArray terms = vocab::kSolidTerms.toUtf8();
    const QByteArray own = encryptedDocument(plain.toUtf8(), kUrl, iv, key);
    struct Case {
        const char* name;
        QByteArray doc;
        bool readable;
    };
    // The shapes vary what a shortcut could trip over: prefixes, full IRIs, comments, other
    // quoting styles and escaped quotes. The unreadable ones place the long literal where it must
    // not be taken for this resource's data: under "#other", as the IV, or in a document with no
    // prefix declaration and no final dot.
    const Case cases[] = {
        {"own shape", own, true},
        {"other prefix, one line",
            "@prefix t: <" + terms + "> . <" + url + "> t:iv \"" + ivText + "\"; t:encData \"" + data
                + "\"; t:encVersion \"v2\".",
            true},
        {"full IRIs, line breaks, comments",
            "# written elsewhere\n<" + url + ">\n  <" + terms + "iv>\n    \"" + ivText + "\" ;  # the IV\n  <" + terms
                + "encData> \"" + data + "\"\n  ; <" + terms + "encVersion> 'v2' .\n",
            true},
        {"long literal forms elsewhere",
            "@PREFIX t: <" + terms + "> .\n<" + url + "> t:path \"\"\"a \"b\" c\"\"\" ; t:iv '''" + ivText
                + "''' ; t:encData \"" + data + "\" ; t:encVersion \"v2\" .\n",
            true},
        {"escaped quotes before the literal",
            "@prefix t: <" + terms + "> .\n<" + url + "> t:path \"x\\\"y\" ; t:iv \"" + ivText + "\" ; t:encData \""
                + data + "\" ; t:encVersion \"v2\" .\n",
            true},
        {"long literal under another subject",
            "@prefix t: <" + terms + "> .\n<" + url + "> t:iv \"" + ivText + "\" .\n<" + url + "#other> t:encData \""
                + data + "\" .\n",
            false},
        {"two long literals",
            "@prefix t: <" + terms + "> .\n<" + url + "> t:iv \"" + ivText + "\" ; t:encData \"" + data
                + "\" ; t:encVersion \"v2\" ; t:note \"" + data + "\" .\n",
            true},
        {"long literal is the IV",
            "@prefix t: <" + terms + "> .\n<" + url + "> t:iv \"" + data + "\" ; t:encData \"" + ivText
                + "\" ; t:encVersion \"v2\" .\n",
            false},
        {"not a document", "<" + url + "> t:encData \"" + data + "\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<QString> bytes;
        std::optional<QString> full;
        // An exception is turned into a value, so that throwing counts as an outcome of its own:
        // one reader throwing where the other returns nothing is a mismatch.
        try {
            bytes = readBytes(c.doc, key);
        } catch (const std::exception& e) {
            bytes = QStringLiteral("threw");
        }
        try {
            full = readFull(c.doc, key);
        } catch (const std::exception& e) {
            full = QStringLiteral("threw");
        }
        EXPECT_EQ(bytes, full);
        // One byte at a time splits every Base64 group, 5 is no multiple of the group length 4,
        // 1000 mixes text and literal, and the full size delivers everything in one call.
        for (const qsizetype chunk : {qsizetype(1), qsizetype(5), qsizetype(1000), c.doc.size()}) {
            SCOPED_TRACE(chunk);
            std::optional<QString> arriving;
            try {
                arriving = readArriving(c.doc, key, chunk);
            } catch (const std::exception& e) {
                arriving = QStringLiteral("threw");
            }
            EXPECT_EQ(arriving, bytes);
        }
        // An unreadable case may end as no value or as "threw"; either differs from the plaintext.
        if (c.readable)
            EXPECT_EQ(bytes, plain);
        else
            EXPECT_NE(bytes, plain);
    }
    // The app's own document takes the quick way.
    EXPECT_TRUE(encryptedResourceFields(QByteArrayView(own), kUrl)->sealed.has_value());
    // ... and its literal is decoded as it arrives, but only handed over for that very literal.
    const std::optional<turtle_prep::CutLiteral> cut = turtle_prep::cutSingleLongLiteral(own, "token");
    // Stops the test here if no literal was cut, since the loop dereferences it.
    ASSERT_TRUE(cut);
    for (const bool shifted : {true, false}) {
        StreamedBase64Literal seen;
        // The bound is raised by one step so that the final call reaches the end: a size of 2500
        // would show 1000, 2000 and then 2500 bytes.
        for (qsizetype at = 1000; at < own.size() + 1000; at += 1000)
            seen.see(QByteArrayView(own).first(std::min(own.size(), at)), own.size());
        // Dropping four characters removes one whole group, so the rest is still valid Base64.
        // Only its start differs from the literal that was decoded, and that alone must make
        // `take` return nothing.
        const QByteArrayView literal = shifted ? cut->literal.sliced(4) : cut->literal;
        EXPECT_EQ(seen.take(own, literal), shifted ? std::nullopt : base64DecodeStrict(literal));
    }
    // The bytes writer gives what the text writer gives.
    EXPECT_EQ(own, getEncTTLStr(plain, kUrl, iv, key).toUtf8());
}

TEST(EncryptedRead, Base64CodecMatchesQt)
{
    // The sizes cover all remainders by 3, hence each padding: 3 bytes need none, 4 bytes end in
    // "==" and 5 bytes end in "=". Zero checks that empty input gives empty output.
    for (int size : {0, 1, 2, 3, 4, 5, 100, 1001, 4096}) {
        SCOPED_TRACE(size);
        const QByteArray data = tessary::crypto::randomBytes(size);
        // The buffer starts uninitialised, so the comparison with Qt also proves that the computed
        // size is exact and fully written: 4 bytes must give 8 characters.
        QByteArray encoded(base64EncodedSize(size), Qt::Uninitialized);
        base64EncodeInto(data, encoded.data());
        EXPECT_EQ(encoded, data.toBase64());
        EXPECT_EQ(base64DecodeStrict(encoded), data);
    }
    // Anything but canonical padded Base64 is refused (the full reader then decides).
    for (const char* bad : {"QQ", "QQ=", "Q===", "QQ=A", "QQ==QQ==", "QUJD\n", "QU-D", "QUJ\"", "====", "QUJDé"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(base64DecodeStrict(QByteArrayView(bad)));
    }
    // "R" carries bits beyond the single byte encoded here. They are dropped, so the result is
    // "A", the same as for "QQ==".
    EXPECT_EQ(base64DecodeStrict(QByteArrayView("QR==")), QByteArray::fromBase64("QR=="));
    // Decoding whole groups stops at the first group holding anything but the alphabet.
    const QByteArray sample = QByteArrayView("QUJDREVGR0hJSktM").toByteArray(); // "ABCDEFGHIJKL"
    // The positions hit the first and last character of a group as well as the middle of one.
    for (const qsizetype bad : {qsizetype(0), qsizetype(3), qsizetype(4), qsizetype(9), qsizetype(15)}) {
        SCOPED_TRACE(bad);
        for (const char c : {'"', '=', '\n', '-'}) {
            QByteArray text = sample;
            text[bad] = c;
            char out[12];
            const qsizetype used = base64DecodeGroups(text, out);
            // Integer division rounds down to the start of the bad group: position 9 gives 8
            // characters used, hence 6 bytes, "ABCDEF". Positions 0 and 3 both give 0.
            EXPECT_EQ(used, bad / 4 * 4);
            EXPECT_EQ(QByteArrayView(out, used / 4 * 3), QByteArrayView("ABCDEFGHIJKL").first(used / 4 * 3));
        }
    }
    QByteArray long64 = tessary::crypto::randomBytes(3000).toBase64(); // blocks of groups, then a bad one
    // 3000 bytes encode to 4000 characters without padding, so this quote is the only bad
    // character. Position 2500 begins a group, so exactly 2500 characters before it are usable.
    long64[2500] = '"';
    QByteArray out(3000, Qt::Uninitialized);
    EXPECT_EQ(base64DecodeGroups(long64, out.data()), 2500 / 4 * 4);
    // The view ends before the quote, so only its length limits decoding: 2498 characters hold 624
    // whole groups, and the two left over are not consumed.
    EXPECT_EQ(base64DecodeGroups(QByteArrayView(long64).first(2498), out.data()), 2496); // whole groups only
}
