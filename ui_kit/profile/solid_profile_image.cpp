/*
 * Decodes the picture once in setSource(), so that paint() only scales and clips the result; both
 * setters ignore an unchanged value and otherwise request a repaint.
 */
#include "ui_kit/profile/solid_profile_image.h"

#include <QPainter>
#include <QPainterPath>

namespace tessary::ui {

SolidProfileImage::SolidProfileImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SolidProfileImage::setSource(const QByteArray& source)
{
    if (source == _source)
        return;
    _source = source;
    // Empty or unreadable bytes give a null image: valid() is then false and paint() draws
    // nothing.
    _image = source.isEmpty() ? QImage() : QImage::fromData(source);
    Q_EMIT sourceChanged();
    update();
}

void SolidProfileImage::setRound(bool round)
{
    if (round == _round)
        return;
    _round = round;
    Q_EMIT roundChanged();
    update();
}

void SolidProfileImage::paint(QPainter* painter)
{
    if (_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF target(0, 0, width(), height());
    if (!_round) {
        painter->drawImage(target, _image);
        return;
    }
    const qreal side = std::min(_image.width(), _image.height());
    // A 400 x 300 image gives side 300 and a square starting at (50, 0).
    const QRectF square((_image.width() - side) / 2, (_image.height() - side) / 2, side, side);
    QPainterPath circle;
    circle.addEllipse(target);
    painter->setClipPath(circle);
    painter->drawImage(target, _image, square);
}

} // namespace tessary::ui
