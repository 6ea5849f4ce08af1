#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessary::ui {

// The part of `image` inside `square` (image pixels), drawn `size` pixels wide, with everything
// outside the inscribed circle transparent, as PNG bytes. Raises when nothing can be drawn.
QByteArray cropToCircle(const QImage& image, const QRectF& square, int size = 512);

// The crop dialog: the picture in a square viewer that zooms (never below covering the viewer)
// and moves (never leaving the viewer uncovered) under a round mask.
class SolidProfileCropDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by SolidProfileCropDialog::show")
    Q_PROPERTY(QByteArray source READ source CONSTANT)
    Q_PROPERTY(int viewport READ viewport CONSTANT)
    Q_PROPERTY(qreal imageX READ imageX NOTIFY placementChanged)
    Q_PROPERTY(qreal imageY READ imageY NOTIFY placementChanged)
    Q_PROPERTY(qreal imageWidth READ imageWidth NOTIFY placementChanged)
    Q_PROPERTY(qreal imageHeight READ imageHeight NOTIFY placementChanged)
    Q_PROPERTY(qreal zoom READ zoom NOTIFY placementChanged)
    Q_PROPERTY(bool working READ working NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)

public:
    static constexpr int kViewport = 300;
    static constexpr qreal kMaxZoom = 8.0;

    explicit SolidProfileCropDialog(QByteArray picture, QObject* parent = nullptr);

    // Opens the dialog over the window of `context`: the cropped PNG, or nothing when cancelled.
    static QCoro::Task<std::optional<QByteArray>> show(QPointer<QQuickItem> context, QByteArray picture);

    QByteArray source() const { return _source; }
    int viewport() const { return kViewport; }
    qreal imageX() const { return _x; }
    qreal imageY() const { return _y; }
    qreal imageWidth() const { return _image.width() * scale(); }
    qreal imageHeight() const { return _image.height() * scale(); }
    qreal zoom() const { return _zoom; }
    bool working() const { return _working; }
    QString message() const { return _message; }
    bool decoded() const { return !_image.isNull(); }

    // Zooms by `factor` about a point of the viewer.
    Q_INVOKABLE void zoomBy(qreal factor, qreal centerX = kViewport / 2.0, qreal centerY = kViewport / 2.0);
    Q_INVOKABLE void moveBy(qreal dx, qreal dy);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    // The part of the picture the viewer shows, in image pixels.
    QRectF visibleSquare() const;
    const std::optional<QByteArray>& result() const { return _result; }

Q_SIGNALS:
    void placementChanged();
    void stateChanged();
    void closeRequested();

private:
    qreal scale() const;
    void clamp();
    void showMessage(const QString& text);

    QByteArray _source;
    QImage _image;
    qreal _zoom = 1.0;
    qreal _x = 0;
    qreal _y = 0;
    bool _working = false;
    QString _message;
    QTimer _messageTimer;
    std::optional<QByteArray> _result;
};

} // namespace tessary::ui
