/*
 * Decodes Base64 in step with a download. see is shown the growing document again and again, looks
 * for an opening quote, and decodes whole groups of four characters as they arrive; take then
 * decodes what is left at the end and gives the bytes away. Positions are kept as offsets, not
 * pointers, so the receiving buffer may move between calls to see.
 */
#include "pod/format/streamed_literal.h"

#include "pod/format/base64_codec.h"

#include <cstring>

namespace tessary::pod {
namespace {

// Shorter runs are the other fields (the IV, the path): dropped when they end.
constexpr qsizetype kLongRun = 1024;

} // namespace

void StreamedBase64Literal::startOver()
{
    _scanned = 0;
    _runStart = -1;
    _runChars = 0;
    _runEnded = false;
    _decoded.resize(0);
}

void StreamedBase64Literal::see(QByteArrayView received, qsizetype expected)
{
    // A document shorter than what was already scanned must be a new one.
    if (received.isEmpty() || received.size() < _scanned) {
        startOver();
        return;
    }
    while (!_runEnded) {
        if (_runStart < 0) {
            const char* from = received.data() + _scanned;
            const auto* quote = static_cast<const char*>(std::memchr(from, '"', size_t(received.size() - _scanned)));
            if (!quote) {
                _scanned = received.size();
                return;
            }
            _runStart = quote + 1 - received.data();
            _runChars = 0;
            _decoded.resize(0);
        }
        const qsizetype at = _runStart + _runChars;
        const QByteArrayView ahead = received.sliced(at);
        // Ten characters ahead give 8 to decode now, for 6 bytes; the other two wait for the next
        // call.
        const qsizetype groups = ahead.size() / 4 * 4;
        if (_decoded.capacity() == 0 && expected > 0)
            _decoded.reserve(expected / 4 * 3 + 3);
        const qsizetype had = _decoded.size();
        _decoded.resize(had + groups / 4 * 3);
        const qsizetype used = base64DecodeGroups(ahead.first(groups), _decoded.data() + had);
        _decoded.resize(had + used / 4 * 3);
        _runChars += used;
        if (used == groups)
            return; // the run goes on past what has arrived
        if (_runChars >= kLongRun) {
            _runEnded = true;
            return;
        }
        // The run was short, so the search goes on from its end. _runStart lies past the quote
        // that opened it, so the search moves forward even when nothing was decoded.
        _scanned = _runStart + _runChars;
        _runStart = -1;
    }
}

std::optional<QByteArray> StreamedBase64Literal::take(QByteArrayView whole, QByteArrayView literal)
{
    // Compares addresses, so literal must be a view into whole itself, not an equal copy.
    if (_runStart < 0 || literal.data() != whole.data() + _runStart || literal.size() < _runChars)
        return std::nullopt;
    // Whole groups of alphabet characters decode alone: the literal is canonical exactly when its
    // remainder is.
    const std::optional<QByteArray> rest = base64DecodeStrict(literal.sliced(_runChars));
    if (!rest)
        return std::nullopt;
    QByteArray sealed = std::move(_decoded);
    startOver();
    sealed.append(*rest);
    return sealed;
}

} // namespace tessary::pod
