#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Draws picture bytes (PNG, JPEG) over the item: filling a circle when `round` (cut to a centred
// square first), else stretched over the whole item (the crop viewer sizes it to the image).
class SolidProfileImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool round READ round WRITE setRound NOTIFY roundChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY sourceChanged)

public:
    explicit SolidProfileImage(QQuickItem* parent = nullptr);

    QByteArray source() const { return _source; }
    void setSource(const QByteArray& source);
    bool round() const { return _round; }
    void setRound(bool round);
    bool valid() const { return !_image.isNull(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();
    void roundChanged();

private:
    QByteArray _source;
    QImage _image;
    bool _round = true;
};

} // namespace tessary::ui
