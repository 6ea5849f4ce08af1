/*
 * Writes and reads a backup file: gzip around a JSON header whose "payload" is Base64 of
 * ciphertext, which in turn decrypts to a JSON list of entries. For an export, payloadJson makes
 * the text to encrypt and backupFileBytes wraps the encrypted bytes. For a restore, inspectBackup
 * unpacks and checks the header; after decryption parsePayloadJson and then checkPayloadEntries
 * check the list. Header problems throw InvalidBackupFileException, payload problems a plain
 * runtime_error. The long strings are handled by hand-written readers and writers that keep to
 * QJsonDocument's layout, so that they are not copied through a JSON document.
 */
#include "ui_kit/backup/backup_format.h"

#include "crypto/kdf.h"
#include "ui_kit/backup/backup_codec.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUtf8StringView>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <optional>

namespace tessary::ui {
namespace {

// The two labels make two unrelated keys out of one security key, so the fingerprint, which stands
// readable in the header, does not give away the payload key. Changing a label makes existing
// backups impossible to open.
const QString kAesKeyLabel = QStringLiteral("veltrix-backup/v1/aes-key");
const QString kFingerprintLabel = QStringLiteral("veltrix-backup/v1/fingerprint");

InvalidBackupFileException invalid(const QString& text)
{
    return InvalidBackupFileException(text);
}

// A path that stays inside the data folder and names no access-control or metadata document.
bool isSafeEntryPath(const QString& path)
{
    // In a URL "?" and "#" would end the path and start a query or fragment, so the entry would
    // land under another name.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QLatin1Char('?')) || path.contains(QLatin1Char('#')))
        return false;
    // split keeps empty parts, so "a//b" and "a/" are refused along with "a/../b".
    for (const QString& segment : path.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    // Tested on the end of the whole path, so both "notes/.acl" and "notes/list.ttl.acl" are
    // refused.
    return !path.endsWith(QLatin1String(".acl")) && !path.endsWith(QLatin1String(".meta"));
}

const char* const kDamaged = "the backup file is damaged or was altered";

// Base64 as the export writes it: groups of four, padding only at the end, no white space.
bool isStrictBase64(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return false;
    // Shared by all the pieces: once one finds a bad character, the others stop at their next
    // step.
    std::atomic<bool> valid = true;
    inParallel(text.size(), 8 << 20, 4, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end && valid; ++i) {
            const char c = text[i];
            const bool letter
                = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
            // "=" only as the last one or two characters.
            const bool padding = c == '=' && i >= text.size() - 2 && (i == text.size() - 1 || text.back() == '=');
            if (!letter && !padding)
                valid = false;
        }
    });
    return valid;
}

// JSON's two-character escapes: the character, and the letter after the backslash.
constexpr std::pair<char, char> kShortEscapes[]
    = {{'"', '"'}, {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};

// A JSON string as QJsonDocument writes it: quote, backslash and control characters escaped,
// everything else as its UTF-8 bytes.
// Whether the text is plain ASCII with nothing to escape in JSON: then it is written as it is.
bool plainJsonAscii(QByteArrayView text)
{
    std::atomic<bool> plain = true;
    inParallel(text.size(), 8 << 20, 1, [&](qsizetype begin, qsizetype end) {
        // A local flag keeps the loop off the shared atomic. The other pieces run on to their own
        // first hit or their end.
        bool mine = true;
        for (qsizetype i = begin; i < end && mine; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            mine = c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
        }
        if (!mine)
            plain = false;
    });
    return plain;
}

// Copies stretches that need no escape in one go: `run` marks where the current stretch starts,
// and it is written out when an escape or the end is reached. The input should be valid UTF-8,
// since bytes from 0x80 up pass through unchanged.
void appendJsonString(QByteArray& out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    qsizetype run = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.data() + run, i - run);
        run = i + 1;
        out.append('\\');
        const auto* escape = std::find_if(std::begin(kShortEscapes), std::end(kShortEscapes),
            [c](const auto& pair) { return pair.first == char(c); });
        if (escape != std::end(kShortEscapes)) {
            out.append(escape->second);
        } else {
            out.append("u00", 3);
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xf]);
        }
    }
    out.append(utf8.data() + run, utf8.size() - run);
    out.append('"');
}

// Bytes that are not UTF-8 are written as their replacement characters, as a QString would hold them.
QByteArray validUtf8(const QByteArray& bytes)
{
    // Valid input is returned as it is, without a trip through UTF-16. Otherwise the result can be
    // longer than the input.
    return QUtf8StringView(bytes).isValidUtf8() ? bytes : QString::fromUtf8(bytes).toUtf8();
}

// Reads the payload in one pass over its bytes. Anything but a list of entries with the format's
// own members (other members, other value types, a member twice, lone surrogates) answers
// nothing: the payload carries no MAC, so its exact shape is the only sign it was not altered.
class PayloadReader {
public:
    // Only a view is kept, so the bytes must outlive the reader. It reads forwards once: make a
    // new one for each text.
    explicit PayloadReader(QByteArrayView json) : _json(json) { }

    std::optional<QList<BackupEntry>> read()
    {
        QList<BackupEntry> entries;
        // "files" must be the first member, and the closing checks below allow no other after it.
        if (!take('{') || !key("files") || !take('['))
            return std::nullopt;
        // An empty list is valid here and left to checkPayloadEntries to refuse. After a comma
        // another entry must follow, so a trailing comma fails.
        if (!peek(']')) {
            do {
                std::optional<BackupEntry> entry = readEntry();
                if (!entry)
                    return std::nullopt;
                entries.append(std::move(*entry));
            } while (take(','));
        }
        if (!take(']') || !take('}'))
            return std::nullopt;
        skipSpace();
        // Nothing but white space may follow the closing brace.
        if (_at != _json.size())
            return std::nullopt;
        return entries;
    }

private:
    std::optional<BackupEntry> readEntry()
    {
        BackupEntry entry;
        // Indexed by `which` below: path, content, encrypted, large.
        bool seen[4] = {};
        if (!take('{'))
            return std::nullopt;
        do {
            std::optional<QByteArray> name = string();
            if (!name || !take(':'))
                return std::nullopt;
            // An unknown name leaves `ok` false, so the test below returns before it would look at
            // seen[-1]. That test must keep its order.
            int which = -1;
            bool ok = false;
            if (*name == "path") {
                which = 0;
                std::optional<QByteArray> value = string();
                ok = bool(value);
                if (ok)
                    entry.path = QString::fromUtf8(*value);
            } else if (*name == "content") {
                which = 1;
                std::optional<QByteArray> value = string();
                ok = bool(value);
                if (ok)
                    entry.content = std::move(*value);
            } else if (*name == "encrypted" || *name == "large") {
                which = *name == "encrypted" ? 2 : 3;
                const std::optional<bool> value = boolean();
                ok = bool(value);
                if (ok)
                    (which == 2 ? entry.encrypted : entry.large) = *value;
            }
            if (!ok || seen[which])
                return std::nullopt;
            seen[which] = true;
        } while (take(','));
        // Path and content are required. The two flags may be missing and then keep the defaults
        // of BackupEntry.
        if (!take('}') || !seen[0] || !seen[1])
            return std::nullopt;
        return entry;
    }

    void skipSpace()
    {
        while (
            _at < _json.size() && (_json[_at] == ' ' || _json[_at] == '\n' || _json[_at] == '\r' || _json[_at] == '\t'))
            ++_at;
    }
    bool peek(char c)
    {
        skipSpace();
        return _at < _json.size() && _json[_at] == c;
    }
    // Moves on only when the character matches. A failed take therefore leaves the position for
    // the next attempt, which is how the loops try "," and then the closing bracket.
    bool take(char c)
    {
        if (!peek(c))
            return false;
        ++_at;
        return true;
    }
    bool key(const char* name)
    {
        const std::optional<QByteArray> found = string();
        return found && *found == name && take(':');
    }
    std::optional<bool> boolean()
    {
        skipSpace();
        const QByteArrayView rest = _json.sliced(_at);
        // Letters after the word, as in "truex", are not looked at here; the take that follows
        // finds neither "," nor "}" and refuses them.
        if (rest.startsWith("true")) {
            _at += 4;
            return true;
        }
        if (rest.startsWith("false")) {
            _at += 5;
            return false;
        }
        return std::nullopt;
    }
    // Tries the string without escapes first, and starts again from its beginning with the slower
    // loop when the first pass stops at anything but the closing quote. The result is unescaped
    // and valid UTF-8.
    std::optional<QByteArray> string()
    {
        if (!take('"'))
            return std::nullopt;
        const qsizetype start = _at;
        // Most strings (Base64, plain Turtle) have no escape: one copy.
        while (_at < _json.size() && _json[_at] != '"' && _json[_at] != '\\'
            && static_cast<unsigned char>(_json[_at]) >= 0x20)
            ++_at;
        if (_at < _json.size() && _json[_at] == '"') {
            const QByteArray plain = _json.sliced(start, _at - start).toByteArray();
            ++_at;
            if (!QUtf8StringView(plain).isValidUtf8())
                return std::nullopt;
            return plain;
        }
        // The first pass copied nothing, so going back to the start loses nothing.
        _at = start;
        QByteArray out;
        // The string's length is not known yet. The limit of 1 MiB keeps a short string near the
        // start of a huge payload from reserving room for all the rest.
        out.reserve(_json.size() - start < (1 << 20) ? _json.size() - start : 1 << 20);
        while (_at < _json.size()) {
            // The run up to the next quote, backslash or control character in one piece.
            qsizetype run = _at;
            while (run < _json.size() && _json[run] != '"' && _json[run] != '\\'
                && static_cast<unsigned char>(_json[run]) >= 0x20)
                ++run;
            out.append(_json.data() + _at, run - _at);
            _at = run;
            if (_at >= _json.size())
                break;
            const char c = _json[_at++];
            if (c == '"')
                return QUtf8StringView(out).isValidUtf8() ? std::optional<QByteArray>(out) : std::nullopt;
            // JSON allows control characters in a string only as escapes.
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            if (c != '\\') {
                out.append(c);
                continue;
            }
            if (_at >= _json.size())
                return std::nullopt;
            const char e = _json[_at++];
            // The table is searched by the letter here, the other way round from appendJsonString.
            const auto* escape = std::find_if(
                std::begin(kShortEscapes), std::end(kShortEscapes), [e](const auto& pair) { return pair.second == e; });
            if (escape != std::end(kShortEscapes)) {
                out.append(escape->first);
                continue;
            }
            switch (e) {
            case '/':
                out.append('/');
                break;
            case 'u': {
                std::optional<char32_t> unit = hex4();
                // A low surrogate may only follow a high one, so one that comes first is refused.
                if (!unit || (*unit >= 0xdc00 && *unit <= 0xdfff))
                    return std::nullopt;
                char32_t code = *unit;
                if (code >= 0xd800 && code <= 0xdbff) {
                    if (_at + 2 > _json.size() || _json[_at] != '\\' || _json[_at + 1] != 'u')
                        return std::nullopt;
                    _at += 2;
                    const std::optional<char32_t> low = hex4();
                    if (!low || *low < 0xdc00 || *low > 0xdfff)
                        return std::nullopt;
                    code = 0x10000 + ((code - 0xd800) << 10) + (*low - 0xdc00);
                }
                out.append(QString::fromUcs4(&code, 1).toUtf8());
                break;
            }
            default:
                return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }
    std::optional<char32_t> hex4()
    {
        if (_at + 4 > _json.size())
            return std::nullopt;
        bool ok = false;
        const uint value = _json.sliced(_at, 4).toByteArray().toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        _at += 4;
        return char32_t(value);
    }

    QByteArrayView _json;
    qsizetype _at = 0;
};

// Where the header's "payload" string lies, when it is plain Base64 characters: the header without
// it is small enough for the general reader. Nothing when the header is laid out otherwise.
struct PayloadSpan {
    qsizetype begin = 0; // after the opening quote
    qsizetype end = 0; // at the closing quote
};

// Walks the members of the outer object only, so a "payload" inside a nested object is skipped
// with its parent. It finds its way but does not validate: whoever uses the span still has to
// parse the rest. Any layout it does not follow answers nothing, and inspectBackup then reads the
// whole header as JSON.
std::optional<PayloadSpan> findPayload(QByteArrayView json)
{
    qsizetype at = 0;
    const auto space = [&] {
        while (at < json.size() && (json[at] == ' ' || json[at] == '\n' || json[at] == '\r' || json[at] == '\t'))
            ++at;
    };
    // Past a string starting at `at`; false when it does not end.
    const auto skipString = [&] {
        for (++at; at < json.size(); ++at) {
            // Steps over the character after a backslash, so an escaped quote does not end the
            // string.
            if (json[at] == '\\')
                ++at;
            else if (json[at] == '"') {
                ++at;
                return true;
            }
        }
        return false;
    };
    // Any other value: strings skipped whole, brackets counted, a number or literal up to what
    // follows it (the general reader checks it afterwards).
    const auto skipValue = [&] {
        if (json[at] == '"')
            return skipString();
        if (json[at] == '{' || json[at] == '[') {
            int depth = 0;
            while (at < json.size()) {
                const char c = json[at];
                if (c == '"') {
                    if (!skipString())
                        return false;
                    // skipString has already moved past the string, so the step at the end of the
                    // loop must not run as well.
                    continue;
                }
                // Both kinds of bracket share one counter, so "[}" would pass here; the JSON
                // reader refuses it later.
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0) {
                    ++at;
                    return true;
                }
                ++at;
            }
            return false;
        }
        // Values are skipped this way only directly inside the outer object, so "]" need not end
        // one.
        while (at < json.size() && json[at] != ',' && json[at] != '}' && json[at] != ' ' && json[at] != '\n'
            && json[at] != '\r' && json[at] != '\t')
            ++at;
        return true;
    };
    space();
    if (at >= json.size() || json[at] != '{')
        return std::nullopt;
    ++at;
    std::optional<PayloadSpan> found;
    for (;;) {
        space();
        if (at >= json.size() || json[at] != '"')
            return std::nullopt;
        const qsizetype keyStart = at;
        if (!skipString())
            return std::nullopt;
        // The quotes are part of the comparison. A name spelled with escapes does not match, which
        // leads to the slower reading, not to a wrong result.
        const QByteArrayView key = json.sliced(keyStart, at - keyStart);
        space();
        if (at >= json.size() || json[at] != ':')
            return std::nullopt;
        ++at;
        space();
        if (at >= json.size())
            return std::nullopt;
        if (key == "\"payload\"") {
            // A second payload, or one that is not a string, is left to the general reader.
            if (found || json[at] != '"')
                return std::nullopt;
            const qsizetype begin = at + 1;
            qsizetype end = begin;
            while (end < json.size() && json[end] != '"') {
                const auto c = static_cast<unsigned char>(json[end]);
                // Without backslashes the bytes between the quotes are the value itself and can be
                // cut out unchanged.
                if (c == '\\' || c < 0x20 || c >= 0x80)
                    return std::nullopt;
                ++end;
            }
            if (end >= json.size())
                return std::nullopt;
            found = PayloadSpan{begin, end};
            at = end + 1;
        } else {
            if (!skipValue())
                return std::nullopt;
        }
        space();
        if (at >= json.size())
            return std::nullopt;
        if (json[at] == ',') {
            ++at;
            continue;
        }
        // Still empty when the object had no payload. Bytes after the brace are not checked here;
        // they stay in the part that inspectBackup parses.
        if (json[at] == '}')
            return found;
        return std::nullopt;
    }
}

// Turns both a syntax error and a document that is not an object, such as a list, into the
// exception for an invalid file, with the reason in brackets.
QJsonObject headerObjectOf(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw invalid(QStringLiteral("The selected file is not a valid veltrix backup (")
            + (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                            : QStringLiteral("the header is not an object"))
            + QStringLiteral(")."));
    return document.object();
}

QByteArray gunzipped(const QByteArray& fileBytes)
{
    try {
        // gunzipBytes throws a general error. It is changed here so that a file that is not gzip
        // is reported as an invalid backup.
        return gunzipBytes(fileBytes);
    } catch (const std::exception& error) {
        throw invalid(QStringLiteral("The selected file is not a valid veltrix backup (")
            + QString::fromUtf8(error.what()) + QStringLiteral(")."));
    }
}

QJsonObject headerObject(const QByteArray& fileBytes)
{
    return headerObjectOf(gunzipped(fileBytes));
}

} // namespace

// what() starts with the type's name, while the text is also kept without it.
InvalidBackupFileException::InvalidBackupFileException(const QString& text)
        : std::runtime_error(("InvalidBackupFileException: " + text).toStdString()), _text(text)
{
}

// Both ids are kept as members as well, so a caller need not take them out of the message.
BackupAppMismatchException::BackupAppMismatchException(const QString& backupId, const QString& currentId)
        : std::runtime_error(("BackupAppMismatchException: backup was created by \"" + backupId
            + "\" but this application is \"" + currentId + "\"")
                                 .toStdString()),
          backupAppId(backupId), currentAppId(currentId)
{
}

// Derives 32 bytes, the key length of AES-256. The label goes in front of the security key. The
// salt must be the one stored in the header, or the key will differ.
QByteArray backupPayloadKey(const QString& securityKey, const QByteArray& salt)
{
    return crypto::pbkdf2HmacSha256((kAesKeyLabel + securityKey).toUtf8(), salt, kBackupKdfIterations, 32);
}

// As slow as deriving the payload key, with the same salt and iterations. Only the label differs,
// so the result can be stored in the header.
QByteArray backupFingerprint(const QString& securityKey, const QByteArray& salt)
{
    return crypto::pbkdf2HmacSha256((kFingerprintLabel + securityKey).toUtf8(), salt, kBackupKdfIterations, 32);
}

QByteArray gzipBytes(const QByteArray& bytes)
{
    return gzipParallel(bytes);
}

// Unpacks one gzip member into a buffer that grows as needed. Data that ends early or is damaged
// throws; there is no partial result.
QByteArray gunzipBytes(const QByteArray& bytes)
{
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib accept gzip framing only, with its
    // checksum verified.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        throw std::runtime_error("gzip: cannot start decoding");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    // The trailer's size (modulo 4 GiB) is only a hint for the first allocation.
    qsizetype expected = 1 << 16;
    // Eighteen bytes are the gzip header and trailer alone, so a shorter file has no size to read.
    if (bytes.size() >= 18) {
        const auto* end = reinterpret_cast<const unsigned char*>(bytes.constData() + bytes.size());
        // Stored low byte first: the bytes 00 00 10 00 mean 0x100000, which is 1 MiB.
        const quint32 isize
            = quint32(end[-4]) | quint32(end[-3]) << 8 | quint32(end[-2]) << 16 | quint32(end[-1]) << 24;
        // Bounded by 64 KiB below and eight times the file above, so a damaged trailer cannot
        // demand gigabytes: a 20 KiB file claiming 3 GiB starts with 160 KiB. More is added in the
        // loop if needed.
        expected = std::clamp<qsizetype>(qsizetype(isize), expected, std::max<qsizetype>(expected, bytes.size() * 8));
    }
    QByteArray out(expected, Qt::Uninitialized);
    qsizetype produced = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // The buffer starts with at least 64 KiB, so doubling always makes room.
        if (produced == out.size())
            out.resize(out.size() * 2);
        // zlib counts in 32 bits, so a larger buffer is offered in parts of at most 1 GiB.
        const auto room = uInt(std::min<qsizetype>(out.size() - produced, 1 << 30));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = room;
        result = inflate(&stream, Z_NO_FLUSH);
        produced += qsizetype(room - stream.avail_out);
        if (result != Z_OK && result != Z_STREAM_END) {
            // The message is copied before inflateEnd releases the stream. There is always output
            // room here, so Z_BUF_ERROR means that the input ran out.
            const QString message = stream.msg ? QString::fromLatin1(stream.msg)
                                               : (result == Z_BUF_ERROR ? QStringLiteral("unexpected end of data")
                                                                        : QStringLiteral("error %1").arg(result));
            inflateEnd(&stream);
            throw std::runtime_error(("gzip: " + message).toStdString());
        }
    }
    inflateEnd(&stream);
    out.resize(produced);
    return out;
}

// Writes the list that PayloadReader accepts: "files" as the only member, and no member names
// beyond the four it knows.
QByteArray payloadJson(const QList<BackupEntry>& entries)
{
    // An estimate that saves repeated growing: a UTF-16 unit takes up to 3 bytes in UTF-8, and 64
    // covers the member names. Content with many escapes can exceed it, and the array then grows.
    qsizetype size = 16;
    for (const BackupEntry& entry : entries)
        size += entry.content.size() + entry.path.size() * 3 + 64;
    QByteArray out;
    out.reserve(size);
    // Members in the order QJsonObject keeps them (sorted by name).
    out.append("{\"files\":[");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const BackupEntry& entry = entries[i];
        if (i > 0)
            out.append(',');
        out.append("{\"content\":");
        // Base64 content takes this way and is appended in one copy. Everything else goes through
        // the byte-by-byte escaping.
        if (plainJsonAscii(entry.content))
            out.append('"').append(entry.content).append('"');
        else
            appendJsonString(out, validUtf8(entry.content));
        out.append(entry.encrypted ? ",\"encrypted\":true" : ",\"encrypted\":false");
        // Written only when true; a missing member leaves the reader's entry at its default.
        if (entry.large)
            out.append(",\"large\":true");
        out.append(",\"path\":");
        appendJsonString(out, entry.path.toUtf8());
        out.append('}');
    }
    out.append("]}");
    return out;
}

// Checks the shape and the paths. Counts, duplicates and the Base64 of large entries are left to
// checkPayloadEntries, which needs the header's file count.
QList<BackupEntry> parsePayloadJson(const QByteArray& json)
{
    std::optional<QList<BackupEntry>> read = PayloadReader(json).read();
    if (!read)
        throw std::runtime_error(kDamaged);
    // One bad path refuses the whole list, so no caller gets a part of it.
    for (const BackupEntry& entry : *read)
        if (!isSafeEntryPath(entry.path))
            throw std::runtime_error(("an entry's path leaves the data folder: \"" + entry.path + "\"").toStdString());
    return std::move(*read);
}

void checkPayloadEntries(const QList<BackupEntry>& entries, int fileCount)
{
    // Always throws, so each check below ends the function when it fails.
    const auto damaged
        = [](const QString& detail) { throw std::runtime_error(std::string(kDamaged) + ": " + detail.toStdString()); };
    // The one well-formed payload anyone can make without the key: the known first block turned
    // into {"files":[]} through the IV. Restoring it would empty the data folder.
    if (entries.isEmpty())
        damaged(QStringLiteral("it holds no files"));
    if (entries.size() != fileCount)
        damaged(QStringLiteral("it holds %1 entries, its header says %2").arg(entries.size()).arg(fileCount));
    QSet<QString> paths;
    for (const BackupEntry& entry : entries) {
        // Of two entries with one path, the later would replace the earlier on restoring.
        if (paths.contains(entry.path))
            damaged(QStringLiteral("\"%1\" is in it twice").arg(entry.path));
        paths.insert(entry.path);
        // Only large entries carry their bytes as Base64; the content of the others is text and
        // has no such form to check.
        if (entry.large && !isStrictBase64(entry.content))
            damaged(QStringLiteral("the bytes of \"%1\" are not Base64").arg(entry.path));
    }
}

QByteArray backupFileBytes(const BackupHeaderInput& input)
{
    // Written as QJsonDocument writes the header object (members sorted by name, compact), without
    // copying the payload through a JSON document.
    const QByteArray payload = toBase64Parallel(input.encryptedPayload);
    QByteArray json;
    json.reserve(payload.size() + 1024);
    // Beyond one byte there is already a member after the opening brace, so a comma is needed:
    // first {"appId": and then ,"appUrl": follow.
    const auto member
        = [&json](const char* name) { json.append(json.size() > 1 ? ",\"" : "\"").append(name).append("\":"); };
    json.append('{');
    member("appId");
    appendJsonString(json, input.appId.toUtf8());
    member("appUrl");
    appendJsonString(json, input.appUrl.toUtf8());
    member("cipher");
    json.append("{\"algorithm\":\"AES-256-CBC\",\"iv\":");
    appendJsonString(json, input.iv.toBase64());
    json.append('}');
    member("createdAt");
    appendJsonString(json, input.createdAt.toUtf8());
    member("fileCount");
    json.append(QByteArray::number(input.fileCount));
    member("formatVersion");
    json.append(QByteArray::number(kBackupFormatVersion));
    member("kdf");
    json.append("{\"algorithm\":\"PBKDF2-HMAC-SHA256\",\"iterations\":")
        .append(QByteArray::number(kBackupKdfIterations))
        .append(",\"salt\":");
    appendJsonString(json, input.salt.toBase64());
    json.append('}');
    member("keyFingerprint");
    appendJsonString(json, input.fingerprint.toBase64());
    member("magic");
    // A constant, unlike the other strings here; inspectBackup compares it before anything else in
    // the header.
    appendJsonString(json, kBackupMagic);
    member("payload");
    // Base64 has no character that JSON escapes, so it is written as it is. That is also the form
    // findPayload can cut out.
    json.append('"').append(payload).append('"');
    json.append('}');
    return gzipBytes(json);
}

// Unpacks the file and checks that it is a backup of the supported version. Nothing is decrypted,
// so it works without the security key.
SolidBackupHeader inspectBackup(const QByteArray& fileBytes)
{
    const QByteArray json = gunzipped(fileBytes);
    // The payload is nearly all of the header: cut out and taken as it is, the rest read as JSON.
    QJsonObject header;
    QByteArray payload;
    if (const std::optional<PayloadSpan> span = findPayload(json)) {
        // The first part ends with the opening quote and the second starts with the closing one,
        // so the rest is still valid JSON, with "payload":"" in it.
        QByteArray rest = json.first(span->begin);
        rest.append(json.sliced(span->end));
        header = headerObjectOf(rest);
        payload = json.sliced(span->begin, span->end - span->begin);
    } else {
        // The payload was not found in its plain form, so the JSON reader takes the whole header
        // and undoes any escapes.
        header = headerObjectOf(json);
        payload = header.value(QStringLiteral("payload")).toString().toLatin1();
    }
    // Checked before the version, so a foreign JSON file is called no backup, not one of an
    // unsupported version.
    if (header.value(QStringLiteral("magic")).toString() != QLatin1String(kBackupMagic))
        throw invalid(QStringLiteral("The selected file is not a veltrix backup."));
    const QJsonValue version = header.value(QStringLiteral("formatVersion"));
    // A missing version or one that is not a number becomes -1, which is then the number in the
    // message.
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
    // The members are not checked one by one: a missing string comes out empty and a missing count
    // as 0.
    result.appId = header.value(QStringLiteral("appId")).toString();
    result.fileCount = header.value(QStringLiteral("fileCount")).toInt(0);
    result.salt = kdf.toObject().value(QStringLiteral("salt")).toString();
    result.iv = cipher.toObject().value(QStringLiteral("iv")).toString();
    result.keyFingerprint = header.value(QStringLiteral("keyFingerprint")).toString();
    // Still Base64 text; decoding is left to the caller.
    result.payload = std::move(payload);
    result.appUrl = header.value(QStringLiteral("appUrl")).toString();
    result.createdAt = header.value(QStringLiteral("createdAt")).toString();
    result.formatVersion = formatVersion;
    return result;
}

QByteArray headerSummaryJson(const QByteArray& fileBytes)
{
    // Called only for its checks: it throws for a file that is no supported backup, and its result
    // is dropped.
    inspectBackup(fileBytes);
    QJsonObject header = headerObject(fileBytes);
    // Removed because it is nearly the whole file; what stays is short enough to read.
    header.remove(QStringLiteral("payload"));
    return QJsonDocument(header).toJson(QJsonDocument::Indented);
}

QString backupFileName(const QString& appId)
{
    // Local time to the minute, so two backups of one app within the same minute get the same
    // name.
    return appId + QStringLiteral("_backup_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm"))
        + QStringLiteral(".solidbak");
}

QString filesWord(int count)
{
    // Zero takes the plural too.
    return count == 1 ? QStringLiteral("file") : QStringLiteral("files");
}

} // namespace tessary::ui
