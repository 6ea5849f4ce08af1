#pragma once

#include "ui_kit/login_services/shared_instance.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tessary::ui {

// The desktop's light/dark preference. Nothing until it is known (and when nobody answers).
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    virtual std::optional<bool> prefersDark() const = 0;
Q_SIGNALS:
    void changed();
};

// The XDG desktop portal's appearance setting "color-scheme" (1 = prefer dark), read over the
// session bus and followed through the portal's SettingChanged signal.
std::unique_ptr<ColorSchemeSource> makePortalColorScheme();

// Light, dark or following the desktop; kept in the preference "veltrix_theme_mode".
class SolidThemeNotifier : public QObject, public SharedInstance<SolidThemeNotifier> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString mode READ mode WRITE setThemeMode NOTIFY modeChanged)
    // What the window shows: dark for "dark", or for "system" when the desktop prefers dark.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool platformDark READ platformDark NOTIFY darkChanged)
    // The theme button shows where a press leads.
    Q_PROPERTY(QString toggleTooltip READ toggleTooltip NOTIFY darkChanged)
    Q_PROPERTY(QString toggleIcon READ toggleIcon NOTIFY darkChanged)

public:
    // The QML singleton starts from the stored mode.
    static SolidThemeNotifier* create(QQmlEngine* qml, QJSEngine* js);

    // Replaces the desktop's preference (tests; the first use otherwise asks the portal).
    void setColorSchemeSource(std::unique_ptr<ColorSchemeSource> source);

    QString mode() const { return _mode; }
    bool dark() const { return _mode == QLatin1String("dark") || (_mode == QLatin1String("system") && platformDark()); }
    bool platformDark() const;
    QString toggleTooltip() const;
    QString toggleIcon() const;

    // Reads the stored mode (any other value than "light", "dark" or "system" is "system").
    Q_INVOKABLE void initialize();
    // Light or dark → system; system → the opposite of the desktop's.
    Q_INVOKABLE void toggleTheme();
    Q_INVOKABLE void setThemeMode(const QString& mode);
    QString toggleTarget() const;

Q_SIGNALS:
    void modeChanged();
    void darkChanged();

private:
    friend class SharedInstance<SolidThemeNotifier>;
    SolidThemeNotifier() = default;
    ColorSchemeSource* source() const;

    QString _mode = QStringLiteral("system");
    mutable std::unique_ptr<ColorSchemeSource> _source;
    bool _initialised = false;
};

} // namespace tessary::ui
