/*
 * Times gcmEncrypt and gcmDecrypt with Google Benchmark on random data of several sizes, under a
 * 32-byte key and a 16-byte IV. Key, IV and input are made once before the timed loop, so only the
 * cipher call is measured.
 */
#include "crypto/aes.h"
#include "crypto/random.h"

#include <benchmark/benchmark.h>

using namespace tessary::crypto;

// One core: the benchmark runs on the calling thread only.
static void BM_AesGcmEncrypt(benchmark::State& state)
{
    const QByteArray key = randomBytes(32);
    const QByteArray iv = randomBytes(16);
    const QByteArray data = randomBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(gcmEncrypt(data, iv, key));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AesGcmEncrypt)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

static void BM_AesGcmDecrypt(benchmark::State& state)
{
    const QByteArray key = randomBytes(32);
    const QByteArray iv = randomBytes(16);
    const QByteArray sealed = gcmEncrypt(randomBytes(int(state.range(0))), iv, key);
    for (auto _ : state)
        benchmark::DoNotOptimize(gcmDecrypt(sealed, iv, key));
    // Counts the plaintext size, so the rate compares with encryption.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AesGcmDecrypt)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
