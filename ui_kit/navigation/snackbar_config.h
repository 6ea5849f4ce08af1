#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// The floating messages' settings from the embedding app: the colours of a plain message (unset:
// the theme's inverse surface) and how long a message stays when its caller names no duration.
class SnackbarConfig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor textColor MEMBER _textColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor MEMBER _backgroundColor NOTIFY changed)
    Q_PROPERTY(int durationMs MEMBER _durationMs NOTIFY changed)
    Q_PROPERTY(bool showCloseIcon MEMBER _showCloseIcon NOTIFY changed)
    Q_PROPERTY(bool hasTextColor READ hasTextColor NOTIFY changed)
    Q_PROPERTY(bool hasBackgroundColor READ hasBackgroundColor NOTIFY changed)

public:
    static constexpr int defaultDurationMs = 3000;

    using QObject::QObject;

    QColor textColor() const { return _textColor; }
    QColor backgroundColor() const { return _backgroundColor; }
    int durationMs() const { return _durationMs; }
    bool showCloseIcon() const { return _showCloseIcon; }
    void copyFrom(const SnackbarConfig& other);
    bool hasTextColor() const { return _textColor.isValid(); }
    bool hasBackgroundColor() const { return _backgroundColor.isValid(); }

Q_SIGNALS:
    void changed();

private:
    QColor _textColor;
    QColor _backgroundColor;
    int _durationMs = defaultDurationMs;
    bool _showCloseIcon = true;
};

} // namespace tessary::ui
