// Start-up of the release program, as a user sees it: on a real X display (a private Xvfb) and
// offscreen, in interleaved rounds with a minimal Qt Quick window started the same way. Each
// round starts both fresh: the program's first frame, the Accounts screen with a 100,000-entry
// portfolio (restored session, cached key, local pod), the longest stall of the UI thread during
// that start and during the save of that portfolio (a share price moved in every round makes the
// program save it), the peak memory. The program's event-loop watchdog writes the marks this reads.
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

#include <algorithm>
#include <stdexcept>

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
        Mark m{
            o.value("epochMs").toInteger() - startedAt, o.value("stallMs").toDouble(), o.value("peakKb").toInteger()};
        const QString name = o.value("mark").toString();
        if (!marks.contains(name)) // the first of a name counts
            marks.insert(name, m);
    }
    return marks;
}

} // namespace

namespace {

// One start of a program, from the marks it wrote.
struct Run {
    bool ok = false;
    double firstFrameMs = -1;
    double shownMs = -1; // the program only
    double earlyStallMs = 0; // the longest stall until the first frame
    double startStallMs = 0; // until the accounts showed
    double saveStallMs = -1; // during the portfolio save; the program only
    double peakMb = 0;
    QList<Stall> stalls;
};

struct Display {
    QString name;
    QProcessEnvironment env;
};

void printLastLines(const QString& path)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = log.readAll().split('\n');
    std::fprintf(stderr, "the program's last lines:\n");
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 25); i < lines.size(); ++i)
        std::fprintf(stderr, "  %s\n", lines[i].constData());
}

// Starts `program` fresh and waits for the mark `until` (then a little longer, for the stalls just
// after it); the marks are read once it was stopped.
QMap<QString, Mark> startAndWait(
    const QString& program, QProcessEnvironment env, const QString& until, QList<Stall>* stalls)
{
    QTemporaryDir work;
    const QString marksFile = work.filePath(QStringLiteral("marks.jsonl"));
    env.insert(QStringLiteral("TESSARY_WATCHDOG_FILE"), marksFile);
    env.insert(QStringLiteral("TESSARY_CONFIG_DIR"), work.filePath(QStringLiteral("config")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(work.filePath(QStringLiteral("program.log")));
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
    // TESSARY_BENCH_WRAP names a program to start it under (a profiler: "heaptrack", "perf record -g").
    QStringList command = qEnvironmentVariable("TESSARY_BENCH_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    command.append(program);
    process.start(command.takeFirst(), command);

    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000 && process.state() != QProcess::NotRunning
        && !readMarks(marksFile, startedAt).contains(until))
        QThread::msleep(10);
    QThread::msleep(200);
    const QMap<QString, Mark> marks = readMarks(marksFile, startedAt, stalls);
    process.terminate();
    process.waitForFinished(10000);
    if (!marks.contains(until))
        printLastLines(work.filePath(QStringLiteral("program.log")));
    return marks;
}

// Every start meets the pod as the first did: the portfolio as generated, its share prices not
// yet refreshed today (else the program would neither fetch them nor save).
void restorePortfolio(const QList<Account>& portfolio)
{
    PodService store;
    if (const auto error = runSync(store.saveAccounts(portfolio)))
        throw std::runtime_error("could not store the portfolio: " + error->detail.toStdString());
}

Run runProgram(const QProcessEnvironment& env, const QList<Account>& portfolio)
{
    restorePortfolio(portfolio);
    Run run;
    const QMap<QString, Mark> marks
        = startAndWait(QStringLiteral(TESSARY_PROGRAM), env, QStringLiteral("saveDone"), &run.stalls);
    const Mark first = marks.value(QStringLiteral("firstFrame"));
    const Mark shown = marks.value(QStringLiteral("accountsShown"));
    const Mark saved = marks.value(QStringLiteral("saveDone"));
    run.ok = first.atMs >= 0 && shown.atMs >= 0 && saved.atMs >= 0 && marks.contains(QStringLiteral("saveStarted"));
    run.firstFrameMs = double(first.atMs);
    run.shownMs = double(shown.atMs);
    const Mark saveStarted = marks.value(QStringLiteral("saveStarted"));
    // Every mark carries the longest stall since the one before, and each long stall has a line of
    // its own; the start ends when the accounts show.
    run.earlyStallMs = first.stallMs;
    run.saveStallMs = saved.stallMs;
    for (const Mark& m : marks) {
        if (m.atMs <= shown.atMs)
            run.startStallMs = std::max(run.startStallMs, m.stallMs);
        run.peakMb = std::max(run.peakMb, double(m.peakKb) / 1024.0);
    }
    for (const Stall& stall : run.stalls) {
        if (stall.endMs <= first.atMs)
            run.earlyStallMs = std::max(run.earlyStallMs, stall.ms);
        if (stall.endMs <= shown.atMs)
            run.startStallMs = std::max(run.startStallMs, stall.ms);
        if (stall.endMs > saveStarted.atMs && stall.endMs <= saved.atMs)
            run.saveStallMs = std::max(run.saveStallMs, stall.ms);
    }
    return run;
}

Run runMinimal(const QProcessEnvironment& env)
{
    Run run;
    const Mark first = startAndWait(QStringLiteral(TESSARY_MINIMAL_WINDOW), env, QStringLiteral("firstFrame"), nullptr)
                           .value(QStringLiteral("firstFrame"));
    run.ok = first.atMs >= 0;
    run.firstFrameMs = double(first.atMs);
    run.earlyStallMs = run.startStallMs = first.stallMs;
    run.peakMb = double(first.peakKb) / 1024.0;
    return run;
}

// A private X server on a free display; its display name, or empty when none could be started.
QString startXvfb(QProcess& xvfb)
{
    xvfb.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    while (!number.endsWith('\n') && xvfb.waitForReadyRead(10000))
        number += xvfb.readAllStandardOutput();
    number = number.trimmed();
    return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread(QList<double> values)
{
    if (values.isEmpty())
        return {-1, -1, -1};
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return {values.front(), n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.back()};
}

template <class F> Spread spreadOf(const QList<Run>& runs, F&& value)
{
    QList<double> values;
    for (const Run& r : runs)
        if (r.ok)
            values.append(value(r));
    return spread(values);
}

void figure(const char* what, Spread ours, const char* unit)
{
    std::printf("  %-44s %6.0f / %6.0f / %6.0f %s\n", what, ours.min, ours.median, ours.max, unit);
}

void figure(const char* what, Spread ours, Spread minimal, const char* unit)
{
    std::printf("  %-44s %6.0f / %6.0f / %6.0f %s   minimal window %6.0f / %6.0f / %6.0f %s\n", what, ours.min,
        ours.median, ours.max, unit, minimal.min, minimal.median, minimal.max, unit);
}

void target(const QString& what, double value, const char* form, double limit, bool met)
{
    std::printf("  %-62s %8.2f   target %s %6.2f   %s\n", qPrintable(what), value, form, limit, met ? "ok" : "OVER");
}

} // namespace

int main()
{
    pod::testing::ensureApp();
    // The pod folder and keychain items the program uses carry its name.
    QCoreApplication::setApplicationName(QStringLiteral("tessary"));
    const auto& server = tessary::testing::podServer();
    pod::testing::loginOnce(QStringLiteral("alice"));

    // The pod set up with a key, the key cached; the big portfolio is stored before every start.
    // One key for every run on the same pod server: the app folder is the program's own, set up once.
    const QString key = QStringLiteral("startup bench key");
    const pod::StructureTestResult missing
        = runSync(pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles()));
    if (!missing.complete)
        runSync(pod::initPod(key, missing.folders, missing.files));
    runSync(pod::KeyManager::setSecurityKey(key));
    runSync(pod::markPodStructureInitialised());
    const QList<Account> portfolio = generatedPortfolio();
    QString symbol;
    for (const Account& a : portfolio)
        if (a.symbol() && !a.isClosed()) {
            symbol = *a.symbol();
            break;
        }

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("TESSARY_POD_SERVER"), server.baseUrl);
    base.insert(QStringLiteral("TESSARY_OIDC_CLIENT_ID"), server.clientId);
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QList<Display> displays;
    QProcess xvfb;
    if (const QString display = startXvfb(xvfb); !display.isEmpty()) {
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        displays.append({QStringLiteral("X display (Xvfb)"), env});
    } else {
        std::printf("no Xvfb: the X display's figures are left out\n");
    }
    QProcessEnvironment offscreen = base;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    displays.append({QStringLiteral("offscreen"), offscreen});

    // TESSARY_BENCH_ROUNDS sets the number of rounds (5 unless told).
    const int asked = qEnvironmentVariableIntValue("TESSARY_BENCH_ROUNDS");
    const int rounds = asked > 0 ? asked : 5;
    QList<QList<Run>> programRuns(displays.size()), minimalRuns(displays.size());
    QList<QList<double>> frameRatios(displays.size());
    std::printf("start-up of the desktop program (%d accounts, %d entries, local pod), %d rounds; each line: the "
                "program's first frame, accounts shown, stalls over 20 ms (ended at: length), in ms since start\n",
        kGeneratedAccounts, kGeneratedEntries, rounds);
    int starts = 0;
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype d = 0; d < displays.size(); ++d) {
            // A price of its own for every start, so that each records it and saves the portfolio.
            QProcess services;
            services.start(QStringLiteral(TESSARY_FAKE_SERVICES),
                {QStringLiteral("--quote"), symbol + QStringLiteral("=%1").arg(120.25 + starts++)});
            QMap<QString, QString> urls;
            while (urls.size() < 2 && services.waitForReadyRead(10000))
                while (services.canReadLine()) {
                    const QStringList parts = QString::fromUtf8(services.readLine()).trimmed().split(' ');
                    if (parts.size() == 2)
                        urls.insert(parts[0], parts[1]);
                }
            QProcessEnvironment env = displays[d].env;
            env.insert(QStringLiteral("TESSARY_EXCHANGE_RATES_URL"), urls.value(QStringLiteral("rates")));
            env.insert(QStringLiteral("TESSARY_SHARE_PRICES_URL"), urls.value(QStringLiteral("quotes")));
            // Which of the two starts first alternates, so neither always meets a warmer machine.
            Run ours, minimal;
            if (round % 2 == 0) {
                minimal = runMinimal(env);
                ours = runProgram(env, portfolio);
            } else {
                ours = runProgram(env, portfolio);
                minimal = runMinimal(env);
            }
            programRuns[d].append(ours);
            minimalRuns[d].append(minimal);
            if (ours.ok && minimal.ok)
                frameRatios[d].append(ours.firstFrameMs / minimal.firstFrameMs);
            std::printf("  round %d, %-16s %s first frame %4.0f (minimal %4.0f), accounts %5.0f, stalls:", round + 1,
                qPrintable(displays[d].name), ours.ok ? "" : "FAILED", ours.firstFrameMs, minimal.firstFrameMs,
                ours.shownMs);
            for (const Stall& s : ours.stalls)
                std::printf(" %lld: %.0f", static_cast<long long>(s.endMs), s.ms);
            std::printf("\n");
            std::fflush(stdout);
            services.terminate();
            services.waitForFinished(5000);
        }
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);

    bool complete = true;
    for (qsizetype d = 0; d < displays.size(); ++d) {
        const QList<Run>& ours = programRuns[d];
        const QList<Run>& minimal = minimalRuns[d];
        const qsizetype good = std::count_if(ours.cbegin(), ours.cend(), [](const Run& r) { return r.ok; });
        complete = complete && good == ours.size();
        std::printf("%s, %lld of %lld starts complete (min / median / max):\n", qPrintable(displays[d].name),
            static_cast<long long>(good), static_cast<long long>(ours.size()));
        figure("first frame", spreadOf(ours, [](const Run& r) { return r.firstFrameMs; }),
            spreadOf(minimal, [](const Run& r) { return r.firstFrameMs; }), "ms");
        figure("accounts visible, session restored", spreadOf(ours, [](const Run& r) { return r.shownMs; }), "ms");
        figure("longest stall until the first frame", spreadOf(ours, [](const Run& r) { return r.earlyStallMs; }),
            spreadOf(minimal, [](const Run& r) { return r.earlyStallMs; }), "ms");
        figure(
            "longest stall until the accounts show", spreadOf(ours, [](const Run& r) { return r.startStallMs; }), "ms");
        figure("longest stall during the portfolio save", spreadOf(ours, [](const Run& r) { return r.saveStallMs; }),
            "ms");
        figure("peak memory", spreadOf(ours, [](const Run& r) { return r.peakMb; }),
            spreadOf(minimal, [](const Run& r) { return r.peakMb; }), "MB");
    }

    // The targets, by the medians of the rounds (the first frame by the median of each round's ratio).
    std::printf("targets (medians):\n");
    for (qsizetype d = 0; d < displays.size(); ++d) {
        const QString on = QStringLiteral(", ") + displays[d].name;
        const QList<Run>& ours = programRuns[d];
        const double ratio = spread(frameRatios[d]).median;
        target(
            QStringLiteral("first frame / the minimal window's") + on, ratio, "<=", 1.15, ratio > 0 && ratio <= 1.15);
        const double shown = spreadOf(ours, [](const Run& r) { return r.shownMs; }).median;
        target(QStringLiteral("accounts visible, ms") + on, shown, "<=", 500, shown >= 0 && shown <= 500);
        const double stall
            = spreadOf(ours, [](const Run& r) { return std::max(r.startStallMs, r.saveStallMs); }).median;
        target(QStringLiteral("longest UI-thread stall (start and save), ms") + on, stall, "<", 50,
            stall >= 0 && stall < 50);
        const double peak = spreadOf(ours, [](const Run& r) { return r.peakMb; }).median;
        target(QStringLiteral("peak memory, MB") + on, peak, "<", 250, peak > 0 && peak < 250);
    }
    return complete ? 0 : 1;
}
