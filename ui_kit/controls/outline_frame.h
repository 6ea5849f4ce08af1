#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// The rounded frame of an outlined field, open on its top edge where the floated label sits. One
// painted path: frames cut from clipped copies of a rectangle showed seams and steps where the
// clips met on a box at a fractional position.
class OutlineFrame : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    // The opening in the top edge, from the left; none while its width is 0.
    Q_PROPERTY(qreal gapStart READ gapStart WRITE setGapStart NOTIFY changed)
    Q_PROPERTY(qreal gapWidth READ gapWidth WRITE setGapWidth NOTIFY changed)

public:
    explicit OutlineFrame(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    qreal lineWidth() const { return _lineWidth; }
    void setLineWidth(qreal width);
    qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    qreal gapStart() const { return _gapStart; }
    void setGapStart(qreal start);
    qreal gapWidth() const { return _gapWidth; }
    void setGapWidth(qreal width);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    template <class T> void set(T& member, const T& value);

    QColor _color = Qt::black;
    qreal _lineWidth = 1;
    qreal _radius = 4;
    qreal _gapStart = 0;
    qreal _gapWidth = 0;
};

} // namespace tessary::ui
