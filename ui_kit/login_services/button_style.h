#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// How the embedding app wants one of the login page's buttons: shown or not, its label and tip,
// and colours (unset: the button's own Material colours).
class SolidLoginButtonStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("use one of the named button styles")
    Q_PROPERTY(bool visible MEMBER _visible NOTIFY changed)
    Q_PROPERTY(QString label MEMBER _label NOTIFY changed)
    Q_PROPERTY(QString tooltip MEMBER _tooltip NOTIFY changed)
    Q_PROPERTY(QColor background MEMBER _background NOTIFY changed)
    Q_PROPERTY(QColor foreground MEMBER _foreground NOTIFY changed)
    Q_PROPERTY(bool hasBackground READ hasBackground NOTIFY changed)
    Q_PROPERTY(bool hasForeground READ hasForeground NOTIFY changed)

public:
    bool visible() const { return _visible; }
    QString label() const { return _label; }
    QString tooltip() const { return _tooltip; }
    QColor background() const { return _background; }
    QColor foreground() const { return _foreground; }
    bool hasBackground() const { return _background.isValid(); }
    bool hasForeground() const { return _foreground.isValid(); }
    // Every setting of `other`, for holders that outlive the page that gave it.
    void copyFrom(const SolidLoginButtonStyle& other);

Q_SIGNALS:
    void changed();

protected:
    SolidLoginButtonStyle(bool visible, QString label, QString tooltip, QObject* parent);

private:
    bool _visible;
    QString _label;
    QString _tooltip;
    QColor _background;
    QColor _foreground;
};

// The key manager's "Change Security Key": shown. The login page hands it to SolidAuthHandler,
// which keeps it for the manager.
class ChangeKeyButtonStyle : public SolidLoginButtonStyle {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ChangeKeyButtonStyle(QObject* parent = nullptr);
};

} // namespace tessary::ui
