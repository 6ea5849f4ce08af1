// Start-up of the release program: to the login card's first frame, and to the Accounts screen
// with a 100,000-entry portfolio, a restored session and a cached key on a local pod; the longest
// stall of the UI thread during that start and during the save of that portfolio (a moved share
// price makes the program save it); the peak memory. The program's event-loop watchdog writes the
// marks this reads.
#include "app/services/pod_service.h"
#include "bench/common/generated_portfolio.h"
#include "platform/run_sync.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/tests/pod_test_support.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cstdio>

using namespace tessary;
using platform::runSync;

namespace {

struct Mark {
    qint64 atMs = -1; // since the program was started
    double stallMs = 0;
    qint64 peakKb = 0;
};

// A long stall on its own: when it ended (since the program was started) and how long it was.
struct Stall {
    qint64 endMs = 0;
    double ms = 0;
};

QMap<QString, Mark> readMarks(const QString& path, qint64 startedAt, QList<Stall>* stalls = nullptr)
{
    QMap<QString, Mark> marks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return marks;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.contains(QStringLiteral("stall"))) {
            if (stalls)
                stalls->append({o.value("endEpochMs").toInteger() - startedAt, o.value("stall").toDouble()});
            continue;
        }
        if (o.isEmpty())
            continue;
        Mark m{o.value("epochMs").toInteger() - startedAt, o.value("stallMs").toDouble(), o.value("peakKb").toInteger()};
        marks.insert(o.value("mark").toString(), m); // the last of a name counts
    }
    return marks;
}

void report(const char* what, double value, double target, const char* unit, bool reached)
{
    if (!reached) {
        std::printf("  %-48s   not reached            target < %6.0f %s   FAIL\n", what, target, unit);
        return;
    }
    std::printf("  %-48s %8.0f %s   target < %6.0f %s   %s\n", what, value, unit, target, unit,
                value < target ? "ok" : "OVER");
}

} // namespace

int main()
{
    pod::testing::ensureApp();
    // The pod folder and keychain items the program uses carry its name.
    QCoreApplication::setApplicationName(QStringLiteral("tessary"));
    const auto& server = tessary::testing::podServer();
    pod::testing::loginOnce(QStringLiteral("alice"));

    // The pod set up with a key, the key cached, the big portfolio stored.
    const QString key = QStringLiteral("startup bench ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const pod::StructureTestResult missing =
        runSync(pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles()));
    if (!missing.complete)
        runSync(pod::initPod(key, missing.folders, missing.files));
    runSync(pod::KeyManager::setSecurityKey(key));
    runSync(pod::markPodStructureInitialised());
    const QList<Account> portfolio = generatedPortfolio();
    PodService store;
    if (const auto error = runSync(store.saveAccounts(portfolio))) {
        std::fprintf(stderr, "could not store the portfolio: %s\n", qPrintable(error->detail));
        return 1;
    }
    QString symbol;
    for (const Account& a : portfolio)
        if (a.symbol() && !a.isClosed()) {
            symbol = *a.symbol();
            break;
        }

    // A quote that moved, so the program records it and saves the whole portfolio once.
    QProcess services;
    services.start(QStringLiteral(TESSARY_FAKE_SERVICES), {QStringLiteral("--quote"), symbol + QStringLiteral("=123.45")});
    QMap<QString, QString> urls;
    while (urls.size() < 2 && services.waitForReadyRead(10000))
        while (services.canReadLine()) {
            const QStringList parts = QString::fromUtf8(services.readLine()).trimmed().split(' ');
            if (parts.size() == 2)
                urls.insert(parts[0], parts[1]);
        }

    QTemporaryDir work;
    const QString marksFile = work.filePath(QStringLiteral("marks.jsonl"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSARY_WATCHDOG_FILE"), marksFile);
    env.insert(QStringLiteral("TESSARY_CONFIG_DIR"), work.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TESSARY_POD_SERVER"), server.baseUrl);
    env.insert(QStringLiteral("TESSARY_OIDC_CLIENT_ID"), server.clientId);
    env.insert(QStringLiteral("TESSARY_EXCHANGE_RATES_URL"), urls.value(QStringLiteral("rates")));
    env.insert(QStringLiteral("TESSARY_SHARE_PRICES_URL"), urls.value(QStringLiteral("quotes")));
    if (!env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(work.filePath(QStringLiteral("program.log")));
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
    // TESSARY_BENCH_WRAP names a program to start it under (a profiler: "heaptrack", "perf record -g").
    QStringList command = qEnvironmentVariable("TESSARY_BENCH_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    command.append(QStringLiteral(TESSARY_PROGRAM));
    program.start(command.takeFirst(), command);

    QElapsedTimer waited;
    waited.start();
    QMap<QString, Mark> marks;
    while (waited.elapsed() < 180000 && program.state() != QProcess::NotRunning) {
        marks = readMarks(marksFile, startedAt);
        if (marks.contains(QStringLiteral("saveDone")))
            break;
        QThread::msleep(20);
    }
    QThread::msleep(200);
    QList<Stall> stalls;
    marks = readMarks(marksFile, startedAt, &stalls);
    program.terminate();
    program.waitForFinished(10000);
    services.terminate();
    services.waitForFinished(5000);

    const Mark first = marks.value(QStringLiteral("firstFrame"));
    const Mark shown = marks.value(QStringLiteral("accountsShown"));
    const Mark saveStarted = marks.value(QStringLiteral("saveStarted"));
    const Mark saved = marks.value(QStringLiteral("saveDone"));
    // Every mark carries the longest stall since the one before; the start ends when the accounts show.
    double startStall = 0;
    for (const Mark& m : marks)
        if (shown.atMs >= 0 && m.atMs <= shown.atMs)
            startStall = std::max(startStall, m.stallMs);
    qint64 peakKb = 0;
    for (const Mark& m : marks)
        peakKb = std::max(peakKb, m.peakKb);

    std::printf("start-up of the desktop program (%d accounts, %d entries, local pod)\n", kGeneratedAccounts,
                kGeneratedEntries);
    report("cold start to the login card's first frame", double(first.atMs), 500, "ms", first.atMs >= 0);
    report("start to the Accounts screen, session restored", double(shown.atMs), 1500, "ms", shown.atMs >= 0);
    report("longest UI-thread stall during that start", startStall, 50, "ms", shown.atMs >= 0);
    report("longest UI-thread stall during the portfolio save", saved.stallMs, 50, "ms",
           saveStarted.atMs >= 0 && saved.atMs >= 0);
    report("peak memory", double(peakKb) / 1024.0, 250, "MB", peakKb > 0);
    // Where the peak was reached: the high-water mark as each step ended.
    std::printf("  peak memory by the first frame %.0f MB, the accounts shown %.0f MB, the save done %.0f MB\n",
                double(first.peakKb) / 1024.0, double(shown.peakKb) / 1024.0, double(saved.peakKb) / 1024.0);
    // The long stalls, to find what they belong to.
    std::printf("  stalls over 20 ms (ended at ms since start: length):");
    for (const Stall& s : stalls)
        std::printf(" %lld: %.0f", static_cast<long long>(s.endMs), s.ms);
    std::printf("\n  marks (ms since start):");
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        std::printf(" %s %lld", qPrintable(it.key()), static_cast<long long>(it->atMs));
    std::printf("\n");
    if (shown.atMs < 0 || saved.atMs < 0) {
        // What the program said, to see where it stopped.
        QFile log(work.filePath(QStringLiteral("program.log")));
        if (log.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = log.readAll().split('\n');
            std::fprintf(stderr, "the program's last lines:\n");
            for (qsizetype i = std::max<qsizetype>(0, lines.size() - 25); i < lines.size(); ++i)
                std::fprintf(stderr, "  %s\n", lines[i].constData());
        }
    }
    return 0;
}
