// The yardstick of the start-up figures: the least a Qt Quick program does to show a window of
// Tessary's size with a line of text. It writes the same marks as the program's watchdog
// (TESSARY_WATCHDOG_FILE): "firstFrame" with the longest stall of its event loop until then and
// its peak memory.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

namespace {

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

const char* const kWindow = R"(
import QtQuick
Window {
    width: 1280
    height: 800
    visible: true
    color: "#fdf8fd"
    Text {
        anchors.centerIn: parent
        text: "Tessary"
        font.pixelSize: 22
    }
}
)";

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QFile marks(qEnvironmentVariable("TESSARY_WATCHDOG_FILE"));
    if (!marks.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return 2;

    // A late tick of a 2 ms timer is a stall, as the program's watchdog counts it.
    QElapsedTimer clock;
    clock.start();
    qint64 lastNs = 0;
    double longestMs = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(2);
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        longestMs = std::max(longestMs, double(now - lastNs) / 1e6 - 2);
        lastNs = now;
    };
    QObject::connect(&ticks, &QTimer::timeout, &app, tick);
    ticks.start();

    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(kWindow));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    auto first = std::make_shared<QMetaObject::Connection>();
    *first = QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&, first] {
        if (!QObject::disconnect(*first))
            return; // a later frame, queued before the first was seen
        tick();
        const QJsonObject line{{QStringLiteral("mark"), QStringLiteral("firstFrame")},
            {QStringLiteral("epochMs"), QDateTime::currentMSecsSinceEpoch()}, {QStringLiteral("stallMs"), longestMs},
            {QStringLiteral("peakKb"), peakMemoryKb()}};
        marks.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        marks.flush();
    });
    return app.exec();
}
