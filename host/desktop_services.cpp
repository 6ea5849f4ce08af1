#include "host/desktop_services.h"

#include "app/elements/quick_file_dialogs.h"
#include "auth/secure/keychain_secure_store.h"
#include "platform/clipboard.h"
#include "platform/package_info.h"
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"
#include "platform/window_manager.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>

namespace tessary::host {
namespace {

using platform::PlatformServices;

// The desktop's handler for the address: xdg-open, which honours $BROWSER where no desktop
// environment answers.
class DesktopUrlLauncher : public platform::UrlLauncher {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

class QuickWindowManager : public platform::WindowManager {
public:
    explicit QuickWindowManager(QQuickWindow* window) : _window(window) { }

    void bringToFront() override
    {
        if (!_window)
            return;
        if (_window->windowStates() & Qt::WindowMinimized)
            _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
        _window->show();
        _window->raise();
        _window->requestActivate();
    }

    void setAlwaysOnTop(bool onTop) override
    {
        if (_window)
            _window->setFlag(Qt::WindowStaysOnTopHint, onTop);
    }

    bool isFocused() const override { return _window && _window->isActive(); }
    QSize size() const override { return _window ? _window->size() : QSize(); }

    void setTitle(const QString& title) override
    {
        if (_window)
            _window->setTitle(title);
    }

private:
    QPointer<QQuickWindow> _window;
};

class SystemClipboard : public platform::Clipboard {
public:
    QString text() const override { return QGuiApplication::clipboard()->text(); }
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
};

} // namespace

void registerPlatformServices()
{
    PlatformServices::provide<platform::UrlLauncher>(std::make_shared<DesktopUrlLauncher>());
    PlatformServices::provide<platform::SecureStore>(auth::makeKeychainSecureStore());
    if (!PlatformServices::has<platform::PreferencesStore>())
        PlatformServices::provide<platform::PreferencesStore>(platform::makeIniPreferencesStore());
    PlatformServices::provide<platform::Clipboard>(std::make_shared<SystemClipboard>());
    PlatformServices::provide<platform::PackageInfo>(
        std::make_shared<platform::PackageInfo>(platform::PackageInfo{QCoreApplication::applicationName(),
            QStringLiteral(TESSARY_VERSION), QStringLiteral(TESSARY_FULL_VERSION).section(QLatin1Char('+'), 1)}));
}

void registerWindowServices(QQmlEngine* engine, QQuickWindow* window)
{
    PlatformServices::provide<platform::FileDialogs>(makeQuickFileDialogs(engine, window));
    PlatformServices::provide<platform::WindowManager>(std::make_shared<QuickWindowManager>(window));
}

} // namespace tessary::host
