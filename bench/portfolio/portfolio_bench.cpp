// Decode, replay and encode of a heavy generated portfolio, against Node's JSON.parse/stringify
// of the same text.
#include "app/models/portfolio_json.h"
#include "bench/common/generated_portfolio.h"
#include "bench/common/node_json.h"
#include "bench/common/timing.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

using namespace tessary;

namespace {

using bench::bestMs;
using bench::kRuns;
using bench::peakRssKb;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<Account> portfolio = generatedPortfolio();
    const std::string text = encodePortfolio(portfolio, PortfolioLayout::compact);
    const double mb = double(text.size()) / 1e6;

    QList<Account> decoded;
    // Into an empty list: freeing the previous run's accounts is not part of a decode.
    const double decodeMs = bestMs([&] { decoded.clear(); }, [&] { decoded = decodePortfolio(text); });
    QList<Account> replayed;
    const double replayMs = bestMs([&] { replayed.clear(); }, [&] {
        for (const Account& a : decoded)
            replayed.append(a.rebuilt(a.events()));
    });
    std::string encoded;
    const double encodeMs =
        bestMs([&] { encoded = std::string(); }, [&] { encoded = encodePortfolio(replayed, PortfolioLayout::compact); });
    if (encoded != text) {
        std::fprintf(stderr, "round trip changed the text\n");
        return 1;
    }

    std::printf("portfolio: %d accounts, %d entries, %.1f MB compact JSON\n", kGeneratedAccounts, kGeneratedEntries, mb);
    std::printf("  decode   %8.1f ms  %9.0f entries/s  %7.1f MB/s\n", decodeMs, kGeneratedEntries / decodeMs * 1000, mb / decodeMs * 1000);
    std::printf("  replay   %8.1f ms  %9.0f entries/s\n", replayMs, kGeneratedEntries / replayMs * 1000);
    std::printf("  encode   %8.1f ms  %9.0f entries/s  %7.1f MB/s\n", encodeMs, kGeneratedEntries / encodeMs * 1000, mb / encodeMs * 1000);
    std::printf("  peak RSS %8.1f MB\n", double(peakRssKb()) / 1024);

    const auto node = nodeJsonTimes(text, kRuns);
    if (!node) {
        std::printf("node: not available\n");
        return 0;
    }
    const double parseMs = node->parseMs;
    const double stringifyMs = node->stringifyMs;
    std::printf("node: JSON.parse %.1f ms, JSON.stringify %.1f ms\n", parseMs, stringifyMs);
    const double readRatio = (decodeMs + replayMs) / parseMs;
    const double writeRatio = encodeMs / stringifyMs;
    std::printf("ratio (decode + replay) / JSON.parse = %.2f  target <= 0.50   %s\n", readRatio, readRatio <= 0.5 ? "ok" : "OVER");
    std::printf("ratio encode / JSON.stringify       = %.2f  target <= 0.40   %s\n", writeRatio, writeRatio <= 0.4 ? "ok" : "OVER");
    return 0;
}
