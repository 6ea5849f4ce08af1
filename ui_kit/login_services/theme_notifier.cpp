/*
 * Combines the chosen mode with the desktop's preference to decide whether the window is dark. The
 * portal source asks once over the session bus without blocking and then follows change signals;
 * both paths end in take(), whose changed() the notifier passes on as darkChanged. That source is
 * made on the first call that needs the desktop's answer, unless one was set before. The stored
 * mode is read once by initialize(), and not at all if setThemeMode() ran first.
 */
#include "ui_kit/login_services/theme_notifier.h"

#include "platform/preferences_store.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDebug>

namespace tessary::ui {
namespace {

const QString preferenceKey = QStringLiteral("veltrix_theme_mode");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants, by version.
QVariant unwrap(QVariant value)
{
    // Peels variants until a plain value is left, so a number wrapped once or twice comes out the
    // same.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

class PortalColorScheme : public ColorSchemeSource {
    Q_OBJECT
public:
    PortalColorScheme()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus the preference stays empty, which platformDark() turns into light.
        if (!bus.isConnected())
            return;
        // The slot's argument type must be known by name before the bus looks the slot up.
        qRegisterMetaType<QDBusVariant>();
        // Subscribed before the first read, so a change made while the answer is on its way is not
        // missed.
        if (!bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant))))
            qInfo().noquote() << "SolidThemeNotifier: cannot follow the desktop colour scheme";
        QDBusMessage read
            = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
        read << appearance << colorScheme;
        // Asked without waiting: the window opens light and turns dark when the answer comes.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
        // With this object as context, the callback is dropped if the source is destroyed before
        // the answer or the 2000 ms timeout.
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                qInfo().noquote() << "SolidThemeNotifier: no desktop colour scheme:" << watcher->error().message();
                return;
            }
            take(unwrap(reply.arguments().first()));
        });
    }

    std::optional<bool> prefersDark() const override { return _dark; }

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
    {
        if (group == appearance && key == colorScheme)
            take(unwrap(value.variant()));
    }

private:
    // Turns the portal's number into a preference: 1 gives true, 0 and 2 give false, and a value
    // that is no number gives nothing. An unchanged result sends no signal.
    void take(const QVariant& value)
    {
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        const std::optional<bool> dark = ok ? std::optional<bool>(scheme == 1) : std::nullopt;
        if (dark == _dark)
            return;
        _dark = dark;
        Q_EMIT changed();
    }

    std::optional<bool> _dark;
};

} // namespace

std::unique_ptr<ColorSchemeSource> makePortalColorScheme()
{
    return std::make_unique<PortalColorScheme>();
}

SolidThemeNotifier* SolidThemeNotifier::create(QQmlEngine* qml, QJSEngine* js)
{
    SolidThemeNotifier* notifier = SharedInstance<SolidThemeNotifier>::create(qml, js);
    notifier->initialize();
    return notifier;
}

void SolidThemeNotifier::setColorSchemeSource(std::unique_ptr<ColorSchemeSource> source)
{
    // Without a source yet, none is asked for just to compare.
    const bool wasDark = _source ? dark() : _mode == QLatin1String("dark");
    // Assigning deletes the previous source, and its connection ends with it.
    _source = std::move(source);
    // Forwarded in light and dark mode too, because platformDark and the button's icon also follow
    // the desktop.
    connect(_source.get(), &ColorSchemeSource::changed, this, &SolidThemeNotifier::darkChanged);
    if (dark() != wasDark)
        Q_EMIT darkChanged();
}

ColorSchemeSource* SolidThemeNotifier::source() const
{
    // Made here even from const getters, which is why the member is mutable.
    if (!_source) {
        _source = makePortalColorScheme();
        connect(_source.get(), &ColorSchemeSource::changed, this, &SolidThemeNotifier::darkChanged);
    }
    return _source.get();
}

bool SolidThemeNotifier::platformDark() const
{
    return source()->prefersDark().value_or(false);
}

void SolidThemeNotifier::initialize()
{
    // A second QML engine calls create() again; the guard keeps it from replacing the mode in use
    // with the stored one.
    if (_initialised)
        return;
    _initialised = true;
    const QString stored = platform::preferences()->getString(preferenceKey).value_or(QString());
    // Taken under the old mode, so a stored "dark" on a light desktop goes from false to true and
    // is announced.
    const bool wasDark = dark();
    const QString mode
        = (stored == QLatin1String("light") || stored == QLatin1String("dark")) ? stored : QStringLiteral("system");
    if (mode != _mode) {
        _mode = mode;
        Q_EMIT modeChanged();
    }
    if (dark() != wasDark)
        Q_EMIT darkChanged();
}

QString SolidThemeNotifier::toggleTarget() const
{
    // A press alternates between system and the desktop's opposite: on a dark desktop the modes
    // run system, light, system, and on a light one system, dark, system.
    if (_mode != QLatin1String("system"))
        return QStringLiteral("system");
    return platformDark() ? QStringLiteral("light") : QStringLiteral("dark");
}

void SolidThemeNotifier::toggleTheme()
{
    setThemeMode(toggleTarget());
}

void SolidThemeNotifier::setThemeMode(const QString& requested)
{
    const QString mode = (requested == QLatin1String("light") || requested == QLatin1String("dark"))
        ? requested
        : QStringLiteral("system");
    // Set before the early return, so a later initialize() cannot overwrite the mode chosen here,
    // even when it was already the current one.
    _initialised = true;
    if (mode == _mode)
        return;
    _mode = mode;
    platform::preferences()->setString(preferenceKey, mode);
    Q_EMIT modeChanged();
    Q_EMIT darkChanged(); // the button's target moves even when the colours stay
}

QString SolidThemeNotifier::toggleTooltip() const
{
    const QString target = toggleTarget();
    if (target == QLatin1String("dark"))
        return QStringLiteral("**Theme**\n\nSwitch to Dark Mode.");
    if (target == QLatin1String("light"))
        return QStringLiteral("**Theme**\n\nSwitch to Light Mode.");
    return QStringLiteral("**Theme**\n\nSwitch to System Mode.");
}

QString SolidThemeNotifier::toggleIcon() const
{
    const QString target = toggleTarget();
    if (target == QLatin1String("dark"))
        return QStringLiteral("dark_mode");
    if (target == QLatin1String("light"))
        return QStringLiteral("light_mode");
    // Here the target is system, so the icon hints at what the desktop would give.
    return platformDark() ? QStringLiteral("brightness_4") : QStringLiteral("brightness_5");
}

} // namespace tessary::ui

#include "theme_notifier.moc"
