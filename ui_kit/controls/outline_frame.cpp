#include "ui_kit/controls/outline_frame.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tessary::ui {

OutlineFrame::OutlineFrame(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Texels to pixels one to one: sampled between pixels, the line would blur over two rows.
    setSmooth(false);
    connect(this, &OutlineFrame::changed, this, [this] { update(); });
}

template <class T> void OutlineFrame::set(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT changed();
}

void OutlineFrame::setColor(const QColor& color)
{
    set(_color, color);
}

void OutlineFrame::setLineWidth(qreal width)
{
    set(_lineWidth, width);
}

void OutlineFrame::setRadius(qreal radius)
{
    set(_radius, radius);
}

void OutlineFrame::setGapStart(qreal start)
{
    set(_gapStart, start);
}

void OutlineFrame::setGapWidth(qreal width)
{
    set(_gapWidth, width);
}

void OutlineFrame::paint(QPainter* painter)
{
    // The stroke runs on the path's middle: the path lies half a line inside the item.
    const qreal half = _lineWidth / 2;
    const QRectF box = boundingRect().adjusted(half, half, -half, -half);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const qreal r = std::clamp(_radius - half, 0.0, std::min(box.width(), box.height()) / 2);
    const qreal d = 2 * r;
    QPainterPath path;
    // Clockwise from the end of the gap (or the top-left corner) back to its start.
    const bool open = _gapWidth > 0;
    path.moveTo(open ? std::max(box.left() + r, _gapStart + _gapWidth) : box.left() + r, box.top());
    path.lineTo(box.right() - r, box.top());
    path.arcTo(QRectF(box.right() - d, box.top(), d, d), 90, -90);
    path.lineTo(box.right(), box.bottom() - r);
    path.arcTo(QRectF(box.right() - d, box.bottom() - d, d, d), 0, -90);
    path.lineTo(box.left() + r, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - d, d, d), 270, -90);
    path.lineTo(box.left(), box.top() + r);
    path.arcTo(QRectF(box.left(), box.top(), d, d), 180, -90);
    if (open)
        path.lineTo(std::max(box.left() + r, _gapStart), box.top());
    else
        path.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(_color, _lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

} // namespace tessary::ui
