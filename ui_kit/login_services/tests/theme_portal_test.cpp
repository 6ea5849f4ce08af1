// Runs in a private D-Bus session: a stand-in desktop portal answers the appearance setting, and
// the theme follows it and its changes; with no portal the window stays light.
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "ui_kit/login_services/theme_notifier.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace tessary::ui;

namespace {

// The portal's Settings interface as a desktop serves it (color-scheme: 0 none, 1 dark, 2 light).
class PortalSettings : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit PortalSettings(QObject* parent) : QDBusAbstractAdaptor(parent) { }
    uint scheme = 1;

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant());
        // Older portals wrap the value twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

template <class Done> bool waitUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST(ThemePortal, NobodyAnsweringMeansLight)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    auto source = makePortalColorScheme();
    // Give an answer time to arrive, should there be one.
    waitUntil([] { return false; });
    EXPECT_FALSE(source->prefersDark());
}

TEST(ThemePortal, TheDesktopsSchemeAndItsChangesAreFollowed)
{
    QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-in-portal");
    ASSERT_TRUE(desktop.isConnected());
    QObject root;
    auto* settings = new PortalSettings(&root);
    ASSERT_TRUE(desktop.registerObject("/org/freedesktop/portal/desktop", &root));
    ASSERT_TRUE(desktop.registerService("org.freedesktop.portal.Desktop"));

    tessary::platform::PlatformServices::provide<tessary::platform::PreferencesStore>(
        tessary::platform::makeMemoryPreferencesStore());
    SolidThemeNotifier& theme = SolidThemeNotifier::instance();
    theme.setColorSchemeSource(makePortalColorScheme());
    theme.setThemeMode("system");
    ASSERT_TRUE(waitUntil([&] { return theme.dark(); }));

    const auto announce = [&](uint scheme) {
        settings->scheme = scheme;
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        desktop.send(signal);
    };
    announce(2);
    EXPECT_TRUE(waitUntil([&] { return !theme.dark(); }));
    announce(1);
    EXPECT_TRUE(waitUntil([&] { return theme.dark(); }));
    // Another setting of the same group changes nothing.
    QDBusMessage other = QDBusMessage::createSignal(
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
    other << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("accent-color")
          << QVariant::fromValue(QDBusVariant(0u));
    desktop.send(other);
    announce(0); // no preference is light
    EXPECT_TRUE(waitUntil([&] { return !theme.dark(); }));
    // Light mode ignores the desktop.
    theme.setThemeMode("light");
    announce(1);
    waitUntil([&] { return theme.platformDark(); });
    EXPECT_TRUE(theme.platformDark());
    EXPECT_FALSE(theme.dark());
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "theme_portal_test.moc"
