#include "platform/large_text.h"

#include "platform/in_parallel.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace tessary::platform {
namespace {

// Below this, one thread is quicker than starting more.
constexpr qsizetype kSplitFrom = 2 * 1024 * 1024;

bool isContinuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

bool asciiWord(const uchar* at, uint64_t& word)
{
    std::memcpy(&word, at, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

// The UTF-16 length of well-formed UTF-8 (the Unicode standard's table of well-formed byte
// sequences: no overlong forms, no surrogates, nothing past U+10FFFF); -1 for anything else.
qsizetype utf16Length(const uchar* s, qsizetype n)
{
    qsizetype units = 0;
    qsizetype i = 0;
    uint64_t word = 0;
    while (i < n) {
        if (i + 8 <= n && asciiWord(s + i, word)) {
            i += 8;
            units += 8;
            continue;
        }
        const uchar c = s[i];
        if (c < 0x80) {
            i += 1;
            units += 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (i + 1 >= n || (s[i + 1] & 0xC0) != 0x80)
                return -1;
            i += 2;
            units += 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            const uchar low = c == 0xE0 ? 0xA0 : 0x80;
            const uchar high = c == 0xED ? 0x9F : 0xBF;
            if (i + 2 >= n || s[i + 1] < low || s[i + 1] > high || (s[i + 2] & 0xC0) != 0x80)
                return -1;
            i += 3;
            units += 1;
        } else if (c >= 0xF0 && c <= 0xF4) {
            const uchar low = c == 0xF0 ? 0x90 : 0x80;
            const uchar high = c == 0xF4 ? 0x8F : 0xBF;
            if (i + 3 >= n || s[i + 1] < low || s[i + 1] > high || (s[i + 2] & 0xC0) != 0x80
                || (s[i + 3] & 0xC0) != 0x80)
                return -1;
            i += 4;
            units += 2;
        } else {
            return -1;
        }
    }
    return units;
}

// Decodes UTF-8 that utf16Length accepted.
void decodeWellFormed(const uchar* s, qsizetype n, char16_t* out)
{
    qsizetype i = 0;
    uint64_t word = 0;
    while (i < n) {
        if (i + 8 <= n && asciiWord(s + i, word)) {
            for (int k = 0; k < 8; ++k)
                out[k] = s[i + k];
            out += 8;
            i += 8;
            continue;
        }
        const uint32_t c = s[i];
        if (c < 0x80) {
            *out++ = char16_t(c);
            i += 1;
        } else if (c < 0xE0) {
            *out++ = char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
        } else if (c < 0xF0) {
            *out++ = char16_t(((c & 0x0F) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F));
            i += 3;
        } else {
            const uint32_t point
                = ((c & 0x07) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3F);
            *out++ = char16_t(0xD800 + ((point - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((point - 0x10000) & 0x3FF));
            i += 4;
        }
    }
}

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if ((u & 0xF800) != 0xD800)
            continue;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        else
            return true;
    }
    return false;
}

// Cut points near equal shares, moved forward past `inside` positions (never more than `reach`);
// empty when no cut could be placed.
template <class Inside>
std::vector<qsizetype> cutPoints(qsizetype size, int parts, qsizetype reach, const Inside& inside)
{
    std::vector<qsizetype> cuts{0};
    for (int i = 1; i < parts; ++i) {
        qsizetype at = size * i / parts;
        const qsizetype limit = at + reach;
        while (at < size && at < limit && inside(at))
            ++at;
        if (at >= size || inside(at))
            return {};
        if (at > cuts.back())
            cuts.push_back(at);
    }
    cuts.push_back(size);
    return cuts;
}

// The pieces, each encoded on its own thread, then copied side by side into one result; nothing
// when a piece could not be.
template <class Encode> std::optional<QByteArray> joined(const std::vector<qsizetype>& cuts, const Encode& encode)
{
    const int parts = int(cuts.size()) - 1;
    std::vector<std::optional<QByteArray>> pieces(static_cast<size_t>(parts));
    inParallel(parts, [&](int i) { pieces[size_t(i)] = encode(cuts[size_t(i)], cuts[size_t(i) + 1]); });
    std::vector<qsizetype> offsets{0};
    for (const std::optional<QByteArray>& piece : pieces) {
        if (!piece)
            return std::nullopt;
        offsets.push_back(offsets.back() + piece->size());
    }
    QByteArray out(offsets.back(), Qt::Uninitialized);
    char* base = out.data();
    inParallel(parts, [&](int i) {
        const QByteArray& piece = *pieces[size_t(i)];
        std::memcpy(base + offsets[size_t(i)], piece.constData(), size_t(piece.size()));
    });
    return out;
}

} // namespace

QString textFromUtf8(QByteArrayView utf8)
{
    // Qt drops a leading byte order mark.
    if (utf8.size() < kSplitFrom || utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    // Cut before a character's first byte; each piece is checked and measured, then decoded into
    // its own place in the result. Text that is not well-formed goes through Qt whole, which
    // repairs it its own way.
    const std::vector<qsizetype> cuts
        = cutPoints(utf8.size(), workerThreads(), 4, [&](qsizetype at) { return isContinuation(utf8[at]); });
    if (cuts.empty())
        return QString::fromUtf8(utf8);
    const int parts = int(cuts.size()) - 1;
    const auto* bytes = reinterpret_cast<const uchar*>(utf8.data());
    std::vector<qsizetype> lengths(static_cast<size_t>(parts));
    inParallel(parts, [&](int i) {
        lengths[size_t(i)] = utf16Length(bytes + cuts[size_t(i)], cuts[size_t(i) + 1] - cuts[size_t(i)]);
    });
    std::vector<qsizetype> offsets{0};
    for (const qsizetype length : lengths) {
        if (length < 0)
            return QString::fromUtf8(utf8);
        offsets.push_back(offsets.back() + length);
    }
    QString text(offsets.back(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    inParallel(parts, [&](int i) {
        decodeWellFormed(bytes + cuts[size_t(i)], cuts[size_t(i) + 1] - cuts[size_t(i)], out + offsets[size_t(i)]);
    });
    return text;
}

QByteArray utf8FromText(QStringView text)
{
    if (text.size() < kSplitFrom / 2)
        return text.toUtf8();
    // Cut between characters, never inside a surrogate pair; a lone surrogate (which the encoder
    // replaces) sends the text through whole.
    const std::vector<qsizetype> cuts = cutPoints(text.size(), workerThreads(), 1,
        [&](qsizetype at) { return text[at].isLowSurrogate() && text[at - 1].isHighSurrogate(); });
    std::optional<QByteArray> bytes;
    if (!cuts.empty())
        bytes = joined(cuts, [&](qsizetype from, qsizetype to) -> std::optional<QByteArray> {
            const QStringView piece = text.sliced(from, to - from);
            if (hasLoneSurrogate(piece))
                return std::nullopt;
            return piece.toUtf8();
        });
    return bytes ? std::move(*bytes) : text.toUtf8();
}

} // namespace tessary::platform
