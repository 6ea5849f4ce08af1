/*
 * Builds the Turtle document that stores a resource as Base64 ciphertext beside its IV under one
 * subject, and reads such a document back. Writing funnels into the encryptedDocument overload
 * that takes pieces: the other builders convert text, draw a random IV or wrap a single view, then
 * call it. Reading goes from encryptedResourceFields or extractEncFields to an EncFields, which
 * decryptEncFieldsUtf8 decrypts in the mode implied by its version field. The functions share no
 * mutable state, and the status checks look at predicates without decrypting.
 */
#include "pod/keys/encryption.h"

#include "crypto/aes.h"
#include "crypto/random.h"
#include "pod/address/pod_paths.h"
#include "pod/format/base64_codec.h"
#include "pod/format/turtle_reader.h"
#include "pod/format/turtle_writer.h"
#include "pod/format/vocabularies.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessary::pod {
namespace {

// Has to consist of characters the Turtle writer leaves unescaped, since encryptedDocument
// searches the written text for exactly this string between quotes.
const QString kPlaceholder = QStringLiteral("norvikEncryptedDataPlaceholder");

QByteArray decodeBase64(const QString& text, const char* what)
{
    // With the abort option a stray character is an error; by default Qt skips it and decodes the
    // rest, which would hand different bytes to the cipher.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error(std::string("invalid Base64 in ") + what);
    return decoded.decoded;
}

QString encDocument(
    const QString& url, const QString& iv, const QString& encData, const std::optional<QString>& inheritKeyFrom)
{
    // The tests build the same subject with its predicates in this order and compare the text
    // exactly, so moving an add call changes the stored format.
    TurtleSubject subject{url, {}};
    subject.add(vocab::kPath, TurtleTerm::literal(extractResourcePathFromUrl(url)));
    subject.add(vocab::kIv, TurtleTerm::literal(iv));
    if (inheritKeyFrom)
        subject.add(vocab::kInheritKeyFrom, TurtleTerm::literal(*inheritKeyFrom));
    subject.add(vocab::kEncData, TurtleTerm::literal(encData));
    subject.add(vocab::kEncVersion, TurtleTerm::literal(QStringLiteral("v2")));
    return tripleMapToTurtle({subject}, {{vocab::kSolidTermsPrefix, vocab::kSolidTerms}});
}

// Needs exactly one IV and one encData: with two of either there is no telling which belong
// together, so the subject counts as having no fields. A version or inheritKeyFrom that is missing
// or repeated only leaves its own member empty.
std::optional<EncFields> fieldsOf(const TripleMap::Subject& subject)
{
    const QStringList iv = subjectValues(subject, vocab::kIv);
    const QStringList data = subjectValues(subject, vocab::kEncData);
    if (iv.size() != 1 || data.size() != 1)
        return std::nullopt;
    EncFields fields{iv.first(), data.first(), std::nullopt, std::nullopt};
    if (const QStringList version = subjectValues(subject, vocab::kEncVersion); version.size() == 1)
        fields.encVersion = version.first();
    if (const QStringList inherit = subjectValues(subject, vocab::kInheritKeyFrom); inherit.size() == 1)
        fields.inheritKeyFrom = inherit.first();
    return fields;
}

} // namespace

QString encryptData(const QString& text, const QByteArray& key, const QByteArray& iv, CipherMode mode)
{
    const QByteArray plain = text.toUtf8();
    QByteArray sealed;
    switch (mode) {
    case CipherMode::gcm:
        sealed = crypto::gcmEncrypt(plain, iv, key);
        break;
    case CipherMode::ctr:
        sealed = crypto::ctrEncrypt(plain, iv, key);
        break;
    case CipherMode::cbc:
        sealed = crypto::cbcEncrypt(plain, iv, key);
        break;
    }
    return QString::fromLatin1(sealed.toBase64());
}

// The mode has to be the one used to encrypt, because nothing in the Base64 records it.
QString decryptData(const QString& base64, const QByteArray& key, const QByteArray& iv, CipherMode mode)
{
    const QByteArray sealed = decodeBase64(base64, "ciphertext");
    QByteArray plain;
    switch (mode) {
    case CipherMode::gcm:
        plain = crypto::gcmDecrypt(sealed, iv, key);
        break;
    case CipherMode::ctr:
        plain = crypto::ctrDecrypt(sealed, iv, key);
        break;
    case CipherMode::cbc:
        plain = crypto::cbcDecrypt(sealed, iv, key);
        break;
    }
    return QString::fromUtf8(plain);
}

// Draws new bytes on each call. GCM and counter mode both lose their secrecy when an IV repeats
// under one key, so callers that pass their own IV must not reuse it for different plaintext.
QByteArray genRandIV()
{
    return crypto::randomBytes(kIvBytes);
}

QString getEncTTLStr(const QString& plaintext, const QString& resourceUrl, const QByteArray& iv, const QByteArray& key,
    const std::optional<QString>& inheritKeyFrom)
{
    return QString::fromUtf8(encryptedDocument(plaintext.toUtf8(), resourceUrl, iv, key, inheritKeyFrom));
}

QString getEncTTLStrWithRandomIV(const QString& plaintext, const QString& resourceUrl, const QByteArray& key,
    const std::optional<QString>& inheritKeyFrom)
{
    return getEncTTLStr(plaintext, resourceUrl, genRandIV(), key, inheritKeyFrom);
}

QByteArray encryptedDocument(QByteArrayView plainUtf8, const QString& resourceUrl, const QByteArray& iv,
    const QByteArray& key, const std::optional<QString>& inheritKeyFrom)
{
    return encryptedDocument(std::vector<QByteArrayView>{plainUtf8}, resourceUrl, iv, key, inheritKeyFrom);
}

QByteArray encryptedDocument(const std::vector<QByteArrayView>& plainPieces, const QString& resourceUrl,
    const QByteArray& iv, const QByteArray& key, const std::optional<QString>& inheritKeyFrom)
{
    // The total is needed before encrypting because the output is allocated once at its exact
    // final size.
    qsizetype plainSize = 0;
    for (const QByteArrayView piece : plainPieces)
        plainSize += piece.size();
    const QString ivText = QString::fromLatin1(iv.toBase64());
    // The writer escapes literals character by character: it writes the small document around a
    // placeholder once, and the Base64 goes straight into the output in its place.
    const QByteArray withPlaceholder = encDocument(resourceUrl, ivText, kPlaceholder, inheritKeyFrom).toUtf8();
    const QByteArray quoted = '"' + kPlaceholder.toLatin1() + '"';
    const qsizetype at = withPlaceholder.indexOf(quoted);
    // The quoted placeholder must occur exactly once, or the splice could fill the wrong literal;
    // an inheritKeyFrom equal to the placeholder would give two. In that case the pieces are
    // joined and the whole document goes through the writer, which gives the right text at the
    // cost of more memory.
    if (at < 0 || withPlaceholder.indexOf(quoted, at + 1) >= 0) {
        QByteArray plain;
        plain.reserve(plainSize);
        for (const QByteArrayView piece : plainPieces)
            plain.append(piece);
        const QByteArray sealed = crypto::gcmEncrypt(plain, iv, key);
        return encDocument(resourceUrl, ivText, QString::fromLatin1(sealed.toBase64()), inheritKeyFrom).toUtf8();
    }
    const qsizetype base64Size = base64EncodedSize(plainSize + crypto::kGcmTagBytes);
    const qsizetype tail = withPlaceholder.size() - at - quoted.size();
    // The layout is the text up to and including the opening quote (at + 1), the Base64, the
    // closing quote, then the tail. A plaintext of 60000 bytes with a 16-byte tag gives 60016
    // bytes, hence 20006 groups and 80024 characters. The array is uninitialized, so the copies
    // below must fill it completely.
    QByteArray out(at + 1 + base64Size + 1 + tail, Qt::Uninitialized);
    char* o = out.data();
    std::memcpy(o, withPlaceholder.constData(), size_t(at + 1));
    o += at + 1;
    // The ciphertext passes through a small buffer on its way into Base64, in whole groups of three
    // bytes: it is never held whole.
    constexpr qsizetype kBlock = 3 * 16 * 1024;
    // The extra room lets the tag follow a nearly full block without a second buffer.
    std::vector<char> block(size_t(kBlock + crypto::kGcmTagBytes));
    qsizetype filled = 0;
    crypto::GcmEncryptor encryptor(iv, key);
    for (const QByteArrayView piece : plainPieces)
        for (qsizetype done = 0; done < piece.size();) {
            // Takes what is left of the piece or what still fits in the block. Pieces of 40000 and
            // 20000 bytes give steps of 40000, 9152 (the block reaches 49152 and is flushed as
            // 65536 characters) and 10848. An empty piece never enters the loop.
            const qsizetype n = std::min(piece.size() - done, kBlock - filled);
            encryptor.update(piece.data() + done, n, block.data() + filled);
            done += n;
            filled += n;
            if (filled == kBlock) {
                base64EncodeInto(QByteArrayView(block.data(), kBlock), o);
                o += kBlock / 3 * 4;
                filled = 0;
            }
        }
    const QByteArray tag = encryptor.finish();
    // A full block is flushed at once, so filled is below kBlock here and the tag fits. Base64
    // padding can arise only in this last encode; in the middle of the literal it would make the
    // text invalid.
    std::memcpy(block.data() + filled, tag.constData(), size_t(tag.size()));
    filled += tag.size();
    base64EncodeInto(QByteArrayView(block.data(), filled), o);
    o += base64EncodedSize(filled);
    // Starts one byte early to take the closing quote along, hence tail + 1 bytes.
    std::memcpy(o, withPlaceholder.constData() + at + quoted.size() - 1, size_t(tail + 1));
    return out;
}

QByteArray encryptedDocumentWithRandomIV(QByteArrayView plainUtf8, const QString& resourceUrl, const QByteArray& key,
    const std::optional<QString>& inheritKeyFrom)
{
    return encryptedDocument(plainUtf8, resourceUrl, genRandIV(), key, inheritKeyFrom);
}

QByteArray encryptedDocumentWithRandomIV(const std::vector<QByteArrayView>& plainPieces, const QString& resourceUrl,
    const QByteArray& key, const std::optional<QString>& inheritKeyFrom)
{
    return encryptedDocument(plainPieces, resourceUrl, genRandIV(), key, inheritKeyFrom);
}

std::optional<EncFields> encryptedResourceFields(const QString& turtle, const QString& url)
{
    const TripleMap map = turtleToTripleMap(turtle);
    const TripleMap::Subject* subject = map.subject(url);
    // A document that does not parse gives an empty map, so it reads as not encrypted, just like
    // one that does not mention the URL.
    return subject ? fieldsOf(*subject) : std::nullopt;
}

namespace {
// Stands in for the long literal while the rest of the document is read.
constexpr QByteArrayView kCutToken("tessaryCutLiteral");
} // namespace

std::optional<EncFields> encryptedResourceFields(QByteArrayView turtle, const QString& url, StreamedBase64Literal* seen)
{
    static constexpr QByteArrayView kToken = kCutToken;
    // The cut leaves a short document in which the token replaces the long literal, so only that
    // short rest is converted to UTF-16 and parsed.
    const std::optional<turtle_prep::CutLiteral> cut = turtle_prep::cutSingleLongLiteral(turtle, kToken);
    if (cut) {
        std::optional<QByteArray> sealed = seen ? seen->take(turtle, cut->literal) : std::nullopt;
        // Used when no watcher was given or it could not supply the bytes. If the literal is not
        // strict Base64 either, the full reader below decides.
        if (!sealed)
            sealed = base64DecodeStrict(cut->literal);
        if (sealed) {
            std::optional<EncFields> fields = encryptedResourceFields(QString::fromUtf8(cut->rest), url);
            const QString token = QString::fromLatin1(kToken);
            if (!fields)
                return fields;
            // The token has to stand in encData and nowhere else. If another field equals it, the
            // cut literal may belong there, and the document is read again in full.
            if (fields->encData == token && fields->iv != token && fields->encVersion != token
                && fields->inheritKeyFrom != token) {
                // From here the bytes live in sealed alone; decryptEncFieldsUtf8 prefers them and
                // ignores encData.
                fields->encData.clear();
                fields->sealed = std::move(*sealed);
                return fields;
            }
        }
    }
    return encryptedResourceFields(QString::fromUtf8(turtle), url);
}

bool isContentEncrypted(QByteArrayView turtle, const QString& url)
{
    if (!url.toLower().endsWith(QLatin1String(".ttl")))
        return false;
    // The app's own shape: the rest around the one long literal names both fields.
    if (const std::optional<turtle_prep::CutLiteral> cut = turtle_prep::cutSingleLongLiteral(turtle, kCutToken)) {
        // This shortcut can only answer yes. A rest without both fields may still be a large-file
        // manifest, so a no is left to the full check.
        const std::optional<EncFields> fields = encryptedResourceFields(QString::fromUtf8(cut->rest), url);
        if (fields && fields->encData == QString::fromLatin1(kCutToken))
            return true;
    }
    return isContentEncrypted(QString::fromUtf8(turtle), url);
}

std::optional<EncFields> extractEncFields(const QString& turtle, const QString& url)
{
    const TripleMap map = turtleToTripleMap(turtle);
    if (map.isEmpty()) {
        // An empty or blank document also gives an empty map but is nothing unusual, so it is not
        // logged.
        if (!turtle.trimmed().isEmpty())
            qInfo().noquote() << "[_extractEncFields] the document of" << url
                              << "does not parse; treating it as not encrypted";
        return std::nullopt;
    }
    // The resource's own subject wins; one that exists but lacks the fields does not stop the
    // search through the others.
    if (const TripleMap::Subject* own = map.subject(url))
        if (std::optional<EncFields> fields = fieldsOf(*own))
            return fields;
    for (const TripleMap::Subject& other : map.subjects()) {
        if (other.iri == url)
            continue;
        if (std::optional<EncFields> fields = fieldsOf(other)) {
            qInfo().noquote() << QStringLiteral("[_extractEncFields] iv/encData found under fallback subject \"")
                    + other.iri + QStringLiteral("\" instead of \"") + url + QStringLiteral("\"");
            return fields;
        }
    }
    return std::nullopt;
}

QString decryptEncFields(const EncFields& fields, const QByteArray& key)
{
    return QString::fromUtf8(decryptEncFieldsUtf8(fields, key));
}

QByteArray decryptEncFieldsUtf8(EncFields fields, const QByteArray& key)
{
    const QByteArray iv = decodeBase64(fields.iv, "IV");
    QByteArray sealed = fields.sealed ? std::move(*fields.sealed) : decodeBase64(fields.encData, "ciphertext");
    // Only the presence of a version counts, not its text. It has to be read before the reset
    // below clears it.
    const bool gcm = fields.encVersion.has_value();
    fields = EncFields(); // the only reference to the ciphertext left is `sealed`
    return gcm ? crypto::gcmDecrypt(std::move(sealed), iv, key) : crypto::ctrDecrypt(sealed, iv, key);
}

std::optional<QString> encryptedInPlaceDocument(const QString& currentText, const QString& url, const QByteArray& key)
{
    // Uses the lenient lookup, so ciphertext left under another subject, as after a rename, is not
    // encrypted a second time.
    if (extractEncFields(currentText, url))
        return std::nullopt;
    return getEncTTLStrWithRandomIV(currentText, url, key);
}

bool isContentEncrypted(const QString& text, const QString& url)
{
    if (!url.toLower().endsWith(QLatin1String(".ttl")))
        return false;
    const TripleMap map = turtleToTripleMap(text);
    const TripleMap::Subject* subject = map.subject(url);
    if (!subject)
        return false;
    // One value or more is enough here, whereas fieldsOf demands exactly one.
    const auto has = [&](const QString& predicate) { return !subjectValues(*subject, predicate).isEmpty(); };
    return (has(vocab::kIv) && has(vocab::kEncData)) || (has(vocab::kLargeFileIv) && has(vocab::kLargeFileKey));
}

std::optional<EncryptionStatus> encryptionStatusFromProbe(ResourceStatus status, const QString& url)
{
    switch (status) {
    case ResourceStatus::notExist:
        return EncryptionStatus::notExist;
    case ResourceStatus::forbidden:
        return EncryptionStatus::forbidden;
    case ResourceStatus::unknown:
        return EncryptionStatus::unknown;
    case ResourceStatus::exist:
        break;
    }
    // Only an existing resource gets this far. Encrypted content is stored as Turtle, so another
    // extension settles the answer without a download.
    if (!hasTurtleExtension(url))
        return EncryptionStatus::notEncrypted;
    return std::nullopt;
}

EncryptionStatus encryptionStatusFromContent(const QString& text, const QString& url)
{
    return isContentEncrypted(text, url) ? EncryptionStatus::encrypted : EncryptionStatus::notEncrypted;
}

} // namespace tessary::pod
