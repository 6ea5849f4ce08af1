#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Where the spinning arc lies at a moment, in degrees clockwise from three o'clock.
struct BusyArcAngles {
    double start = 0;
    double span = 0;
};

// The indeterminate Material spinner: the arc grows from 10° to 300° and shrinks back, 700 ms
// each way, while the whole turns twice clockwise every 4.2 s.
BusyArcAngles busyArcAngles(qint64 elapsedMs);

// Milliseconds between frames: the display's rate, at most 60 frames a second.
int busyArcFrameMs(qreal refreshRate);

// The spinner of M3BusyIndicator. It draws a frame on its own timer, at the display's rate or
// less, and only while it runs, is visible and its window is on screen: a scene graph without
// vertical sync would otherwise redraw as fast as it can.
class BusyArc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // True while frames are being drawn.
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    explicit BusyArc(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    bool running() const { return _running; }
    void setRunning(bool running);
    bool animating() const { return _frames.isActive(); }

    void paint(QPainter* painter) override;

signals:
    void colorChanged();
    void runningChanged();
    void animatingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void reconsider();

    QColor _color = Qt::black;
    bool _running = false;
    QTimer _frames;
    QElapsedTimer _clock;
    QMetaObject::Connection _windowShown;
};

} // namespace tessary::ui
