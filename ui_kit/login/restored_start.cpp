/*
 * Lets a restored login show its first screen sooner. beginRestoredStart opens the start's shared
 * reads for a limited time, sends several reads without waiting, and waits only for the two key
 * files. When both are there, the login model opens the app and leaves the structure check as
 * deferred. finishRestoredStart, called after that, ends the shared reads and runs the check if
 * one was left.
 */
#include "ui_kit/login/restored_start.h"

#include "pod/address/pod_paths.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/http/start_reads.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/session/login_session.h"
#include "ui_kit/login_services/login_status_notifier.h"
#include "ui_kit/navigation/solid_app_flow.h"
#include "ui_kit/navigation/solid_messages.h"

#include <QDebug>

#include <chrono>
#include <vector>

namespace tessary::ui {

namespace {

// Long enough for a slow first screen, short enough that no later action is served its reads.
constexpr std::chrono::seconds kStartReadsLast{20};

// A read nobody waits for: its answer waits in the start's reads for whoever asks next.
QCoro::Task<void> readAhead(QString url)
{
    // The caller drops this task while it is still running, so a failure is logged here; nobody
    // would receive the exception.
    try {
        (void)co_await pod::fetchResource(url);
    } catch (const std::exception& e) {
        qDebug().noquote() << "reading ahead" << url << "failed:" << e.what();
    }
}

} // namespace

QCoro::Task<std::optional<bool>> beginRestoredStart(QStringList firstReads)
{
    // Opened before the first request, so that the reads below are part of the start's reads.
    pod::PodHttpClient::instance().startReads().open(kStartReadsLast);
    const QString app = pod::appDirName() + QLatin1Char('/');
    // The closing slash picks the kind of address: "notes/" loses it and goes to getDirUrl,
    // "notes/a.ttl" goes to getFileUrl, both below the app folder.
    for (const QString& path : firstReads)
        readAhead(
            path.endsWith(QLatin1Char('/')) ? pod::getDirUrl(app + path.chopped(1)) : pod::getFileUrl(app + path));
    readAhead(pod::KeyManager::stagedKeyChangeUrl());
    // QCoro tasks run as soon as they are created, so both key reads are under way before the
    // first is awaited.
    std::vector<QCoro::Task<pod::PodResponse>> keys;
    for (const QString& path : {pod::getEncKeyPath(), pod::getIndKeyPath()})
        keys.push_back(pod::fetchResource(pod::getFileUrl(path)));
    std::optional<bool> present = true;
    for (QCoro::Task<pod::PodResponse>& key : keys) {
        try {
            const pod::PodResponse answer = co_await std::move(key);
            // Here present is tested for holding a value, not for being true. Statuses 200 and 404
            // give false, and so do 404 and 404; 500 then 404 stays empty, because an unanswered
            // read outweighs a missing file in either order.
            if (answer.status == 404 && present)
                present = false;
            else if (answer.status < 200 || answer.status >= 300)
                present = std::nullopt;
        } catch (const std::exception& e) {
            qWarning().noquote() << "Reading the key files at the start failed: " + QString::fromUtf8(e.what());
            present = std::nullopt;
        }
    }
    co_return present;
}

QCoro::Task<void> finishRestoredStart()
{
    if (!pod::PodHttpClient::isOpen())
        co_return;
    // Ended before anything else is sent: no later read or write may meet the start's answers.
    pod::StartReads& reads = pod::PodHttpClient::instance().startReads();
    // What the reads saw and whether a check is due are both taken before close() ends them.
    const QHash<QString, bool> seen = reads.seenSoFar();
    const bool due = reads.takeStructureCheck();
    reads.close();
    if (!due)
        co_return;
    std::optional<pod::StructureTestResult> result;
    try {
        result = co_await pod::initialStructureTest(pod::generateDefaultFolders(), pod::generateDefaultFiles(), seen);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Continue: Pod structure check failed: " + QString::fromUtf8(e.what());
    }
    // A check that failed to run is treated like a passed one: the login ends only when the pod is
    // known to be incomplete.
    if (!result || result->complete)
        co_return;
    // The set-up mark goes first, so the next start does not take this pod as complete and defer
    // its check again.
    co_await pod::clearPodStructureInitialised();
    co_await pod::silentLogout();
    SolidLoginStatusNotifier::instance().markLoggedOut();
    SolidMessages::instance().show(
        QStringLiteral("Your Pod directory structure is not initialised or is incomplete. Please log in to initialise "
                       "your Pod."),
        5000);
    SolidAppFlow::instance().showLogin();
}

} // namespace tessary::ui
