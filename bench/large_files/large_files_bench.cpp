// Large files and the pod backup against the bare requests they rest on, on the local pod server:
// a 200 MB file stored and read in chunks against curl sending and fetching the same chunks, with
// the process's peak memory; a 1 GB round trip's peak memory; the backup of a data folder holding
// the 100,000-entry portfolio and a 50 MB file, and its restore, against the sum of the bare
// requests for the same resources. Needs a pod server and a keyring: run through scripts/bench.sh.
#include "app/services/pod_service.h"
#include "bench/common/generated_portfolio.h"
#include "platform/run_sync.h"
#include "pod/core/pod_session.h"
#include "pod/address/pod_paths.h"
#include "pod/format/acl_documents.h"
#include "pod/format/large_file_format.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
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
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace tessary;
using namespace tessary::pod;
using platform::runSync;

namespace {

constexpr qint64 kMB = 1000 * 1000;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double timed(const std::function<void()>& f)
{
    const auto t = std::chrono::steady_clock::now();
    f();
    return msSince(t);
}

// Peak resident memory since the last reset, in MB.
double peakRssMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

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
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        const qint64 n = std::min<qint64>(block.size(), size - written);
        file.write(block.constData(), n);
        written += n;
    }
}

// One curl process for every request (kept-alive connection), each with its own DPoP proof.
double curlChunks(const QByteArray& method, const QStringList& urls, const QStringList& files)
{
    const PodRequestSigner signer = PodSession::active().signer();
    QStringList args;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (i > 0)
            args << QStringLiteral("--next");
        const auto headers = runSync(signer(QUrl(urls[i]), method));
        args << QStringLiteral("-s") << QStringLiteral("-S") << QStringLiteral("-f");
        for (const auto& [name, value] : headers)
            args << QStringLiteral("-H") << QString::fromLatin1(name + ": " + value);
        const bool acl = urls[i].endsWith(QLatin1String(".acl"));
        if (method == "PUT")
            args << QStringLiteral("-H")
                 << (acl ? QStringLiteral("Content-Type: text/turtle")
                         : QStringLiteral("Content-Type: application/octet-stream"))
                 << QStringLiteral("-T") << files[i];
        else
            args << QStringLiteral("-o") << files[i];
        args << urls[i];
    }
    QProcess curl;
    const double ms = timed([&] {
        curl.start(QStringLiteral("curl"), args);
        curl.waitForFinished(600000);
    });
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        throw std::runtime_error("curl failed: " + curl.readAllStandardError().toStdString());
    return ms;
}

// Our throughput as a share of the bare requests', against its target when it has one.
void ratio(const char* what, double ourMs, double bareMs, double targetPercent = 0)
{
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
        resetPeakRss();
        const double baseline = peakRssMB();
        LargeFileWritten written;
        const double putMs = timed([&] { written = runSync(writeLargeFile(true, input, QStringLiteral("big.bin"))); });
        const double putPeak = peakRssMB();
        resetPeakRss();
        const QString output = scratch.filePath(QStringLiteral("output.bin"));
        const double getMs = timed([&] { runSync(readLargeFileToFile(QStringLiteral("big.bin"), output)); });
        const double getPeak = peakRssMB();
        if (QFile(output).size() != size)
            throw std::runtime_error("the file read back has another size");

        // The same bytes in chunks of the same size, sent and fetched by curl.
        QStringList urls, parts, fetched;
        {
            QFile in(input);
            in.open(QIODevice::ReadOnly);
            const QString bareDir = getDirUrl(getDataDirPath() + QStringLiteral("/bare"));
            runSync(createDir(bareDir));
            for (int i = 0; i < written.chunks; ++i) {
                const QString part = scratch.filePath(QStringLiteral("part%1").arg(i));
                QFile out(part);
                out.open(QIODevice::WriteOnly);
                out.write(in.read(kLargeFileChunkBytes));
                urls << bareDir + QString::number(i) + QStringLiteral(".bin");
                parts << part;
                fetched << scratch.filePath(QStringLiteral("fetched%1").arg(i));
            }
        }
        const double curlPutMs = curlChunks("PUT", urls, parts);
        const double curlGetMs = curlChunks("GET", urls, fetched);
        // What the stored layout asks of the server beyond the bytes: each chunk's own access
        // control (the yardstick stays the bare chunks above).
        QStringList urlsWithAcl, partsWithAcl;
        for (qsizetype i = 0; i < urls.size(); ++i) {
            QFile out(scratch.filePath(QStringLiteral("acl%1").arg(i)));
            out.open(QIODevice::WriteOnly);
            out.write(genAclTurtle(urls[i] + QStringLiteral("-acl.bin"), AclOptions{}).toUtf8());
            urlsWithAcl << urls[i] + QStringLiteral("-acl.bin") << urls[i] + QStringLiteral("-acl.bin.acl");
            partsWithAcl << parts[i] << out.fileName();
        }
        const double curlPutAclMs = curlChunks("PUT", urlsWithAcl, partsWithAcl);
        for (const QString& part : parts + fetched + partsWithAcl)
            QFile::remove(part);
        ratio("writeLargeFile vs curl -T of the chunks", putMs, curlPutMs, 80);
        ratio("readLargeFileToFile vs curl -o of the chunks", getMs, curlGetMs, 80);
        ratio("curl -T of the chunks each with its .acl, vs without", curlPutAclMs, curlPutMs);
        ratio("writeLargeFile vs curl -T of the chunks each with its .acl", putMs, curlPutAclMs);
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
        runSync(deleteLargeFile(QStringLiteral("big.bin")));
        QFile::remove(input);
        QFile::remove(output);
        for (const QString& url : urls) {
            runSync(deleteResource(url + QStringLiteral("-acl.bin.acl"), ResourceContentType::turtleText));
            runSync(deleteResource(url + QStringLiteral("-acl.bin"), ResourceContentType::binary));
            runSync(deleteResource(url, ResourceContentType::binary));
        }
        runSync(deleteResource(getDirUrl(getDataDirPath() + QStringLiteral("/bare")), ResourceContentType::directory));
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
