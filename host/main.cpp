// tessary: the desktop program. Opens the one window, registers the machine's services and hands
// over to the app's root screen.
#include "host/desktop_services.h"
#include "host/event_loop_watchdog.h"
#include "host/single_instance.h"
#include "host/warm_fonts.h"
#include "host/warm_graphics.h"
#include "host/when_true.h"
#include "host/window_icon.h"

#include "app/services/app_provider.h"
#include "app/services/pod_service.h"
#include "app/shell/app_settings.h"
#include "auth/utils/http.h"
#include "auth/utils/tls_trust.h"
#include "platform/platform_services.h"
#include "platform/window_manager.h"
#include "pod/session/login_pod_session.h"
#include "ui_kit/guard/solid_window_close_guard.h"
#include "ui_kit/login/login_settings.h"
#include "ui_kit/profile/solid_profile_service.h"
#include "ui_kit/security_key/security_key_notifier.h"
#include "ui_kit/window/solid_window_size.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>

using namespace tessary;

int main(int argc, char** argv)
{
    // Answered before any display or service is touched: package checks and scripts ask it.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tessary %s\n", TESSARY_FULL_VERSION);
        return 0;
    }
    QGuiApplication::setApplicationName(QStringLiteral("tessary"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessary"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TESSARY_FULL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tessary.Tessary"));
    QGuiApplication app(argc, argv);
    // The libraries' notices are for debugging; QT_LOGGING_RULES="default.debug=true" shows them.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    app.setWindowIcon(host::windowIcon());

    // Before anything else, so the benchmark sees the whole start.
    auto* watchdog = host::EventLoopWatchdog::fromEnvironment(&app);

    host::SingleInstance instance;
    if (instance.signalRunning()) {
        std::fprintf(stderr, "Tessary is already running in this session: its window was brought to the front.\n");
        return 0;
    }

    host::registerPlatformServices();
    try {
        auth::trustExtraCaCertificates();
    } catch (const std::exception& e) {
        qWarning().noquote() << e.what();
    }
    // Outlives everything below that reaches the pod.
    pod::PodSession podSession(pod::loginSessionSetup(QString::fromLatin1(AppSettings::appFolder)));
    ui::SolidSecurityKeyCentralManager::instance();
    AppProvider state(std::make_shared<PodService>());

    QQmlApplicationEngine engine;
    // Our QML modules: beside the build tree's program, or where `cmake --install` put them.
    engine.addImportPath(QStringLiteral(TESSARY_QML_IMPORT_DIR));
    engine.addImportPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/tessary/qml")));
    engine.setInitialProperties({
        {QStringLiteral("appState"), QVariant::fromValue<QObject*>(&state)},
        {QStringLiteral("loginTitle"), AppSettings::loginTitle()},
        {QStringLiteral("homeLink"), QString::fromLatin1(AppSettings::homeLink)},
        {QStringLiteral("defaultServer"), ui::defaultPodServer()},
        {QStringLiteral("oidcClientId"), AppSettings::oidcClientId()},
        {QStringLiteral("redirectUris"), AppSettings::redirectUris()},
        {QStringLiteral("firstReads"),
            QStringList{QStringLiteral("data/") + PodService::kResourceName} + ui::SolidProfileService::firstReads()},
    });

    // The window is made once its QML types are read. They are read (imports, plugins, type
    // registration) on the QML loader's thread while this thread's event loop runs; held here,
    // the loaded types serve the engine's load below without being read again.
    const QUrl root(QStringLiteral("qrc:/Tessary/App/shell/TessaryApp.qml"));
    QQmlComponent types(&engine);
    // False when the window could not be made.
    const auto makeWindow = [&]() -> bool {
        if (types.isError()) {
            qWarning().noquote() << types.errorString();
            return false;
        }
        engine.load(root);
        auto* window
            = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        if (!window)
            return false;
        host::registerWindowServices(&engine, window);
        if (watchdog)
            host::markStartUp(watchdog, window, &state);
        instance.listen([] { platform::PlatformServices::get<platform::WindowManager>()->bringToFront(); });
        ui::SolidWindowCloseGuard::instance().enable(window);
        // Shown once its first screen is made: the first frame is that screen, never an empty window.
        new host::WhenTrue(window, "screenReady", [window] { ui::SolidWindowSize::instance().show(window); });
        return true;
    };
    types.loadUrl(root, QQmlComponent::Asynchronous);
    // Meanwhile this thread is free: it opens the fonts the first screen needs and loads the
    // graphics driver the window is about to make its surface with.
    QTimer::singleShot(0, &app, &host::warmFonts);
    QTimer::singleShot(0, &app, &host::warmGraphics);
    if (!types.isLoading()) {
        if (!makeWindow())
            return 1;
    } else {
        QObject::connect(&types, &QQmlComponent::statusChanged, &app, [&] {
            if (!types.isLoading() && !makeWindow())
                QCoreApplication::exit(1);
        });
    }

    const int code = app.exec();
    // The login's HTTP clients end, with their worker threads, before the application object does:
    // a request thread still at work while the application is torn down crashes the exit.
    auth::endAuthNetworks();
    return code;
}
