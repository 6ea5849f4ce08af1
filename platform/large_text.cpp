#include "platform/large_text.h"

#include "platform/in_parallel.h"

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

// The pieces, each converted on its own thread, then copied side by side into one result.
template <class Result, class Convert>
std::optional<Result> joined(const std::vector<qsizetype>& cuts, const Convert& convert)
{
    const int parts = int(cuts.size()) - 1;
    std::vector<std::optional<Result>> pieces(static_cast<size_t>(parts));
    inParallel(parts, [&](int i) { pieces[size_t(i)] = convert(cuts[size_t(i)], cuts[size_t(i) + 1]); });
    std::vector<qsizetype> offsets{0};
    for (const std::optional<Result>& piece : pieces) {
        if (!piece)
            return std::nullopt;
        offsets.push_back(offsets.back() + piece->size());
    }
    Result out(offsets.back(), Qt::Uninitialized);
    auto* base = out.data();
    inParallel(parts, [&](int i) {
        const Result& piece = *pieces[size_t(i)];
        std::memcpy(base + offsets[size_t(i)], piece.constData(), size_t(piece.size()) * sizeof(*base));
    });
    return out;
}

} // namespace

QString textFromUtf8(QByteArrayView utf8)
{
    if (utf8.size() < kSplitFrom)
        return QString::fromUtf8(utf8);
    // Cut before a character's first byte: pieces of valid UTF-8 decode alone as in the whole.
    // A piece holding anything the decoder replaces (it writes U+FFFD) sends the text through whole.
    const std::vector<qsizetype> cuts =
        cutPoints(utf8.size(), workerThreads(), 4, [&](qsizetype at) { return isContinuation(utf8[at]); });
    std::optional<QString> text;
    if (!cuts.empty())
        text = joined<QString>(cuts, [&](qsizetype from, qsizetype to) -> std::optional<QString> {
            QString piece = QString::fromUtf8(utf8.sliced(from, to - from));
            if (piece.contains(QChar::ReplacementCharacter))
                return std::nullopt;
            return piece;
        });
    return text ? std::move(*text) : QString::fromUtf8(utf8);
}

QByteArray utf8FromText(QStringView text)
{
    if (text.size() < kSplitFrom / 2)
        return text.toUtf8();
    // Cut between characters, never inside a surrogate pair; a lone surrogate (which the encoder
    // replaces) sends the text through whole.
    const std::vector<qsizetype> cuts = cutPoints(text.size(), workerThreads(), 1, [&](qsizetype at) {
        return text[at].isLowSurrogate() && text[at - 1].isHighSurrogate();
    });
    std::optional<QByteArray> bytes;
    if (!cuts.empty())
        bytes = joined<QByteArray>(cuts, [&](qsizetype from, qsizetype to) -> std::optional<QByteArray> {
            const QStringView piece = text.sliced(from, to - from);
            if (hasLoneSurrogate(piece))
                return std::nullopt;
            return piece.toUtf8();
        });
    return bytes ? std::move(*bytes) : text.toUtf8();
}

} // namespace tessary::platform
