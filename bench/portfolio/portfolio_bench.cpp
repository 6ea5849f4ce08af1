// Decode, replay and encode of a heavy generated portfolio, against Node's JSON.parse/stringify
// of the same text.
#include "app/models/portfolio_json.h"
#include "bench/common/generated_portfolio.h"
#include "bench/common/node_json.h"
#include "bench/common/timing.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace tessary;

namespace {

using bench::kRuns;
using bench::peakRssKb;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<Account> portfolio = generatedPortfolio();
    const std::string text = encodePortfolio(portfolio, PortfolioLayout::compact);
    const double mb = double(text.size()) / 1e6;

    // Node starts first so that its rounds can be taken in turns with ours.
    const std::unique_ptr<NodeJson> node = NodeJson::start(text);
    QList<Account> decoded;
    QList<Account> replayed;
    std::string encoded;
    double decodeMs = 1e300;
    double replayMs = 1e300;
    double encodeMs = 1e300;
    // A warm-up round, then the fastest of each: a busy machine only ever adds time.
    for (int round = 0; round <= kRuns; ++round) {
        // Into empty lists: freeing the previous round's accounts is not part of the work.
        decoded.clear();
        replayed.clear();
        encoded = std::string();
        const double d = bench::timedMs([&] { decoded = decodePortfolio(text); });
        const double r = bench::timedMs([&] {
            for (const Account& a : decoded)
                replayed.append(a.rebuilt(a.events()));
        });
        const double e = bench::timedMs([&] { encoded = encodePortfolio(replayed, PortfolioLayout::compact); });
        if (node)
            node->round();
        if (round == 0)
            continue;
        decodeMs = std::min(decodeMs, d);
        replayMs = std::min(replayMs, r);
        encodeMs = std::min(encodeMs, e);
    }
    if (encoded != text) {
        std::fprintf(stderr, "round trip changed the text\n");
        return 1;
    }

    std::printf(
        "portfolio: %d accounts, %d entries, %.1f MB compact JSON\n", kGeneratedAccounts, kGeneratedEntries, mb);
    std::printf("  decode   %8.1f ms  %9.0f entries/s  %7.1f MB/s\n", decodeMs, kGeneratedEntries / decodeMs * 1000,
        mb / decodeMs * 1000);
    std::printf("  replay   %8.1f ms  %9.0f entries/s\n", replayMs, kGeneratedEntries / replayMs * 1000);
    std::printf("  encode   %8.1f ms  %9.0f entries/s  %7.1f MB/s\n", encodeMs, kGeneratedEntries / encodeMs * 1000,
        mb / encodeMs * 1000);
    std::printf("  peak RSS %8.1f MB\n", double(peakRssKb()) / 1024);

    if (!node) {
        std::printf("node: not available\n");
        return 0;
    }
    const double parseMs = node->best().parseMs;
    const double stringifyMs = node->best().stringifyMs;
    std::printf("node: JSON.parse %.1f ms, JSON.stringify %.1f ms\n", parseMs, stringifyMs);
    const double readRatio = (decodeMs + replayMs) / parseMs;
    const double writeRatio = encodeMs / stringifyMs;
    std::printf("ratio (decode + replay) / JSON.parse = %.2f  target <= 0.50   %s\n", readRatio,
        readRatio <= 0.5 ? "ok" : "OVER");
    std::printf("ratio encode / JSON.stringify       = %.2f  target <= 0.40   %s\n", writeRatio,
        writeRatio <= 0.4 ? "ok" : "OVER");
    return 0;
}
