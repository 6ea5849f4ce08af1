#include "ui_kit/navigation/solid_app_flow.h"

namespace tessary::ui {

SolidAppFlow& SolidAppFlow::instance()
{
    static auto* flow = new SolidAppFlow; // lives as long as the process, like the QML engine's use of it
    return *flow;
}

SolidAppFlow* SolidAppFlow::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QString SolidAppFlow::screenName() const
{
    switch (_screen) {
    case Screen::login:
        return QStringLiteral("login");
    case Screen::setup:
        return QStringLiteral("setup");
    case Screen::app:
        return QStringLiteral("app");
    }
    return QStringLiteral("login");
}

void SolidAppFlow::showLogin()
{
    set(Screen::login, {});
}
void SolidAppFlow::showSetup(const QVariantMap& info)
{
    set(Screen::setup, info);
}
void SolidAppFlow::showApp()
{
    set(Screen::app, {});
}

void SolidAppFlow::set(Screen screen, QVariantMap info)
{
    // A second showSetup with other findings must reach the screen too, so compare both.
    if (screen == _screen && info == _setupInfo)
        return;
    _screen = screen;
    _setupInfo = std::move(info);
    Q_EMIT screenChanged();
}

} // namespace tessary::ui
