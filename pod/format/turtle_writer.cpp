/*
 * Turns subjects, predicates and objects into Turtle text with the serd library. Duplicates are
 * refused first; then the prefixes and after them the statements go through one serd writer, whose
 * output gathers in a memory chunk. The finished bytes get one last pass that escapes "#"
 * characters our own reader would take for comments. The environment, writer and chunk belong to a
 * single call, so nothing is shared between calls.
 */
#include "pod/format/turtle_writer.h"

#include <serd/serd.h>

#include <QSet>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace tessary::pod {
namespace {

// The node only points into `utf8` and copies nothing. The byte array must outlive it, which is
// why callers keep each one in a named local and never pass a temporary.
SerdNode node(SerdType type, const QByteArray& utf8)
{
    return serd_node_from_substring(type, reinterpret_cast<const uint8_t*>(utf8.constData()), size_t(utf8.size()));
}

void refuseDuplicates(const QString& subject, const QString& predicate, const QList<TurtleTerm>& objects)
{
    QSet<QString> seen;
    for (const TurtleTerm& term : objects) {
        // The leading letter keeps an IRI and a literal with the same text apart: "Ix" and "Lx"
        // are not duplicates.
        const QString key
            = (term.kind == TurtleTerm::Kind::iri ? QStringLiteral("I") : QStringLiteral("L")) + term.text;
        if (seen.contains(key)) {
            QStringList texts;
            for (const TurtleTerm& t : objects)
                texts.append(t.text);
            throw std::runtime_error((QStringLiteral("Duplicated triples \nsubject: ") + subject
                + QStringLiteral(",\npredicate: ") + predicate + QStringLiteral(",\nobjects: [")
                + texts.join(QStringLiteral(", ")) + QStringLiteral("]."))
                                         .toStdString());
        }
        seen.insert(key);
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Our reader cuts a line at blank, "#", blank (its comment rule). The writer emits no comments, so
// such a "#" can only sit inside a literal, where the escape \u0023 reads back as the same "#".
QByteArray escapeCommentMarks(const QByteArray& turtle)
{
    QByteArray out;
    // `from` is where the part not yet copied begins.
    qsizetype from = 0;
    for (qsizetype at = turtle.indexOf('#'); at >= 0; at = turtle.indexOf('#', at + 1)) {
        if (at == 0 || at + 1 >= turtle.size() || !isBlank(turtle[at - 1]) || !isBlank(turtle[at + 1]))
            continue;
        out.append(turtle.constData() + from, at - from).append("\\u0023");
        from = at + 1;
    }
    // Any replacement moves `from` past 0, so 0 means that nothing was escaped and the input can
    // be returned as it is.
    if (from == 0)
        return turtle;
    out.append(turtle.constData() + from, turtle.size() - from);
    return out;
}

} // namespace

TurtleSubject& TurtleSubject::add(const QString& predicate, TurtleTerm object)
{
    // Naming the list type selects the other overload; the returned reference lets calls be
    // chained.
    return add(predicate, QList<TurtleTerm>{std::move(object)});
}

TurtleSubject& TurtleSubject::add(const QString& predicate, QList<TurtleTerm> objects)
{
    predicates.emplace_back(predicate, std::move(objects));
    return *this;
}

QString tripleMapToTurtle(const std::vector<TurtleSubject>& subjects, const TurtlePrefixes& prefixes)
{
    // Done before serd allocates anything, so a refusal leaves no buffer to release and no
    // half-written text.
    for (const TurtleSubject& subject : subjects)
        for (const auto& [predicate, objects] : subject.predicates)
            refuseDuplicates(subject.iri, predicate, objects);

    // The writer keeps pointers to the environment and the chunk. Both are declared before it, so
    // they are destroyed after it.
    std::unique_ptr<SerdEnv, decltype(&serd_env_free)> env(serd_env_new(nullptr), &serd_env_free);
    SerdChunk chunk{nullptr, 0};
    std::unique_ptr<SerdWriter, decltype(&serd_writer_free)> writer(
        serd_writer_new(SERD_TURTLE, SerdStyle(SERD_STYLE_ABBREVIATED | SERD_STYLE_CURIED), env.get(), nullptr,
            serd_chunk_sink, &chunk),
        &serd_writer_free);
    // Always throws, so callers need no return after it. The chunk's buffer has no owner that
    // frees it, hence the release by hand, and only once the writer that fills it is gone.
    auto fail = [&](const char* what) {
        writer.reset();
        serd_free(serd_chunk_sink_finish(&chunk));
        throw std::runtime_error(std::string("Turtle writer failed: ") + what);
    };
    // Prefixes must be set before the first statement, because the writer shortens an IRI only
    // with those it already knows.
    for (const auto& [name, ns] : prefixes) {
        const QByteArray n = name.toUtf8();
        const QByteArray u = ns.toUtf8();
        const SerdNode nameNode = node(SERD_LITERAL, n);
        const SerdNode uriNode = node(SERD_URI, u);
        if (serd_writer_set_prefix(writer.get(), &nameNode, &uriNode) != SERD_SUCCESS)
            fail("prefix");
    }
    for (const TurtleSubject& subject : subjects) {
        const bool blank = subject.iri.startsWith(QLatin1String("_:"));
        // serd wants a blank node's bare label and writes the "_:" itself: "_:n1" is passed as
        // "n1".
        const QByteArray s = (blank ? subject.iri.mid(2) : subject.iri).toUtf8();
        const SerdNode subjectNode = node(blank ? SERD_BLANK : SERD_URI, s);
        for (const auto& [predicate, objects] : subject.predicates) {
            const QByteArray p = predicate.toUtf8();
            const SerdNode predicateNode = node(SERD_URI, p);
            for (const TurtleTerm& term : objects) {
                const QByteArray o = term.text.toUtf8();
                const SerdNode objectNode = node(term.kind == TurtleTerm::Kind::iri ? SERD_URI : SERD_LITERAL, o);
                if (serd_writer_write_statement(
                        writer.get(), 0, nullptr, &subjectNode, &predicateNode, &objectNode, nullptr, nullptr)
                    != SERD_SUCCESS)
                    fail("statement");
            }
        }
    }
    // Finishing ends the last statement in the chunk, so it has to come before the bytes are
    // taken.
    serd_writer_finish(writer.get());
    writer.reset();
    uint8_t* bytes = serd_chunk_sink_finish(&chunk);
    const QByteArray written(reinterpret_cast<const char*>(bytes)); // up to the sink's closing NUL
    // The buffer was allocated by serd and goes back through its own free function; `written`
    // holds a copy by now.
    serd_free(bytes);
    return QString::fromUtf8(escapeCommentMarks(written));
}

} // namespace tessary::pod
