// The pod path against the bare requests it rests on, on the local pod server in one run: a 15 MB
// document and the 100,000-entry portfolio written and read with encryption, the same bytes sent
// and fetched plainly, and the first unlocking of the key hierarchy.
// Needs a pod server and a keyring: run through scripts/bench.sh.
#include "app/models/portfolio_json.h"
#include "app/services/pod_service.h"
#include "bench/common/generated_portfolio.h"
#include "bench/common/node_json.h"
#include "platform/run_sync.h"
#include "pod/solid/api/app_resources.h"
#include "pod/solid/api/pod_http_client.h"
#include "pod/solid/utils/key_manager.h"
#include "pod/solid/utils/pod_paths.h"
#include "pod/tests/pod_test_support.h"

#include <QUuid>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace tessary;
using namespace tessary::pod;
using platform::runSync;

namespace {

constexpr int kRuns = 3;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double bestMs(const std::function<void()>& f, int runs = kRuns)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t = std::chrono::steady_clock::now();
        f();
        best = std::min(best, msSince(t));
    }
    return best;
}

void barePut(const QString& url, const QByteArray& bytes)
{
    PodRequest request{QByteArrayLiteral("PUT"), QUrl(url), {{"Content-Type", "text/turtle"}}, bytes};
    const PodResponse response = runSync(PodHttpClient::instance().send(request));
    if (response.status < 200 || response.status > 299)
        throw std::runtime_error("bare PUT answered " + std::to_string(response.status));
}

QByteArray bareGet(const QString& url)
{
    PodRequest request{QByteArrayLiteral("GET"), QUrl(url), {{"Accept", "text/turtle"}}, {}};
    const PodResponse response = runSync(PodHttpClient::instance().send(request));
    if (response.status != 200)
        throw std::runtime_error("bare GET answered " + std::to_string(response.status));
    return response.body;
}

void compare(const char* what, double podMs, double bareMs)
{
    std::printf("  %-34s %8.1f ms   bare %8.1f ms   ratio %5.2f\n", what, podMs, bareMs, podMs / bareMs);
}

} // namespace

int main()
{
    pod::testing::ensureApp();
    pod::testing::loginOnce(QStringLiteral("alice"));
    pod::testing::useFreshAppDir(QStringLiteral("bench"));
    const QString key = QStringLiteral("bench key ") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    auto t = std::chrono::steady_clock::now();
    runSync(KeyManager::initPodKeys(key));
    const double initPodKeysMs = msSince(t);
    runSync(KeyManager::clear());
    t = std::chrono::steady_clock::now();
    runSync(KeyManager::setSecurityKey(key));
    const double firstSetKeyMs = msSince(t);
    std::printf("key hierarchy: initPodKeys %.1f ms, first setSecurityKey %.1f ms\n", initPodKeysMs, firstSetKeyMs);

    // A 15 MB document: one long literal, as the accounts document is.
    QString document = QStringLiteral("<#doc> <#text> \"\"\"");
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog — 0123456789.\n");
    while (document.size() < 15 * 1000 * 1000)
        document += line;
    document += QStringLiteral("\"\"\" .\n");
    const QByteArray bytes = document.toUtf8();
    const QString plainUrl = getFileUrl(getDataDirPath() + QStringLiteral("/bare-15mb.ttl"));
    std::printf("15 MB document (%.1f MB):\n", double(bytes.size()) / 1e6);
    const double writeMs = bestMs([&] {
        runSync(writePod(QStringLiteral("bench-15mb.ttl"), document, WriteOptions{.overwrite = true}));
    });
    const double putMs = bestMs([&] { barePut(plainUrl, bytes); });
    QString readBack;
    const double readMs = bestMs([&] { readBack = runSync(readPod(QStringLiteral("bench-15mb.ttl"))); });
    const double getMs = bestMs([&] { (void)bareGet(plainUrl); });
    if (readBack != document)
        throw std::runtime_error("the document read back differs");
    compare("writePod vs PUT", writeMs, putMs);
    compare("readPod vs GET", readMs, getMs);

    // The portfolio through the accounts document.
    const QList<Account> accounts = generatedPortfolio();
    const std::string ttl = PodService::buildTtl(accounts);
    const std::string json = encodePortfolio(accounts, PortfolioLayout::compact);
    const QString plainTtlUrl = getFileUrl(getDataDirPath() + QStringLiteral("/bare-accounts.ttl"));
    std::printf("portfolio (%d entries, %.1f MB document):\n", kGeneratedEntries, double(ttl.size()) / 1e6);
    PodService store;
    const double saveMs = bestMs([&] {
        if (const auto error = runSync(store.saveAccounts(accounts)))
            throw std::runtime_error(error->toStdString());
    });
    const double ttlPutMs = bestMs([&] { barePut(plainTtlUrl, QByteArray::fromStdString(ttl)); });
    AccountsLoad loaded;
    const double loadMs = bestMs([&] { loaded = runSync(store.loadAccounts()); });
    const double ttlGetMs = bestMs([&] { (void)bareGet(plainTtlUrl); });
    if (loaded.failure || encodePortfolio(loaded.accounts, PortfolioLayout::compact) != json)
        throw std::runtime_error("the portfolio loaded back differs");
    compare("saveAccounts vs PUT", saveMs, ttlPutMs);
    compare("loadAccounts vs GET", loadMs, ttlGetMs);
    if (const auto node = nodeJsonTimes(json, kRuns)) {
        std::printf("  node: JSON.parse %.1f ms, JSON.stringify %.1f ms\n", node->parseMs, node->stringifyMs);
        std::printf("  loadAccounts / JSON.parse = %.2f, saveAccounts / JSON.stringify = %.2f\n",
                    loadMs / node->parseMs, saveMs / node->stringifyMs);
    }
    runSync(KeyManager::clear());
    return 0;
}
