/*
 * Times the gaps between turns of the UI thread's event loop and appends the long ones, with named
 * marks, as JSON lines to one file. A timer drives tick(), which keeps the longest lateness;
 * mark() writes that figure out and starts it again from zero. markStartUp() turns signals of the
 * window, the app state and the pending writes into marks.
 */
#include "host/event_loop_watchdog.h"

#include "app/services/app_provider.h"
#include "ui_kit/navigation/solid_app_flow.h"
#include "ui_kit/services/solid_pending_writes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>

#include <algorithm>

namespace tessary::host {

namespace {

constexpr int tickMs = 2;
constexpr double traceMs = 20;

// Takes the peak resident size from the kernel's status text: "VmHWM:   51234 kB" loses its
// 6-character label, is trimmed, and its first word gives 51234. Answers -1 when the file cannot
// be opened or has no such line.
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

EventLoopWatchdog* EventLoopWatchdog::fromEnvironment(QObject* parent)
{
    const QString path = qEnvironmentVariable(fileVariable);
    return path.isEmpty() ? nullptr : new EventLoopWatchdog(path, parent);
}

EventLoopWatchdog::EventLoopWatchdog(const QString& path, QObject* parent) : QObject(parent), _file(path)
{
    _file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(tickMs);
    connect(&_timer, &QTimer::timeout, this, &EventLoopWatchdog::tick);
    _clock.start();
    _lastNs = _clock.nsecsElapsed();
    _timer.start();
}

void EventLoopWatchdog::tick()
{
    const qint64 now = _clock.nsecsElapsed();
    // With the 2 ms interval, a tick 27 ms after the last one is 25 ms late, which passes traceMs
    // and gets a line of its own.
    const double late = double(now - _lastNs) / 1e6 - tickMs;
    _longestMs = std::max(_longestMs, late);
    _lastNs = now;
    // Each long stall on its own line, to tell which step of the start it belongs to.
    if (late >= traceMs) {
        const QJsonObject line{
            {QStringLiteral("stall"), late}, {QStringLiteral("endEpochMs"), QDateTime::currentMSecsSinceEpoch()}};
        _file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        _file.flush();
    }
}

void EventLoopWatchdog::mark(const QString& name)
{
    // The timer has not yet seen a stall that is still going on, so it is counted here before the
    // figure is written.
    tick();
    const QJsonObject line{{QStringLiteral("mark"), name},
        {QStringLiteral("epochMs"), QDateTime::currentMSecsSinceEpoch()}, {QStringLiteral("stallMs"), _longestMs},
        {QStringLiteral("peakKb"), peakMemoryKb()}};
    _file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    _file.flush();
    _longestMs = 0;
}

void markStartUp(EventLoopWatchdog* watchdog, QQuickWindow* window, QObject* appState)
{
    auto* state = qobject_cast<AppProvider*>(appState);
    // Frames swapped on the render thread arrive here queued, several at once: only the first counts.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = QObject::connect(window, &QQuickWindow::frameSwapped, watchdog, [watchdog, firstFrame] {
        // disconnect() succeeds once; a queued call that comes later gets false and leaves.
        if (!QObject::disconnect(*firstFrame))
            return;
        watchdog->mark(QStringLiteral("firstFrame"));
    });
    if (state) {
        auto arrived = std::make_shared<QMetaObject::Connection>();
        *arrived = QObject::connect(state, &AppProvider::changed, watchdog, [=] {
            if (state->startupPhase() != StartupPhase::ready || state->accounts().isEmpty()
                || ui::SolidAppFlow::instance().screen() != ui::SolidAppFlow::Screen::app)
                return;
            QObject::disconnect(*arrived);
            auto shown = std::make_shared<QMetaObject::Connection>();
            *shown = QObject::connect(window, &QQuickWindow::frameSwapped, watchdog, [watchdog, shown] {
                if (!QObject::disconnect(*shown))
                    return;
                watchdog->mark(QStringLiteral("accountsShown"));
            });
            // Asks for a frame: a window with nothing to redraw might swap none, and the mark
            // would wait.
            window->update();
        });
    }
    auto& writes = ui::SolidPendingWrites::instance();
    // Shared so the last state lasts between calls: a pending count going 1, 2, 1, 0 gives one
    // saveStarted and one saveDone.
    auto writing = std::make_shared<bool>(false);
    QObject::connect(&writes, &ui::SolidPendingWrites::pendingChanged, watchdog, [watchdog, writing, &writes] {
        const bool now = writes.pending() > 0;
        if (now == *writing)
            return;
        *writing = now;
        watchdog->mark(now ? QStringLiteral("saveStarted") : QStringLiteral("saveDone"));
    });
}

} // namespace tessary::host
