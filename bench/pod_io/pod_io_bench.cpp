// The pod path against the bare requests it rests on, on the local pod server in one run: a 15 MB
// document and the 100,000-entry portfolio written and read with encryption, the same bytes sent
// and fetched plainly, the first unlocking of the key hierarchy, and tessary-cli's accounts
// commands against curl making the same requests.
// Needs a pod server and a keyring: run through scripts/bench.sh.
#include "app/models/portfolio_json.h"
#include "app/services/pod_service.h"
#include "bench/common/generated_portfolio.h"
#include "bench/common/node_json.h"
#include "bench/common/timing.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/http/pod_http_client.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/tests/pod_test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace tessary;
using namespace tessary::pod;
using platform::runSync;

namespace {

// The pod server's own pauses (its garbage collector after a large request) fall on whichever
// request comes next: more turns give every one its quiet runs.
constexpr int kRequestRuns = 9;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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

// Medians first: the pod server answers the same large PUT in one of two ways (its work done
// during the upload, or most of it after), so the fastest runs may set one side's lucky answer
// against the other's usual one. The fastest runs follow.
void compare(const char* what, bench::Turns pod, bench::Turns bare)
{
    std::printf("  %-34s %8.1f ms   bare %8.1f ms   ratio %5.2f   (fastest %6.1f / %6.1f = %5.2f)\n", what, pod.median,
        bare.median, pod.median / bare.median, pod.best, bare.best, pod.best / bare.best);
}

void target(const char* what, double ratio, double limit)
{
    std::printf("  %-58s %5.2f   target <= %4.2f   %s\n", what, ratio, limit, ratio <= limit ? "ok" : "OVER");
}

// Resident memory now and at its peak since the last reset, in kB.
std::pair<long, long> residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    long now = 0;
    long peak = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                now = line.mid(6).trimmed().split(' ').first().toLong();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toLong();
        }
    return {now, peak};
}

void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

#ifdef TESSARY_CLI
// A separate process, from start to exit; its standard output is read and dropped.
double processMs(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto t = std::chrono::steady_clock::now();
    process.start(program, args);
    QByteArray out;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    const double ms = msSince(t);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("a process of the command-line figures failed: " + program.toStdString());
    return ms;
}
#endif

#ifdef TESSARY_CLI
// The JSON a curl request answered; throws when it failed.
QJsonObject curlJson(const QStringList& args)
{
    QProcess curl;
    curl.start(
        QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-f")} + args);
    curl.waitForFinished(30000);
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        throw std::runtime_error("curl failed: " + curl.readAllStandardError().toStdString());
    return QJsonDocument::fromJson(curl.readAllStandardOutput()).object();
}

// A plain Bearer token for `account` (no DPoP key bound to it), from client credentials made
// through the pod server's account API; it lasts ten minutes.
QString bearerToken(const QString& account)
{
    const auto& server = tessary::testing::podServer();
    const auto& who = server.account(account);
    const QString json = QStringLiteral("Content-Type: application/json");
    const QJsonObject login = curlJson({QStringLiteral("-H"), json, QStringLiteral("--data"),
        QString::fromUtf8(QJsonDocument(QJsonObject{{"email", who.email}, {"password", who.password}}).toJson()),
        server.baseUrl + QStringLiteral(".account/login/password/")});
    const QString accountToken
        = QStringLiteral("Authorization: CSS-Account-Token ") + login.value("authorization").toString();
    const QJsonObject index
        = curlJson({QStringLiteral("-H"), accountToken, server.baseUrl + QStringLiteral(".account/")});
    const QString credentialsUrl
        = index.value("controls").toObject().value("account").toObject().value("clientCredentials").toString();
    const QJsonObject credentials
        = curlJson({QStringLiteral("-H"), accountToken, QStringLiteral("-H"), json, QStringLiteral("--data"),
            QString::fromUtf8(QJsonDocument(QJsonObject{{"name", "bench"}, {"webId", who.webId}}).toJson()),
            credentialsUrl});
    const QJsonObject token = curlJson({QStringLiteral("-u"),
        QString::fromLatin1(QUrl::toPercentEncoding(credentials.value("id").toString()) + ':'
            + QUrl::toPercentEncoding(credentials.value("secret").toString())),
        QStringLiteral("--data"), QStringLiteral("grant_type=client_credentials&scope=webid"),
        server.baseUrl + QStringLiteral(".oidc/token")});
    if (token.value("token_type").toString() != QLatin1String("Bearer"))
        throw std::runtime_error("the pod server gave no Bearer token");
    return token.value("access_token").toString();
}
#endif

} // namespace

int main()
{
    pod::testing::ensureApp();
    // An account of its own: the command-line figures set up the app folder with this run's key.
    pod::testing::loginOnce(QStringLiteral("bob"));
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
    // The first write of a document probes it and its access rules; the later overwrites, as
    // here, go straight to a conditional PUT. Writes and reads are timed apart: the request after a
    // large PUT meets the server still busy with it, and it would always be the same one.
    QString readBack;
    QByteArray readBackUtf8;
    const auto [writeMs, writeUtf8Ms, putMs] = bench::turnsOfEachMs<3>(
        {
            [&] { runSync(writePod(QStringLiteral("bench-15mb.ttl"), document, WriteOptions{.overwrite = true})); },
            [&] { runSync(writePodUtf8(QStringLiteral("bench-15mb.ttl"), bytes, WriteOptions{.overwrite = true})); },
            [&] { barePut(plainUrl, bytes); },
        },
        kRequestRuns);
    const auto [readMs, readUtf8Ms, getMs]
        = bench::turnsOfEachMs<3>({
                                      [&] { readBack = runSync(readPod(QStringLiteral("bench-15mb.ttl"))); },
                                      [&] { readBackUtf8 = runSync(readPodUtf8(QStringLiteral("bench-15mb.ttl"))); },
                                      [&] { (void)bareGet(plainUrl); },
                                  },
            kRequestRuns);
    if (readBack != document || readBackUtf8 != bytes)
        throw std::runtime_error("the document read back differs");
    compare("writePod (text) vs PUT", writeMs, putMs);
    compare("writePodUtf8 (bytes) vs PUT", writeUtf8Ms, putMs);
    compare("readPod (text) vs GET", readMs, getMs);
    compare("readPodUtf8 (bytes) vs GET", readUtf8Ms, getMs);
    // Where the rest lies: the very requests Tessary makes (the encrypted document, a third larger,
    // at its own URL under its own access rules), without Tessary's work around them.
    QByteArray stored;
    (void)runSync(readPodUtf8(QStringLiteral("bench-15mb.ttl"), PathType::relativeToData, &stored));
    const QString storedUrl = getFileUrl(getDataDirPath() + QStringLiteral("/bench-15mb.ttl"));
    const auto [sameWriteMs, samePutMs] = bench::turnsOfEachMs<2>(
        {
            [&] { runSync(writePodUtf8(QStringLiteral("bench-15mb.ttl"), bytes, WriteOptions{.overwrite = true})); },
            [&] { barePut(storedUrl, stored); },
        },
        kRequestRuns);
    const auto [sameReadMs, sameGetMs]
        = bench::turnsOfEachMs<2>({
                                      [&] { readBackUtf8 = runSync(readPodUtf8(QStringLiteral("bench-15mb.ttl"))); },
                                      [&] { (void)bareGet(storedUrl); },
                                  },
            kRequestRuns);
    std::printf("  the same requests (%.1f MB encrypted), bare:\n", double(stored.size()) / 1e6);
    compare("writePodUtf8 vs its own PUT", sameWriteMs, samePutMs);
    compare("readPodUtf8 vs its own GET", sameReadMs, sameGetMs);

    // The portfolio through the accounts document.
    const QList<Account> accounts = generatedPortfolio();
    const std::string ttl = PodService::buildTtl(accounts);
    const std::string json = encodePortfolio(accounts, PortfolioLayout::compact);
    const QString plainTtlUrl = getFileUrl(getDataDirPath() + QStringLiteral("/bare-accounts.ttl"));
    std::printf("portfolio (%d entries, %.1f MB document):\n", kGeneratedEntries, double(ttl.size()) / 1e6);
    PodService store;
    const auto save = [&] {
        if (const auto error = runSync(store.saveAccounts(accounts)))
            throw std::runtime_error(error->detail.toStdString());
    };
    // The store's first save probes the document; later ones (as after a load) replace it at once.
    const double firstSaveMs = bench::timedMs(save);
    // Node's rounds in turns with ours, so that both see the machine alike.
    const std::unique_ptr<NodeJson> node = NodeJson::start(json);
    AccountsLoad loaded;
    const QByteArray ttlBytes = QByteArray::fromStdString(ttl);
    const auto [saveMs, ttlPutMs] = bench::turnsOfEachMs<2>(
        {
            save,
            [&] { barePut(plainTtlUrl, ttlBytes); },
        },
        kRequestRuns);
    // Each load by a store of its own: one that has the very copy in hand would skip decoding it.
    const auto load = [&] {
        PodService reader;
        loaded = runSync(reader.loadAccounts());
    };
    const auto [loadMs, ttlGetMs, nodeMs] = bench::turnsOfEachMs<3>({
                                                                        load,
                                                                        [&] { (void)bareGet(plainTtlUrl); },
                                                                        [&] {
                                                                            if (node)
                                                                                node->round();
                                                                        },
                                                                    },
        kRequestRuns);
    (void)nodeMs;
    if (loaded.failure || encodePortfolio(loaded.accounts, PortfolioLayout::compact) != json)
        throw std::runtime_error("the portfolio loaded back differs");
    loaded = AccountsLoad();
    compare("saveAccounts (first, probing) vs PUT", firstSaveMs, ttlPutMs.median);
    compare("saveAccounts vs PUT", saveMs, ttlPutMs);
    compare("loadAccounts vs GET", loadMs, ttlGetMs);

    // The memory one load takes at its peak, above what the process held before it.
    // What the allocator keeps of earlier runs goes back first: the load would reuse it unseen.
    malloc_trim(0);
    const long baseKb = residentKb().first;
    resetPeakResident();
    load();
    const long peakKb = residentKb().second;
    const double peakMb = double(peakKb - baseKb) / 1024;
    std::printf("  loadAccounts peak memory over base %.1f MB (document %.1f MB)\n", peakMb, double(ttl.size()) / 1e6);
    loaded = AccountsLoad();

    if (node)
        std::printf(
            "  node: JSON.parse %.1f ms, JSON.stringify %.1f ms\n", node->best().parseMs, node->best().stringifyMs);

#ifdef TESSARY_CLI
    // The command-line program on the same portfolio, in the app's own folder, against curl
    // fetching (and storing) the document; every one a process of its own, in turns.
    PodSession::active().setAppDirName(QStringLiteral("tessary"));
    const StructureTestResult missing = runSync(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
    if (!missing.complete)
        runSync(initPod(key, missing.folders, missing.files));
    runSync(KeyManager::setSecurityKey(key));
    runSync(markPodStructureInitialised());
    if (const auto error = runSync(store.saveAccounts(accounts)))
        throw std::runtime_error(error->detail.toStdString());
    const QString cliDocument = getFileUrl(getDataDirPath() + QStringLiteral("/accounts.ttl"));
    const QString cliScratch = getFileUrl(getDataDirPath() + QStringLiteral("/bare-cli.ttl"));
    // The yardstick: curl with a plain Bearer token of the same account, fetching the document, and
    // for the import fetching it and storing it again.
    const QString bearer = QStringLiteral("Authorization: Bearer ") + bearerToken(QStringLiteral("bob"));
    QTemporaryDir cliDir;
    const QString storedCopy = cliDir.filePath(QStringLiteral("accounts.ttl"));
    {
        QFile file(storedCopy);
        const QByteArray got = bareGet(cliDocument);
        if (!file.open(QIODevice::WriteOnly) || file.write(got) != got.size())
            throw std::runtime_error("cannot write the copy of the accounts document");
    }
    const QStringList curlGet{QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-f"), QStringLiteral("-H"),
        bearer, QStringLiteral("-H"), QStringLiteral("Accept: text/turtle"), cliDocument};
    const QStringList curlGetPut = curlGet
        + QStringList{QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("--next"), QStringLiteral("-s"),
            QStringLiteral("-S"), QStringLiteral("-f"), QStringLiteral("-H"), bearer, QStringLiteral("-H"),
            QStringLiteral("Content-Type: text/turtle"), QStringLiteral("-T"), storedCopy, cliScratch};
    // Each import brings one account the pod has not seen.
    int imported = 0;
    const QString backup = cliDir.filePath(QStringLiteral("one-new.json"));
    const auto oneNewAccount = [&] {
        const Account fresh(AccountFields{.name = QStringLiteral("Imported %1").arg(++imported),
            .type = AccountType::savings,
            .events = {AccountEvent({.date = DateTime::fromLocal(QDate(2024, 7, 1), QTime(9, 0)),
                .type = AccountEventType::created,
                .amount = 100})}});
        const std::string text = encodePortfolio({fresh}, PortfolioLayout::backup) + "\n";
        QFile file(backup);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
            throw std::runtime_error("cannot write the backup file");
    };
    const QString cli = QStringLiteral(TESSARY_CLI);
    const QString curl = QStringLiteral("curl");
    const auto [exportMs, curlGetMs, importMs, curlGetPutMs] = bench::turnsOfEachMs<4>(
        {
            [&] {
                processMs(cli, {QStringLiteral("accounts"), QStringLiteral("export")});
            },
            [&] { processMs(curl, curlGet); },
            [&] {
                oneNewAccount();
                processMs(cli, {QStringLiteral("accounts"), QStringLiteral("import"), backup});
            },
            [&] { processMs(curl, curlGetPut); },
        },
        kRequestRuns);
    if (runSync(PodService::readAccounts()).size() != accounts.size() + imported)
        throw std::runtime_error("the imports did not add one account each");
    std::printf("command line (a new process each, %d rounds):\n", kRequestRuns);
    compare("accounts export vs curl GET", exportMs, curlGetMs);
    compare("accounts import of one new account vs curl GET + PUT", importMs, curlGetPutMs);
#endif

    std::printf("targets:\n");
    // The pod figures by their medians (Node's by its fastest round, which only favours Node).
    target("writePod / PUT", writeMs.median / putMs.median, 1.5);
    target("writePodUtf8 / PUT", writeUtf8Ms.median / putMs.median, 1.5);
    target("readPod / GET", readMs.median / getMs.median, 1.5);
    target("readPodUtf8 / GET", readUtf8Ms.median / getMs.median, 1.5);
    if (node) {
        target(
            "saveAccounts / (PUT + JSON.stringify)", saveMs.median / (ttlPutMs.median + node->best().stringifyMs), 1.0);
        target("loadAccounts / (GET + JSON.parse)", loadMs.median / (ttlGetMs.median + node->best().parseMs), 1.0);
    }
#ifdef TESSARY_CLI
    target("accounts export / curl GET, fresh processes", exportMs.median / curlGetMs.median, 2.0);
    target("accounts import of one new account / curl GET + PUT, fresh processes",
        importMs.median / curlGetPutMs.median, 2.0);
#endif
    target(
        "loadAccounts peak memory over base / document size", double(peakKb - baseKb) * 1024 / double(ttl.size()), 3.0);
    runSync(KeyManager::clear());
    return 0;
}
