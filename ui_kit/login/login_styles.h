#pragma once

#include "ui_kit/login_services/button_style.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// "Login": shown.
class LoginButtonStyle : public SolidLoginButtonStyle {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LoginButtonStyle(QObject* parent = nullptr);
};

// "Register": shown.
class RegisterButtonStyle : public SolidLoginButtonStyle {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RegisterButtonStyle(QObject* parent = nullptr);
};

// "Info", opening the app's home page: hidden unless the app asks for it.
class InfoButtonStyle : public SolidLoginButtonStyle {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit InfoButtonStyle(QObject* parent = nullptr);
};

// "Continue", into the app without a login: offered only where the page may be left so.
class ContinueButtonStyle : public SolidLoginButtonStyle {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ContinueButtonStyle(QObject* parent = nullptr);
};

// The login page's colours in one mode; the defaults are the kit's theme of the seed colour.
class SolidLoginPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor background MEMBER _background NOTIFY changed)
    Q_PROPERTY(QColor card MEMBER _card NOTIFY changed)
    Q_PROPERTY(QColor cardBorder MEMBER _cardBorder NOTIFY changed)
    Q_PROPERTY(QColor title MEMBER _title NOTIFY changed)
    Q_PROPERTY(QColor text MEMBER _text NOTIFY changed)

public:
    explicit SolidLoginPalette(QObject* parent = nullptr) : SolidLoginPalette(false, parent) { }
    SolidLoginPalette(bool dark, QObject* parent);

    QColor background() const { return _background; }
    QColor card() const { return _card; }
    QColor cardBorder() const { return _cardBorder; }
    QColor title() const { return _title; }
    QColor text() const { return _text; }

Q_SIGNALS:
    void changed();

private:
    QColor _background;
    QColor _card;
    QColor _cardBorder;
    QColor _title;
    QColor _text;
};

// The login page's light and dark palettes.
class SolidLoginTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SolidLoginPalette* light READ light WRITE setLight NOTIFY changed)
    Q_PROPERTY(SolidLoginPalette* dark READ dark WRITE setDark NOTIFY changed)

public:
    explicit SolidLoginTheme(QObject* parent = nullptr);

    SolidLoginPalette* light() const { return _light; }
    void setLight(SolidLoginPalette* palette);
    SolidLoginPalette* dark() const { return _dark; }
    void setDark(SolidLoginPalette* palette);
    // The palette of a mode: dark when the theme mode is dark, or system on a dark desktop.
    Q_INVOKABLE SolidLoginPalette* paletteFor(bool darkMode) const { return darkMode ? _dark : _light; }

Q_SIGNALS:
    void changed();

private:
    SolidLoginPalette* _light;
    SolidLoginPalette* _dark;
};

} // namespace tessary::ui
