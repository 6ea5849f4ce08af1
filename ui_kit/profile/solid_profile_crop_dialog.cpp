/*
 * Turns a picked picture into a round PNG through a dialog. The placement is the image's top-left
 * corner in viewer pixels plus a zoom; zoomBy and moveBy change it and clamp brings the corner
 * back into range. On confirm, visibleSquare converts the placement to image pixels and
 * cropToCircle draws that part. The PNG waits in _result until the dialog closes and show,
 * suspended meanwhile, hands it to its caller.
 */
#include "ui_kit/profile/solid_profile_crop_dialog.h"

#include "ui_kit/elements/dialogs.h"

#include <QBuffer>
#include <QDebug>
#include <QJSEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <stdexcept>

namespace tessary::ui {

QByteArray cropToCircle(const QImage& image, const QRectF& square, int size)
{
    if (image.isNull())
        throw std::runtime_error("the picture could not be read");
    if (square.width() <= 0 || square.height() <= 0)
        throw std::runtime_error("nothing of the picture is in view");
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and the clip keeps the corners from being drawn.
    out.fill(Qt::transparent);
    {
        // The painter has its own block so that it is finished before the image is saved.
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, size, size));
        painter.setClipPath(circle);
        painter.drawImage(QRectF(0, 0, size, size), image, square);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "PNG"))
        throw std::runtime_error("the PNG could not be written");
    return png;
}

// _image is decoded from _source, which works because _source is declared, and so initialised,
// first. Bytes that do not decode leave a null image; confirm then reports the failure.
SolidProfileCropDialog::SolidProfileCropDialog(QByteArray picture, QObject* parent)
        : QObject(parent), _source(std::move(picture)), _image(QImage::fromData(_source))
{
    _messageTimer.setSingleShot(true);
    _messageTimer.setInterval(4000);
    connect(&_messageTimer, &QTimer::timeout, this, [this] {
        _message.clear();
        Q_EMIT stateChanged();
    });
    if (!_image.isNull()) {
        _x = (kViewport - imageWidth()) / 2;
        _y = (kViewport - imageHeight()) / 2;
    }
}

qreal SolidProfileCropDialog::scale() const
{
    if (_image.isNull())
        return 1.0;
    // At zoom 1 the shorter side fills the viewer: 600 x 900 pixels give 300 / 600 = 0.5, drawn
    // 300 x 450.
    return kViewport / qreal(std::min(_image.width(), _image.height())) * _zoom;
}

void SolidProfileCropDialog::clamp()
{
    // A drawn width of 450 allows -150 to 0. The range relies on a zoom of at least 1, as
    // std::clamp needs a lower bound not above the upper one.
    _x = std::clamp(_x, kViewport - imageWidth(), 0.0);
    _y = std::clamp(_y, kViewport - imageHeight(), 0.0);
}

void SolidProfileCropDialog::zoomBy(qreal factor, qreal centerX, qreal centerY)
{
    if (_image.isNull() || factor <= 0)
        return;
    const qreal next = std::clamp(_zoom * factor, 1.0, kMaxZoom);
    if (next == _zoom)
        return;
    // The image point under the centre stays there.
    const qreal ratio = next / _zoom;
    // From zoom 1 to 2 about 150, an x of 0 becomes 150 - 150 * 2 = -150.
    _x = centerX - (centerX - _x) * ratio;
    _y = centerY - (centerY - _y) * ratio;
    _zoom = next;
    clamp();
    Q_EMIT placementChanged();
}

void SolidProfileCropDialog::moveBy(qreal dx, qreal dy)
{
    if (_image.isNull())
        return;
    _x += dx;
    _y += dy;
    clamp();
    Q_EMIT placementChanged();
}

QRectF SolidProfileCropDialog::visibleSquare() const
{
    const qreal s = scale();
    // A 600 x 900 picture at zoom 1, centred at y = -75, shows the 600-pixel square from (0, 150).
    return QRectF(-_x / s, -_y / s, kViewport / s, kViewport / s);
}

void SolidProfileCropDialog::showMessage(const QString& text)
{
    _message = text;
    _messageTimer.start();
    Q_EMIT stateChanged();
}

void SolidProfileCropDialog::confirm()
{
    if (_working)
        return;
    _working = true;
    Q_EMIT stateChanged();
    try {
        _result = cropToCircle(_image, visibleSquare());
        _working = false;
        Q_EMIT stateChanged();
        Q_EMIT closeRequested();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Crop failed: " + QString::fromUtf8(error.what());
        // No signal is needed here, since showMessage emits stateChanged.
        _working = false;
        showMessage(QStringLiteral("Failed to crop image"));
    }
}

void SolidProfileCropDialog::cancel()
{
    _result.reset();
    Q_EMIT closeRequested();
}

QCoro::Task<std::optional<QByteArray>> SolidProfileCropDialog::show(QPointer<QQuickItem> context, QByteArray picture)
{
    QPointer<SolidProfileCropDialog> model(new SolidProfileCropDialog(std::move(picture)));
    // The model has no parent, so without this the QML engine could take ownership and collect it.
    QJSEngine::setObjectOwnership(model.data(), QJSEngine::CppOwnership);
    QVariantMap properties;
    properties.insert(QStringLiteral("crop"), QVariant::fromValue<QObject*>(model.data()));
    co_await showDialog(context, QStringLiteral("ProfileCropDialog"), properties);
    std::optional<QByteArray> result;
    if (model) {
        result = model->result();
        model->deleteLater();
    }
    co_return result;
}

} // namespace tessary::ui
