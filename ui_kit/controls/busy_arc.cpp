/*
 * Turns elapsed time into the angles of a spinning arc and paints it on a timer of its own.
 * Changes of running state, visibility, scene or window visibility lead to reconsider(), the one
 * place that starts and stops the timer. A tick only requests a repaint; paint() reads the clock,
 * so a late or dropped frame does not slow the motion.
 */
#include "ui_kit/controls/busy_arc.h"

#include <QEasingCurve>
#include <QPainter>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tessary::ui {

namespace {

constexpr qint64 kPhaseMs = 700; // growing, or shrinking
constexpr qint64 kTurnMs = 6 * kPhaseMs; // two full turns
constexpr double kMinSpan = 10;
constexpr double kMaxSpan = 300;

} // namespace

// At 1400 ms one cycle is complete: base is 290, turn is 240 and tail is 0, so the arc starts at
// 530 - 360 = 170° and spans 10°. Just before, tail was nearing 290 with base 0, so nothing jumps.
BusyArcAngles busyArcAngles(qint64 elapsedMs)
{
    // Each grow-and-shrink leaves the arc's tail (kMaxSpan - kMinSpan) further on.
    const qint64 cycle = elapsedMs / (2 * kPhaseMs);
    const qint64 inCycle = elapsedMs % (2 * kPhaseMs);
    const double base = std::fmod(double(cycle) * (kMaxSpan - kMinSpan), 360.0);
    const double turn = 720.0 * double(elapsedMs % kTurnMs) / double(kTurnMs);
    double tail = 0;
    double head = 0;
    if (inCycle < kPhaseMs) {
        const double p = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(double(inCycle) / kPhaseMs);
        head = kMinSpan + p * (kMaxSpan - kMinSpan);
    } else {
        const double p = QEasingCurve(QEasingCurve::InQuad).valueForProgress(double(inCycle - kPhaseMs) / kPhaseMs);
        tail = p * (kMaxSpan - kMinSpan);
        head = kMaxSpan;
    }
    return {std::fmod(base + tail + turn, 360.0), head - tail};
}

int busyArcFrameMs(qreal refreshRate)
{
    // An unknown rate, given as 0, counts as 60. Rounding up keeps within the limit: 60 Hz and 144
    // Hz both give 17 ms, 50 Hz gives 20 ms.
    const qreal rate = refreshRate > 0 ? std::min<qreal>(refreshRate, 60) : 60;
    return int(std::ceil(1000 / rate));
}

BusyArc::BusyArc(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    _frames.setTimerType(Qt::PreciseTimer);
    connect(&_frames, &QTimer::timeout, this, [this] {
        if (window() && window()->isExposed())
            update();
    });
}

void BusyArc::setColor(const QColor& color)
{
    if (_color == color)
        return;
    _color = color;
    update();
    emit colorChanged();
}

void BusyArc::setRunning(bool running)
{
    if (_running == running)
        return;
    _running = running;
    emit runningChanged();
    reconsider();
}

void BusyArc::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        // Without this, a window the item has left would go on triggering reconsider().
        disconnect(_windowShown);
        if (data.window)
            _windowShown = connect(data.window, &QWindow::visibilityChanged, this, &BusyArc::reconsider);
    }
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        reconsider();
}

void BusyArc::reconsider()
{
    const QWindow* shownIn = window();
    const bool onView = _running && isVisible() && shownIn && shownIn->visibility() != QWindow::Hidden
        && shownIn->visibility() != QWindow::Minimized;
    // Past this point the state really changes, so animatingChanged is not emitted twice for the
    // same state.
    if (onView == _frames.isActive())
        return;
    if (onView) {
        // The clock is started once and runs on through pauses.
        if (!_clock.isValid())
            _clock.start();
        const QScreen* screen = shownIn->screen();
        _frames.start(busyArcFrameMs(screen ? screen->refreshRate() : 0));
        update();
    } else {
        _frames.stop();
    }
    emit animatingChanged();
}

void BusyArc::paint(QPainter* painter)
{
    if (!_running)
        return;
    const qreal size = std::min(width(), height());
    // A 48-pixel item gets a 4-pixel pen and a 44-pixel square inset by 2, which keeps the whole
    // stroke inside.
    const qreal penWidth = std::ceil(size / 12);
    QPen pen(_color);
    pen.setWidthF(penWidth);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    const QRectF bounds(
        (width() - size + penWidth) / 2, (height() - size + penWidth) / 2, size - penWidth, size - penWidth);
    const BusyArcAngles arc = busyArcAngles(_clock.isValid() ? _clock.elapsed() : 0);
    // QPainter counts sixteenths of a degree, counter-clockwise.
    painter->drawArc(bounds, int(std::lround(-arc.start * 16)), int(std::lround(-arc.span * 16)));
}

} // namespace tessary::ui
