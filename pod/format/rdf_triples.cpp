/*
 * Reads Turtle with the serd library into a list of triples with expanded names. The reader calls
 * onBase and onPrefix as directives appear, which update the environment, and onStatement expands
 * its terms through termText against the environment as it stands at that point. ReadState is the
 * handle that carries the environment, the list and the failure mark between callbacks. The result
 * is whole or empty: one syntax error or unknown prefix discards the triples already gathered.
 */
#include "pod/format/rdf_triples.h"

#include <serd/serd.h>

#include <memory>

namespace tessary::pod {
namespace {

struct ReadState {
    // Borrowed: parseTurtleTriples owns the environment and frees it after reading.
    SerdEnv* env = nullptr;
    QList<RdfTriple> triples;
    bool failed = false;
};

QString nodeText(const SerdNode* node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->buf), qsizetype(node->n_bytes));
}

// The node as an absolute IRI (resolved or expanded), a blank-node label, or a literal's text.
QString termText(const ReadState& state, const SerdNode* node, bool& ok)
{
    ok = true;
    switch (node->type) {
    case SERD_URI:
    case SERD_CURIE: {
        SerdNode expanded = serd_env_expand_node(state.env, node);
        // An empty buffer means the expansion failed, as for an undeclared prefix; ok tells this
        // apart from a term whose text is empty.
        if (!expanded.buf) {
            ok = false;
            return {};
        }
        const QString text = nodeText(&expanded);
        // The expanded node owns its buffer, so it is freed once the text is copied.
        serd_node_free(&expanded);
        return text;
    }
    case SERD_BLANK:
        // namesBlankNode in sparql.cpp recognises blank nodes by this "_:" mark.
        return QStringLiteral("_:") + nodeText(node);
    default:
        return nodeText(node);
    }
}

SerdStatus onBase(void* handle, const SerdNode* uri)
{
    return serd_env_set_base_uri(static_cast<ReadState*>(handle)->env, uri);
}

SerdStatus onPrefix(void* handle, const SerdNode* name, const SerdNode* uri)
{
    return serd_env_set_prefix(static_cast<ReadState*>(handle)->env, name, uri);
}

SerdStatus onStatement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
    const SerdNode* predicate, const SerdNode* object, const SerdNode* datatype, const SerdNode* language)
{
    auto* state = static_cast<ReadState*>(handle);
    bool subjectOk = false;
    bool predicateOk = false;
    bool objectOk = false;
    RdfTriple triple;
    triple.subject = termText(*state, subject, subjectOk);
    triple.predicate = termText(*state, predicate, predicateOk);
    triple.object = termText(*state, object, objectOk);
    triple.objectIsLiteral = object->type == SERD_LITERAL;
    bool datatypeOk = true;
    if (datatype && datatype->buf)
        triple.datatype = termText(*state, datatype, datatypeOk);
    if (language && language->buf)
        triple.language = nodeText(language);
    if (!subjectOk || !predicateOk || !objectOk || !datatypeOk) {
        state->failed = true; // an undeclared prefix: the document is not what its writer meant
        return SERD_ERR_BAD_CURIE;
    }
    state->triples.append(triple);
    return SERD_SUCCESS;
}

SerdStatus ignoreError(void*, const SerdError*)
{
    return SERD_SUCCESS;
}

} // namespace

QList<RdfTriple> parseTurtleTriples(const QString& turtle, const QString& baseUrl)
{
    // baseNode points into these bytes without copying them, so they need a variable that outlives
    // it.
    const QByteArray base = baseUrl.toUtf8();
    const SerdNode baseNode = serd_node_from_string(SERD_URI, reinterpret_cast<const uint8_t*>(base.constData()));
    std::unique_ptr<SerdEnv, decltype(&serd_env_free)> env(serd_env_new(&baseNode), &serd_env_free);
    ReadState state;
    state.env = env.get();
    // Declared after the environment and the state, so it is destroyed before them.
    std::unique_ptr<SerdReader, decltype(&serd_reader_free)> reader(
        serd_reader_new(SERD_TURTLE, &state, nullptr, onBase, onPrefix, onStatement, nullptr), &serd_reader_free);
    serd_reader_set_strict(reader.get(), true);
    // Without a sink serd prints errors to stderr; here the status alone reports them.
    serd_reader_set_error_sink(reader.get(), ignoreError, nullptr);
    const QByteArray utf8 = turtle.toUtf8();
    const SerdStatus status = serd_reader_read_string(reader.get(), reinterpret_cast<const uint8_t*>(utf8.constData()));
    if (status != SERD_SUCCESS || state.failed)
        return {};
    return state.triples;
}

} // namespace tessary::pod
