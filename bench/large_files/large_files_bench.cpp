// Large files and the pod backup against the bare requests they rest on, on the local pod server:
// a 200 MB file stored and read in chunks against curl sending the very requests this process
// sent (the chunks and their access documents, the folder and the manifest) at the same
// parallelism, with the process's peak memory; a 1 GB round trip's peak memory; the backup of a
// data folder holding the 100,000-entry portfolio and a 50 MB file, and its restore, against the
// sum of the bare requests for the same resources. Needs a pod server and a keyring: run through
// scripts/bench.sh.
#include "app/services/pod_service.h"
#include "bench/common/generated_portfolio.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/format/acl_documents.h"
#include "pod/format/large_file_format.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/http/pod_responses.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/large_files.h"
#include "pod/resources/pod_structure.h"
#include "pod/tests/pod_test_support.h"
#include "ui_kit/backup/solid_backup_service.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using namespace tessary;
using namespace tessary::pod;
using platform::runSync;

namespace {

constexpr qint64 kMB = 1000 * 1000;
// As many chunks on their way at once as the large-file store keeps.
constexpr int kChunksAtOnce = 10;
constexpr int kLargeRounds = 3;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Wall time of one call. Callers hand results out through captured references, since f returns
// nothing.
double timed(const std::function<void()>& f)
{
    const auto t = std::chrono::steady_clock::now();
    f();
    return msSince(t);
}

// Peak resident memory since the last reset, in MB.
double peakRssMB()
{
    // The kernel keeps the peak as a line such as VmHWM: 204800 kB; cutting the 6-character tag
    // and the unit leaves 204800, or 200 MB. An unreadable file or a missing line gives -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Writing 5 here sets the kernel's peak back to the memory resident now, so a later peak still
// includes what the process already holds. If the file cannot be opened, the old peak stands.
void resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Written a megabyte at a time, so making it costs no memory.
void makeFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the input file");
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(11);
    for (qint64 written = 0; written < size;) {
        // fillRange counts 32-bit words, hence the quarter of the byte count.
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        // The last block is cut to fit: 200,000,000 bytes take 190 full blocks and 770,560 bytes
        // more.
        const qint64 n = std::min<qint64>(block.size(), size - written);
        file.write(block.constData(), n);
        written += n;
    }
}

// One request as this process sent it, from the signer that is asked just before each is sent.
struct Sent {
    QByteArray method;
    QString url;
};

// A pod session like the one in force whose signer also notes every request while `recording`.
struct RecordingSession {
    std::shared_ptr<QList<Sent>> sent = std::make_shared<QList<Sent>>();
    std::shared_ptr<bool> recording = std::make_shared<bool>(false);
    PodSession session;

    RecordingSession()
            : session(PodSessionSetup{[signer = PodSession::active().signer(), sent = sent, recording = recording](
                                          QUrl url, QByteArray method) {
                                          if (*recording)
                                              sent->append({method, url.toString()});
                                          return signer(url, method);
                                      },
                [webId = PodSession::active().webId()] { return webId; }, PodSession::active().appDirName()})
    {
    }

    QList<Sent> record(const std::function<void()>& work)
    {
        sent->clear();
        *recording = true;
        work();
        *recording = false;
        return *sent;
    }
};

// The number of the chunk a request of the chunk folder is about, or -1.
int chunkOf(const QString& url, const QString& chunkDir)
{
    static const QRegularExpression chunk(QStringLiteral("^(\\d+)\\.bin(\\.acl)?$"));
    if (!url.startsWith(chunkDir))
        return -1;
    const QRegularExpressionMatch match = chunk.match(url.mid(chunkDir.size()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// curl's arguments for one request, signed with its own DPoP proof; `body` names the file to send.
QStringList curlRequest(const Sent& request, const QString& body, const QString& out)
{
    QStringList args{QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-w"),
        QStringLiteral("%{http_code}\\n"), QStringLiteral("-o"), out, QStringLiteral("-H"),
        QStringLiteral("Accept: */*")};
    for (const auto& [name, value] : runSync(PodSession::active().signer()(QUrl(request.url), request.method)))
        args << QStringLiteral("-H") << QString::fromLatin1(name + ": " + value);
    const bool binary = request.url.endsWith(QLatin1String(".bin"));
    if (request.method == "HEAD") {
        args << QStringLiteral("--head");
    } else if (request.method == "PUT") {
        args << QStringLiteral("-H")
             << (binary ? QStringLiteral("Content-Type: application/octet-stream")
                        : QStringLiteral("Content-Type: text/turtle"))
             << QStringLiteral("-T") << body;
    } else if (request.method == "POST") {
        // The only one: the chunk folder made in its parent, named by the slug.
        args << QStringLiteral("-H") << QStringLiteral("Content-Type: text/turtle") << QStringLiteral("-H")
             << QStringLiteral("Link: ") + ldpTypeLink(false) << QStringLiteral("-H") << QStringLiteral("Slug: ") + body
             << QStringLiteral("--data-binary") << QString();
    } else if (request.method != "GET") {
        args << QStringLiteral("-X") << QString::fromLatin1(request.method);
    }
    args << request.url;
    return args;
}

// Sends `requests` again with curl, as a client making the same requests at the same parallelism
// would: those before the first chunk's one after another on one connection, the chunks' in
// `lanes` processes at once (chunk n in lane n % lanes, a chunk's own requests in the order they
// were sent), the rest one after another. `bodyOf` names the file each PUT sends (for the POST,
// the slug). Proofs are made before the clock starts. Throws when a write was refused.
double curlReplay(const QList<Sent>& requests, const QString& chunkDir,
    const std::function<QString(const Sent&)>& bodyOf, int lanes, const QString& scratch)
{
    QList<QStringList> before, after;
    QList<QStringList> laneArgs(lanes);
    bool chunksBegun = false;
    qsizetype firstChunk = requests.size();
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const Sent& request = requests[i];
        const int chunk = chunkOf(request.url, chunkDir);
        QStringList* args = nullptr;
        if (chunk >= 0) {
            if (!chunksBegun)
                firstChunk = i;
            chunksBegun = true;
            args = &laneArgs[chunk % lanes];
        }
        const QString out = request.method == "GET" ? scratch + QStringLiteral("/curl-out-%1").arg(chunk % lanes)
                                                    : QStringLiteral("/dev/null");
        const QStringList one = curlRequest(request, bodyOf(request), out);
        if (args) {
            if (!args->isEmpty())
                args->append(QStringLiteral("--next"));
            args->append(one);
        } else {
            (chunksBegun ? after : before).append(one);
        }
    }
    const auto chained = [](const QList<QStringList>& list) {
        QStringList args;
        for (const QStringList& one : list)
            args << (args.isEmpty() ? QStringList() : QStringList{QStringLiteral("--next")}) + one;
        return args;
    };
    QStringList codes;
    // The requests in the order their answers are read: those before, lane by lane, those after.
    QList<QByteArray> methods;
    QStringList urls;
    const auto note = [&](const Sent& r) {
        methods << r.method;
        urls << r.url;
    };
    for (qsizetype i = 0; i < firstChunk; ++i)
        note(requests[i]);
    for (int lane = 0; lane < lanes; ++lane)
        for (const Sent& r : requests)
            if (const int chunk = chunkOf(r.url, chunkDir); chunk >= 0 && chunk % lanes == lane)
                note(r);
    for (qsizetype i = firstChunk; i < requests.size(); ++i)
        if (chunkOf(requests[i].url, chunkDir) < 0)
            note(requests[i]);
    const auto run = [&](const QList<QStringList>& processes) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (const QStringList& args : processes) {
            if (args.isEmpty())
                continue;
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(QStringLiteral("curl"), args);
        }
        for (const auto& curl : running) {
            curl->waitForFinished(600000);
            if (curl->exitStatus() != QProcess::NormalExit || curl->exitCode() != 0)
                throw std::runtime_error("curl failed: " + curl->readAllStandardError().toStdString());
            codes << QString::fromLatin1(curl->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
    };
    const double ms = timed([&] {
        run({chained(before)});
        run(laneArgs);
        run({chained(after)});
    });
    if (codes.size() != requests.size())
        throw std::runtime_error(
            "curl answered " + std::to_string(codes.size()) + " of " + std::to_string(requests.size()) + " requests");
    // Every write taken; a probe may find nothing, as ours did.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const int code = codes[i].toInt();
        const bool write = methods[i] == "PUT" || methods[i] == "POST";
        if (write ? code < 200 || code > 299 : code != 200 && code != 404)
            throw std::runtime_error("curl's " + methods[i].toStdString() + " " + urls[i].toStdString() + " answered "
                + std::to_string(code));
    }
    return ms;
}

// Our throughput as a share of the bare requests', against its target when it has one.
void ratio(const char* what, double ourMs, double bareMs, double targetPercent = 0)
{
    // Less time means more throughput: 1000 ms of ours against 800 ms bare is 80%, which just
    // meets a target of 80.
    const double percent = 100.0 * bareMs / ourMs;
    std::printf("  %-60s %9.1f ms   bare %9.1f ms   throughput %5.1f%% of bare", what, ourMs, bareMs, percent);
    if (targetPercent > 0)
        std::printf("   target >= %.0f%%   %s\n", targetPercent, percent >= targetPercent ? "ok" : "BELOW");
    else
        std::printf("   (reported)\n");
}

const char* underLimit(double mb, double limitMb)
{
    return mb < limitMb ? "ok" : "OVER";
}

double bareGetMs(const QString& url)
{
    return timed([&] { (void)runSync(getResource(url)); });
}

double barePutMs(const QString& url, const QByteArray& bytes)
{
    return timed([&] { runSync(createResource(url, bytes, CreateOptions{ResourceContentType::binary})); });
}

} // namespace

int main()
{
    pod::testing::ensureApp();
    pod::testing::loginOnce(QStringLiteral("lars"));
    pod::testing::useFreshAppDir(QStringLiteral("bench-large"));
    const QString key = QStringLiteral("bench key ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const StructureTestResult missing = runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
    runSync(initPod(key, missing.folders, missing.files));
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/tessary-bench-XXXXXX"));

    // TESSARY_BENCH_ONLY=large or =backup runs one half (for profiling one of them).
    const QString only = qEnvironmentVariable("TESSARY_BENCH_ONLY");
    if (only.isEmpty() || only == QLatin1String("large")) {
        // 200 MB in chunks.
        const qint64 size = 200 * kMB;
        const QString input = scratch.filePath(QStringLiteral("input.bin"));
        makeFile(input, size);
        std::printf("large file of %.0f MB (chunks of %lld bytes):\n", double(size) / kMB, kLargeFileChunkBytes);
        // Every request this process sends is noted, for curl to send the same; the recording
        // session holds the key again.
        RecordingSession recorder;
        runSync(KeyManager::setSecurityKey(key));
        const QString output = scratch.filePath(QStringLiteral("output.bin"));
        QList<double> putMs, getMs, curlPutMs, curlGetMs;
        double putPeak = 0, getPeak = 0, baseline = 0;
        int chunks = 0;
        // In turns: ours, then curl's, for the store and then the read, a file of its own each time.
        for (int round = 0; round < kLargeRounds; ++round) {
            const QString name = QStringLiteral("big-%1.bin").arg(round);
            const QString curlName = QStringLiteral("curl-") + name;
            const QString chunkDir = getDirUrl(getChunkDirPath(getDataDirPath() + QLatin1Char('/') + name));
            const QString curlChunkDir = getDirUrl(getChunkDirPath(getDataDirPath() + QLatin1Char('/') + curlName));
            const auto renamed
                = [&](QString text) { return text.replace(QLatin1Char('/') + name, QLatin1Char('/') + curlName); };

            resetPeakRss();
            baseline = std::max(baseline, peakRssMB());
            LargeFileWritten written;
            const QList<Sent> stored = recorder.record(
                [&] { putMs << timed([&] { written = runSync(writeLargeFile(true, input, name)); }); });
            putPeak = std::max(putPeak, peakRssMB());
            chunks = written.chunks;
            // The bodies as the server keeps them, sent again under the other name.
            QList<Sent> curlStored;
            QMap<QString, QString> bodies;
            for (const Sent& request : stored) {
                const Sent again{request.method, renamed(request.url)};
                curlStored << again;
                if (request.method != "PUT" || bodies.contains(again.url))
                    continue;
                QByteArray bytes = runSync(getResource(request.url));
                if (!request.url.endsWith(QLatin1String(".bin")))
                    bytes = renamed(QString::fromUtf8(bytes)).toUtf8();
                const QString file = scratch.filePath(QStringLiteral("body-%1").arg(bodies.size()));
                QFile out(file);
                if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                    throw std::runtime_error("cannot write a request's body");
                bodies.insert(again.url, file);
            }
            const QString slug = curlChunkDir.split(QLatin1Char('/')).value(curlChunkDir.count(QLatin1Char('/')) - 1);
            curlPutMs << curlReplay(
                curlStored, curlChunkDir,
                [&](const Sent& request) { return request.method == "POST" ? slug : bodies.value(request.url); },
                kChunksAtOnce, scratch.path());
            for (const QString& file : bodies)
                QFile::remove(file);

            resetPeakRss();
            const QList<Sent> read
                = recorder.record([&] { getMs << timed([&] { runSync(readLargeFileToFile(name, output)); }); });
            getPeak = std::max(getPeak, peakRssMB());
            if (QFile(output).size() != size)
                throw std::runtime_error("the file read back has another size");
            QFile::remove(output);
            curlGetMs << curlReplay(
                read, chunkDir, [](const Sent&) { return QString(); }, kChunksAtOnce, scratch.path());
            if (round == 0)
                std::printf("  requests: %lld to store (curl %lld), %lld to read\n",
                    static_cast<long long>(stored.size()), static_cast<long long>(curlStored.size()),
                    static_cast<long long>(read.size()));
            runSync(deleteLargeFile(name));
            runSync(deleteLargeFile(curlName));
        }
        std::printf("  %d chunks; medians of %d rounds, each against curl sending the same requests at the same "
                    "parallelism (%d chunks at once):\n",
            chunks, kLargeRounds, kChunksAtOnce);
        ratio("writeLargeFile vs curl, the same requests", median(putMs), median(curlPutMs), 100);
        ratio("readLargeFileToFile vs curl, the same requests", median(getMs), median(curlGetMs), 80);
        std::printf(
            "  peak memory: %.0f MB storing, %.0f MB reading (process at rest %.0f MB)   target < 100 MB   %s\n",
            putPeak, getPeak, baseline, underLimit(std::max(putPeak, getPeak), 100));

        // A 1 GB round trip: memory only.
        if (qEnvironmentVariableIsEmpty("TESSARY_BENCH_SKIP_1GB")) {
            const QString gig = scratch.filePath(QStringLiteral("gig.bin"));
            makeFile(gig, 1000 * kMB);
            resetPeakRss();
            const double gigPutMs = timed([&] { runSync(writeLargeFile(true, gig, QStringLiteral("gig.bin"))); });
            QFile::remove(gig);
            const double gigGetMs = timed([&] { runSync(readLargeFileToFile(QStringLiteral("gig.bin"), gig)); });
            const double gigPeak = peakRssMB();
            std::printf(
                "1 GB round trip: stored in %.1f s, read in %.1f s, peak memory %.0f MB   target < 100 MB   %s\n",
                gigPutMs / 1000, gigGetMs / 1000, gigPeak, underLimit(gigPeak, 100));
            QFile::remove(gig);
            runSync(deleteLargeFile(QStringLiteral("gig.bin")));
        }
        QFile::remove(input);
    }
    if (!only.isEmpty() && only != QLatin1String("backup")) {
        runSync(KeyManager::clear());
        return 0;
    }

    // The backup of a data folder with the portfolio and a 50 MB file.
    std::printf("backup of the portfolio (%d entries) and a 50 MB file:\n", kGeneratedEntries);
    PodService store;
    if (const auto error = runSync(store.saveAccounts(generatedPortfolio())))
        throw std::runtime_error(error->detail.toStdString());
    const QString fifty = scratch.filePath(QStringLiteral("fifty.bin"));
    makeFile(fifty, 50 * kMB);
    runSync(writeLargeFile(true, fifty, QStringLiteral("fifty.bin")));
    ui::SolidBackupService& service = ui::SolidBackupService::instance();
    ui::SolidBackupExport made;
    const double exportMs = timed([&] { made = runSync(service.exportBackup(key)); });
    // The bare requests behind it: the listing, the accounts document, the manifest, every chunk.
    const QString dataDir = getDirUrl(getDataDirPath());
    const QString manifestUrl = getFileUrl(getDataDirPath() + QStringLiteral("/fifty.bin.ttl"));
    const QString accountsUrl = getFileUrl(getDataDirPath() + QStringLiteral("/accounts.ttl"));
    const QString chunkDir = getDirUrl(getChunkDirPath(getDataDirPath() + QStringLiteral("/fifty.bin")));
    const ContainerListing chunkFiles = runSync(getResourcesInContainer(chunkDir));
    double bareReadMs = timed([&] { (void)runSync(getResourcesInContainer(dataDir)); });
    QList<std::pair<QString, QByteArray>> stored;
    for (const QString& url : QStringList{accountsUrl, manifestUrl}) {
        bareReadMs += bareGetMs(url);
        stored.append({url, runSync(getResource(url))});
    }
    for (const QString& file : chunkFiles.files) {
        if (!file.endsWith(QLatin1String(".bin")))
            continue;
        bareReadMs += bareGetMs(chunkDir + file);
        stored.append({chunkDir + file, runSync(getResource(chunkDir + file))});
    }
    const ui::SolidBackupHeader header = service.inspect(made.bytes);
    ui::SolidBackupImport restored;
    const double importMs = timed([&] { restored = runSync(service.importBackup(key, header, key)); });
    if (restored.restored != made.fileCount || !restored.failures.isEmpty())
        throw std::runtime_error("the restore failed");
    const QString bareDir = getDirUrl(getDataDirPath() + QStringLiteral("/bare-restore"));
    runSync(createDir(bareDir));
    double bareWriteMs = 0;
    int n = 0;
    for (const auto& [url, bytes] : stored)
        bareWriteMs += barePutMs(bareDir + QString::number(n++), bytes);
    std::printf("  backup file %.1f MB, %d entries\n", double(made.bytes.size()) / kMB, made.fileCount);
    ratio("export vs the bare GETs of its resources, one by one", exportMs, bareReadMs);
    ratio("import vs the bare PUTs of its resources, one by one", importMs, bareWriteMs);
    runSync(KeyManager::clear());
    return 0;
}
