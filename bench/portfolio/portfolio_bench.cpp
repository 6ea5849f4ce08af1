// Decode, replay and encode of a heavy generated portfolio, against Node's JSON.parse/stringify
// of the same text.
#include "app/models/portfolio_json.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <random>

using namespace tessary;

namespace {

constexpr int kAccounts = 200;
constexpr int kEntries = 100000;
constexpr int kRuns = 5;

// Deterministic: the same portfolio on every run and every machine.
QList<Account> generate()
{
    std::mt19937_64 rng(20250701);
    std::uniform_real_distribution<double> money(0.01, 5000);
    const QString notes[] = {QStringLiteral("Zinsgutschrift für März"), QStringLiteral("café ☕ top-up"),
                             QStringLiteral("年度分红"), QStringLiteral("rent \"share\"\nsecond line"), QString()};
    QList<Account> accounts;
    const DateTime start = DateTime::fromLocal(QDate(2015, 1, 1), QTime(9, 0));
    for (int a = 0; a < kAccounts; ++a) {
        const AccountType type = kAllAccountTypes[size_t(a) % kAllAccountTypes.size()];
        const bool shares = type == AccountType::shares;
        QList<AccountEvent> events;
        const int count = kEntries / kAccounts;
        events.reserve(count);
        events.append(AccountEvent({.date = start, .type = AccountEventType::created, .amount = shares ? 100 : 10000,
                                    .price = shares ? std::optional<double>(12.5) : std::nullopt, .rate = 4.5}));
        const QList<AccountEventType>& kinds = kindsOffered(type);
        for (int i = 1; i < count; ++i) {
            const AccountEventType kind = kinds[qsizetype(rng() % quint64(kinds.size()))];
            AccountEventFields f{.date = start.addSecs(qint64(i) * 86400 / 3 + qint64(rng() % 3600)), .type = kind};
            const double x = std::round(money(rng) * 100) / 100;
            switch (kind) {
            case AccountEventType::rateChange:
                f.rate = std::round(money(rng)) / 1000;
                break;
            case AccountEventType::priceUpdate:
                f.price = x / 100;
                break;
            case AccountEventType::interest:
                f.amount = x / 100;
                f.bonus = i % 2 ? std::optional<double>(x / 1000) : std::nullopt;
                break;
            case AccountEventType::buy:
            case AccountEventType::sell:
                f.amount = double(rng() % 50 + 1);
                f.price = x / 100;
                break;
            default:
                f.amount = x;
            }
            const QString& note = notes[size_t(i) % std::size(notes)];
            if (!note.isEmpty())
                f.note = note;
            events.append(AccountEvent(f));
        }
        Account account(AccountFields{.name = QStringLiteral("Account %1 — ümlaut").arg(a),
                                      .institution = QStringLiteral("Bank %1").arg(a % 7), .type = type,
                                      .symbol = shares ? std::optional<QString>(QStringLiteral("S%1.AX").arg(a)) : std::nullopt,
                                      .currency = a % 3 ? QStringLiteral("AUD") : QStringLiteral("USD"),
                                      .isClosed = a % 17 == 0});
        accounts.append(account.rebuilt(events));
    }
    return accounts;
}

template <class F>
double bestMs(F&& f)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        const auto t = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
    }
    return best;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<Account> portfolio = generate();
    const std::string text = encodePortfolio(portfolio, PortfolioLayout::compact);
    const double mb = double(text.size()) / 1e6;

    QList<Account> decoded;
    const double decodeMs = bestMs([&] { decoded = decodePortfolio(text); });
    QList<Account> replayed;
    const double replayMs = bestMs([&] {
        replayed.clear();
        for (const Account& a : decoded)
            replayed.append(a.rebuilt(a.events()));
    });
    std::string encoded;
    const double encodeMs = bestMs([&] { encoded = encodePortfolio(replayed, PortfolioLayout::compact); });
    if (encoded != text) {
        std::fprintf(stderr, "round trip changed the text\n");
        return 1;
    }

    std::printf("portfolio: %d accounts, %d entries, %.1f MB compact JSON\n", kAccounts, kEntries, mb);
    std::printf("  decode   %8.1f ms  %9.0f entries/s  %7.1f MB/s\n", decodeMs, kEntries / decodeMs * 1000, mb / decodeMs * 1000);
    std::printf("  replay   %8.1f ms  %9.0f entries/s\n", replayMs, kEntries / replayMs * 1000);
    std::printf("  encode   %8.1f ms  %9.0f entries/s  %7.1f MB/s\n", encodeMs, kEntries / encodeMs * 1000, mb / encodeMs * 1000);
    std::printf("  peak RSS %8.1f MB\n", double(peakRssKb()) / 1024);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("portfolio.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return 1;
    file.close();
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(TESSARY_NODE_BENCH), file.fileName(), QString::number(kRuns)});
    if (!node.waitForFinished(300000) || node.exitCode() != 0) {
        std::printf("node: not available (%s)\n", node.readAllStandardError().constData());
        return 0;
    }
    const QJsonObject times = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    const double parseMs = times.value(QStringLiteral("parseMs")).toDouble();
    const double stringifyMs = times.value(QStringLiteral("stringifyMs")).toDouble();
    std::printf("node: JSON.parse %.1f ms, JSON.stringify %.1f ms\n", parseMs, stringifyMs);
    std::printf("ratio (decode + replay) / JSON.parse = %.2f  (target < 1)\n", (decodeMs + replayMs) / parseMs);
    std::printf("ratio encode / JSON.stringify       = %.2f  (target < 1)\n", encodeMs / stringifyMs);
    return 0;
}
