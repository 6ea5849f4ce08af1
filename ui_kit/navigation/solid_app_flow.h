#pragma once

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Which of the window's top-level screens is in front. The root QML shows the screen this names;
// the login flow, the setup screen and logout move between them. Screens never push each other.
class SolidAppFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Screen screen READ screen NOTIFY screenChanged)
    // For the setup screen: what the structure test found missing, as given to showSetup.
    Q_PROPERTY(QVariantMap setupInfo READ setupInfo NOTIFY screenChanged)
    // The screen by name ("login", "setup", "app"): QML cannot read enum values in lower case.
    Q_PROPERTY(QString screenName READ screenName NOTIFY screenChanged)

public:
    enum class Screen { login, setup, app };
    Q_ENUM(Screen)

    static SolidAppFlow& instance();
    static SolidAppFlow* create(QQmlEngine*, QJSEngine*);

    Screen screen() const { return _screen; }
    QVariantMap setupInfo() const { return _setupInfo; }
    QString screenName() const;

    Q_INVOKABLE void showLogin();
    Q_INVOKABLE void showSetup(const QVariantMap& info);
    Q_INVOKABLE void showApp();

Q_SIGNALS:
    void screenChanged();

private:
    SolidAppFlow() = default;
    void set(Screen screen, QVariantMap info);

    Screen _screen = Screen::login;
    QVariantMap _setupInfo;
};

} // namespace tessary::ui
