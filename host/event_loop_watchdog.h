#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

class QQuickWindow;

namespace tessary::host {

// Measures how long the UI thread goes without turning its event loop, for the start-up
// benchmark: a timer ticks every few milliseconds; a late tick is a stall. Marks (first frame,
// accounts shown, save done) go as JSON lines to the file named by TESSARY_WATCHDOG_FILE, each with
// the wall-clock time, the longest stall since the previous mark and the peak memory so far.
class EventLoopWatchdog : public QObject {
    Q_OBJECT

public:
    static constexpr const char* fileVariable = "TESSARY_WATCHDOG_FILE";

    // Null unless the variable names a file.
    static EventLoopWatchdog* fromEnvironment(QObject* parent);

    explicit EventLoopWatchdog(const QString& path, QObject* parent = nullptr);

    // Writes one line: {"mark": name, "epochMs": …, "stallMs": …, "peakKb": …}; the stall resets.
    void mark(const QString& name);
    double longestStallMs() const { return _longestMs; }

private:
    void tick();

    QFile _file;
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _lastNs = 0;
    double _longestMs = 0;
};

// The start-up marks: "firstFrame"; "accountsShown", the first frame after the accounts arrived
// in the app's frame; "saveStarted" and "saveDone" around every pod write.
void markStartUp(EventLoopWatchdog* watchdog, QQuickWindow* window, QObject* appState);

} // namespace tessary::host
