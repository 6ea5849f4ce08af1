#include "crypto/random.h"
#include "pod/format/turtle_reader.h"
#include "pod/keys/encryption.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace tessary::pod;

namespace {

const QString kUrl = QStringLiteral("http://localhost:3000/alice/tessary/data/big.ttl");

// An encrypted resource whose ciphertext literal is about `megabytes` long.
QString encryptedDocument(int megabytes)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QString plaintext(megabytes * 3 * (1 << 20) / 4, QLatin1Char('p'));
    return getEncTTLStr(plaintext, kUrl, genRandIV(), key);
}

// Many short triples, about `megabytes` long: the reader's cost without any long literal.
QString manyTriples(int megabytes)
{
    QString doc = QStringLiteral("@prefix ex: <http://example.org/ns#> .\n");
    for (int i = 0; doc.size() < megabytes * (1 << 20); ++i)
        doc += QStringLiteral("<http://pod.example/r/%1> ex:name \"entry %1\" ; ex:amount 12.50 ; a ex:Entry .\n")
                   .arg(i);
    return doc;
}

} // namespace

// Linear in size: compare the per-megabyte time across arguments (the complexity fit says O(N)).
static void BM_ReadEncryptedDocument(benchmark::State& state)
{
    const QString doc = encryptedDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(turtleToTripleMap(doc));
    state.SetBytesProcessed(state.iterations() * doc.size());
    state.SetComplexityN(doc.size());
}
BENCHMARK(BM_ReadEncryptedDocument)->Arg(5)->Arg(10)->Arg(20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The same 20 MB document without the set-aside step, to show what the step saves.
static void BM_ReadEncryptedDocumentWithoutSetAside(benchmark::State& state)
{
    const QString doc = encryptedDocument(20);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            parseTurtle(turtle_prep::cleanLines(turtle_prep::rewriteLongLiterals(doc.toUtf8())), {}));
    state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(BM_ReadEncryptedDocumentWithoutSetAside)->Unit(benchmark::kMillisecond);

static void BM_ReadManyTriples(benchmark::State& state)
{
    const QString doc = manyTriples(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(turtleToTripleMap(doc));
    state.SetBytesProcessed(state.iterations() * doc.size());
    state.SetComplexityN(doc.size());
}
BENCHMARK(BM_ReadManyTriples)->Arg(2)->Arg(4)->Arg(8)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Building the encrypted document of a 15 MB text (encryption plus the placeholder splice).
static void BM_BuildEncryptedDocument(benchmark::State& state)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QString plaintext(15 << 20, QLatin1Char('p'));
    for (auto _ : state)
        benchmark::DoNotOptimize(getEncTTLStr(plaintext, kUrl, genRandIV(), key));
    state.SetBytesProcessed(state.iterations() * plaintext.size());
}
BENCHMARK(BM_BuildEncryptedDocument)->Unit(benchmark::kMillisecond);

// The same from UTF-8 bytes, as the pod path writes it.
static void BM_BuildEncryptedDocumentBytes(benchmark::State& state)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray plaintext(15 << 20, 'p');
    for (auto _ : state)
        benchmark::DoNotOptimize(encryptedDocument(plaintext, kUrl, genRandIV(), key));
    state.SetBytesProcessed(state.iterations() * plaintext.size());
}
BENCHMARK(BM_BuildEncryptedDocumentBytes)->Unit(benchmark::kMillisecond);

// Reading a 15 MB resource from the bytes of its document: locating the fields (Base64 decoded
// on the way), then decrypting.
static void BM_OpenEncryptedDocumentBytes(benchmark::State& state)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray doc = encryptedDocument(QByteArray(15 << 20, 'p'), kUrl, genRandIV(), key);
    for (auto _ : state) {
        const std::optional<EncFields> fields = encryptedResourceFields(QByteArrayView(doc), kUrl);
        benchmark::DoNotOptimize(decryptEncFieldsUtf8(*fields, key));
    }
    state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(BM_OpenEncryptedDocumentBytes)->Unit(benchmark::kMillisecond);

static void BM_LocateEncryptedFieldsBytes(benchmark::State& state)
{
    const QByteArray key = tessary::crypto::randomBytes(32);
    const QByteArray doc = encryptedDocument(QByteArray(15 << 20, 'p'), kUrl, genRandIV(), key);
    for (auto _ : state)
        benchmark::DoNotOptimize(encryptedResourceFields(QByteArrayView(doc), kUrl));
    state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(BM_LocateEncryptedFieldsBytes)->Unit(benchmark::kMillisecond);
