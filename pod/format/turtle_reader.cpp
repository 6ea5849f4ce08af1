/*
 * Reads a Turtle document into a TripleMap, tidying the text first so that the strict serd grammar
 * accepts it. turtleToTripleMap runs the steps in a fixed order: long literals become one-line
 * strings, big Base64 runs are swapped for short markers, then comments and directive keywords are
 * cleaned line by line. parseTurtle feeds the outcome to serd, whose callbacks share one
 * ReadState; onStatement expands names and puts marked literals back. The order matters:
 * cleanLines works on lines, so a rewritten literal must no longer span several when it runs.
 */
#include "pod/format/turtle_reader.h"

#include "pod/format/vocabularies.h"

#include <serd/serd.h>

#include <QHash>

#include <cstring>
#include <memory>

namespace tessary::pod {
namespace {

// Counted in characters between the quotes. turtleToTripleMap tests the document's size against
// the same bound, as a shorter one cannot hold such a run.
constexpr qsizetype kSetAsideMinimum = 1024;
// U+E000 and U+E001 in UTF-8.
const QByteArray kAsideOpen("\xEE\x80\x80");
const QByteArray kAsideClose("\xEE\x80\x81");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// "=" is accepted at any position: the run is put back unchanged and not decoded here, so this
// need not prove it valid.
bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == '=';
}

// True when the character at `at` is preceded by an odd run of backslashes (so it is escaped).
bool isEscaped(const QByteArray& text, qsizetype at)
{
    // Two backslashes before a quote are an escaped backslash, so the quote is live; with one or
    // three it is escaped.
    qsizetype slashes = 0;
    while (at - 1 - slashes >= 0 && text[at - 1 - slashes] == '\\')
        ++slashes;
    return slashes % 2 == 1;
}

qsizetype nextUnescapedQuote(const QByteArray& text, qsizetype from)
{
    for (qsizetype at = text.indexOf('"', from); at >= 0; at = text.indexOf('"', at + 1))
        if (!isEscaped(text, at))
            return at;
    return -1;
}

struct ReadState {
    TripleMap map;
    QHash<QByteArray, QByteArray> prefixes;
    std::optional<QByteArray> base;
    const QList<QByteArray>* aside = nullptr;
    // Subjects come in runs and predicates repeat, so their texts are converted once; a new prefix
    // or base changes what names mean and drops these.
    bool haveLastSubject = false;
    // Part of the comparison because an IRI and a prefixed name can have the same bytes, such as
    // "a:b", and mean different things.
    SerdType lastSubjectType = SERD_NOTHING;
    QByteArray lastSubjectNode;
    QString lastSubject;
    QHash<QByteArray, QString> predicates;

    void forgetConversions()
    {
        haveLastSubject = false;
        predicates.clear();
    }
};

QByteArray nodeBytes(const SerdNode* node)
{
    return QByteArray(reinterpret_cast<const char*>(node->buf), qsizetype(node->n_bytes));
}

// Puts set-aside literals back wherever a marker stands in a value.
QByteArray restoreAside(const QByteArray& value, const QList<QByteArray>& aside)
{
    // A marker is U+E000, a decimal index and U+E001, so a 0 between them yields aside[0].
    qsizetype open = value.indexOf(kAsideOpen);
    if (open < 0 || aside.isEmpty())
        return value;
    QByteArray out;
    qsizetype from = 0;
    while (open >= 0) {
        const qsizetype close = value.indexOf(kAsideClose, open + kAsideOpen.size());
        if (close < 0)
            break;
        bool ok = false;
        const qsizetype index = value.mid(open + kAsideOpen.size(), close - open - kAsideOpen.size()).toLongLong(&ok);
        // A marker with an index out of range is left in the text: from stays put, so the next
        // copy includes it.
        if (ok && index >= 0 && index < aside.size()) {
            out.append(value.constData() + from, open - from);
            out.append(aside[index]);
            from = close + kAsideClose.size();
        }
        open = value.indexOf(kAsideOpen, close + kAsideClose.size());
    }
    out.append(value.constData() + from, value.size() - from);
    return out;
}

QString expandName(const ReadState& state, const QByteArray& name)
{
    const qsizetype colon = name.indexOf(':');
    const QByteArray prefix = name.left(colon);
    const QByteArray local = name.mid(colon + 1);
    const auto it = state.prefixes.constFind(prefix);
    // Names are joined, not resolved: with "ex" bound to "urn:x#", "ex:a" gives "urn:x#a". An
    // empty prefix that was not declared falls back to the base if there is one, and any other
    // unknown prefix leaves the name as written, where parseTurtleTriples would reject the
    // document.
    if (it != state.prefixes.constEnd())
        return QString::fromUtf8(*it + local);
    if (prefix.isEmpty() && state.base)
        return QString::fromUtf8(*state.base + local);
    return QString::fromUtf8(name);
}

QString termText(const ReadState& state, const SerdNode* node)
{
    switch (node->type) {
    case SERD_CURIE:
        return expandName(state, nodeBytes(node));
    case SERD_BLANK:
        return QStringLiteral("_:") + QString::fromUtf8(nodeBytes(node));
    case SERD_LITERAL:
        return QString::fromUtf8(restoreAside(nodeBytes(node), *state.aside));
    // IRIs in angle brackets come out as written; relative ones are not resolved against the base.
    default:
        return QString::fromUtf8(nodeBytes(node));
    }
}

SerdStatus onBase(void* handle, const SerdNode* uri)
{
    auto* state = static_cast<ReadState*>(handle);
    state->base = nodeBytes(uri);
    state->forgetConversions();
    return SERD_SUCCESS;
}

SerdStatus onPrefix(void* handle, const SerdNode* name, const SerdNode* uri)
{
    auto* state = static_cast<ReadState*>(handle);
    state->prefixes.insert(nodeBytes(name), nodeBytes(uri));
    state->forgetConversions();
    return SERD_SUCCESS;
}

SerdStatus onStatement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
    const SerdNode* predicate, const SerdNode* object, const SerdNode*, const SerdNode*)
{
    // The graph, datatype and language are ignored, so the map holds a literal's text alone and
    // does not tell it from an IRI with the same text.
    auto* state = static_cast<ReadState*>(handle);
    QByteArray subjectNode = nodeBytes(subject);
    if (!state->haveLastSubject || subject->type != state->lastSubjectType || subjectNode != state->lastSubjectNode) {
        state->lastSubject = termText(*state, subject);
        state->lastSubjectNode = std::move(subjectNode);
        state->lastSubjectType = subject->type;
        state->haveLastSubject = true;
    }
    const QByteArray predicateNode = char(predicate->type) + nodeBytes(predicate);
    auto p = state->predicates.constFind(predicateNode);
    if (p == state->predicates.constEnd())
        p = state->predicates.insert(predicateNode, termText(*state, predicate));
    state->map.add(state->lastSubject, *p, termText(*state, object));
    return SERD_SUCCESS;
}

SerdStatus ignoreError(void*, const SerdError*)
{
    return SERD_SUCCESS;
}

// "@PREFIX" and "@Base" are read like "@prefix" and "@base"; the grammar knows only the lower-case forms.
void lowerDirectiveKeyword(QByteArray& text, qsizetype at)
{
    if (at >= text.size() || text[at] != '@')
        return;
    for (const char* keyword : {"prefix", "base"}) {
        const qsizetype length = qsizetype(qstrlen(keyword));
        if (text.size() - at - 1 >= length && qstrnicmp(text.constData() + at + 1, keyword, length) == 0) {
            // The keyword is replaced letter for letter, so the length and later positions do not
            // change.
            for (qsizetype i = 0; i < length; ++i)
                text[at + 1 + i] = keyword[i];
            return;
        }
    }
}

} // namespace

namespace turtle_prep {

QByteArray rewriteLongLiterals(const QByteArray& text)
{
    const QByteArray delimiter = text.contains("'''") ? QByteArray("'''") : QByteArray("\"\"\"");
    qsizetype open = text.indexOf(delimiter);
    if (open < 0)
        return text;
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    qsizetype from = 0;
    while (open >= 0) {
        const qsizetype contentStart = open + delimiter.size();
        const qsizetype close = text.indexOf(delimiter, contentStart);
        if (close < 0)
            break; // unterminated: left for the grammar to refuse
        out.append(text.constData() + from, open - from);
        out.append('"');
        // A raw line feed becomes a backslash and "n", and a bare quote gains a backslash. A quote
        // already escaped is left alone, since a second backslash would turn the pair into an
        // escaped backslash and end the string early.
        for (qsizetype i = contentStart; i < close; ++i) {
            const char c = text[i];
            if (c == '\n')
                out.append("\\n");
            else if (c == '"' && !isEscaped(text, i))
                out.append("\\\"");
            else
                out.append(c);
        }
        out.append('"');
        from = close + delimiter.size();
        open = text.indexOf(delimiter, from);
    }
    out.append(text.constData() + from, text.size() - from);
    return out;
}

QByteArray setAsideBase64(const QByteArray& text, QList<QByteArray>& aside)
{
    QByteArray out;
    qsizetype from = 0;
    // The text must not hold U+E000 or U+E001 already, or restoreAside could take them for
    // markers; turtleToTripleMap checks this.
    qsizetype open = nextUnescapedQuote(text, 0);
    while (open >= 0) {
        const qsizetype close = nextUnescapedQuote(text, open + 1);
        if (close < 0)
            break;
        const qsizetype length = close - open - 1;
        bool base64 = length >= kSetAsideMinimum;
        for (qsizetype i = open + 1; base64 && i < close; ++i)
            base64 = isBase64Char(text[i]);
        if (base64) {
            if (out.isEmpty())
                out.reserve(text.size());
            out.append(text.constData() + from, open + 1 - from);
            // The number is the list's size before the append that follows, so it equals the
            // literal's index.
            out.append(kAsideOpen).append(QByteArray::number(aside.size())).append(kAsideClose);
            aside.append(text.mid(open + 1, length));
            from = close;
        }
        open = nextUnescapedQuote(text, close + 1);
    }
    if (aside.isEmpty())
        return text;
    out.append(text.constData() + from, text.size() - from);
    return out;
}

QByteArray cleanLines(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        qsizetype first = start;
        while (first < end && isBlank(text[first]))
            ++first;
        if (first < end && text[first] == '#') {
            // The whole line is a comment.
        } else {
            qsizetype keep = end;
            // A trailing comment needs a blank on both sides of "#", which spares the fragment in
            // an IRI such as "urn:x#a". Starting one past first keeps text[i - 1] inside the line.
            for (qsizetype i = first + 1; i + 1 < end; ++i) {
                if (text[i] == '#' && isBlank(text[i - 1]) && isBlank(text[i + 1])) {
                    // For "a b .  # note" the "#" is at 7, keep starts at 6 and moves back to 5,
                    // leaving "a b .".
                    keep = i - 1;
                    while (keep > start && isBlank(text[keep - 1]))
                        --keep;
                    break;
                }
            }
            const qsizetype lineStart = out.size();
            out.append(text.constData() + start, keep - start);
            // The line's indentation was copied too, so the keyword stands as far into the copy as
            // first is past start.
            lowerDirectiveKeyword(out, lineStart + (first - start));
        }
        if (last)
            break;
        out.append('\n');
        start = end + 1;
    }
    return out;
}

// Takes the one quoted run of at least kSetAsideMinimum characters out of the document and puts
// token between its quotes, giving the shortened copy and a view of the run. The view points into
// utf8, which must outlive it. Nothing is returned when there is no such run or more than one, and
// whether the run is Base64 is not checked.
std::optional<CutLiteral> cutSingleLongLiteral(QByteArrayView utf8, QByteArrayView token)
{
    const char* const begin = utf8.data();
    const char* const end = begin + utf8.size();
    const auto escaped = [begin](const char* at) {
        qsizetype slashes = 0;
        while (at - 1 - slashes >= begin && at[-1 - slashes] == '\\')
            ++slashes;
        return slashes % 2 == 1;
    };
    const auto nextQuote = [&](const char* from) -> const char* {
        while (from < end) {
            const auto* at = static_cast<const char*>(std::memchr(from, '"', size_t(end - from)));
            if (!at)
                return nullptr;
            if (!escaped(at))
                return at;
            from = at + 1;
        }
        return nullptr;
    };
    // Quotes pair up in turn, as setAsideBase64 pairs them.
    const char* longOpen = nullptr;
    const char* longClose = nullptr;
    for (const char* open = nextQuote(begin); open;) {
        const char* close = nextQuote(open + 1);
        if (!close)
            break;
        if (close - open - 1 >= kSetAsideMinimum) {
            if (longOpen)
                return std::nullopt;
            longOpen = open;
            longClose = close;
        }
        open = nextQuote(close + 1);
    }
    if (!longOpen)
        return std::nullopt;
    // The head ends with the opening quote and the tail begins with the closing one, so token
    // lands inside quotes.
    const QByteArrayView head(begin, longOpen + 1 - begin);
    const QByteArrayView tail(longClose, end - longClose);
    // Triple quotes would upset the pairing, a token already present could not be told from the
    // new one, and the marker characters would look like set-aside literals.
    for (const QByteArrayView part : {head, tail})
        if (part.contains(QByteArrayView("\"\"\"")) || part.contains(QByteArrayView("'''")) || part.contains(token)
            || part.contains(QByteArrayView(kAsideOpen)) || part.contains(QByteArrayView(kAsideClose)))
            return std::nullopt;
    CutLiteral cut;
    cut.rest.reserve(head.size() + token.size() + tail.size());
    cut.rest.append(head).append(token).append(tail);
    cut.literal = QByteArrayView(longOpen + 1, longClose - longOpen - 1);
    return cut;
}

} // namespace turtle_prep

TripleMap parseTurtle(const QByteArray& utf8, const QList<QByteArray>& aside)
{
    ReadState state;
    state.aside = &aside;
    std::unique_ptr<SerdReader, decltype(&serd_reader_free)> reader(
        serd_reader_new(SERD_TURTLE, &state, nullptr, onBase, onPrefix, onStatement, nullptr), &serd_reader_free);
    serd_reader_set_strict(reader.get(), true);
    serd_reader_set_error_sink(reader.get(), ignoreError, nullptr);
    const SerdStatus status = serd_reader_read_string(reader.get(), reinterpret_cast<const uint8_t*>(utf8.constData()));
    // SERD_FAILURE is serd's non-fatal status, so what was read is kept; on any other error the
    // statements gathered so far are dropped.
    if (status != SERD_SUCCESS && status != SERD_FAILURE)
        return {};
    return std::move(state.map);
}

TripleMap turtleToTripleMap(const QString& turtle)
{
    QByteArray text = turtle_prep::rewriteLongLiterals(turtle.toUtf8());
    QList<QByteArray> aside;
    // A document that already uses the marker characters skips this step and is parsed with its
    // literals in place.
    if (turtle.size() >= kSetAsideMinimum && !turtle.contains(QChar(0xE000)) && !turtle.contains(QChar(0xE001)))
        text = turtle_prep::setAsideBase64(text, aside);
    return parseTurtle(turtle_prep::cleanLines(text), aside);
}

} // namespace tessary::pod
