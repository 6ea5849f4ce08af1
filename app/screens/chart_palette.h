#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tessary {

// The colours the charts draw an account type in. Each type has its own hue at two tones per
// scheme: both stand at least 3:1 off the page, and the two stand 3:1 off each other, so that
// neighbouring bands drawn in different shades show apart for readers who see no hue.
class ChartPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static QRgb colour(int typeIndex, int shade, bool dark);
    Q_INVOKABLE static QColor band(int typeIndex, int shade, bool dark)
    {
        return QColor::fromRgb(colour(typeIndex, shade, dark));
    }
};

} // namespace tessary
