#pragma once

#include "ui_kit/scaffold/app_bar_actions.h"

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tessary::platform {
class PreferencesStore;
}

namespace tessary::ui {

struct SolidThemeModeConfig {
    bool lightEnabled = true;
    bool darkEnabled = true;
    bool systemEnabled = true;
    bool smartToggle = true;
    bool operator==(const SolidThemeModeConfig&) const = default;
};

struct SolidPreferencesConfig {
    SolidThemeModeConfig themeModes;
    SolidAppBarActionItems appBarActions;
    std::optional<bool> menuInBottomBar; // none reads as true
    bool operator==(const SolidPreferencesConfig&) const = default;
};

// The user's interface choices for the frame: the title-bar layout, where the pages sit on narrow
// windows and which theme modes are offered. The frame listens and redraws when they change.
class SolidPreferencesNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList appBarActions READ appBarActionList NOTIFY changed)
    Q_PROPERTY(bool menuInBottomBar READ menuInBottomBarForScaffold NOTIFY changed)
    Q_PROPERTY(bool initialised READ initialised NOTIFY changed)

public:
    static constexpr const char* actionsKey = "veltrix_appbar_actions";
    static constexpr const char* bottomBarKey = "veltrix_menu_in_bottom_bar";
    static constexpr const char* lightKey = "veltrix_light_mode_enabled";
    static constexpr const char* darkKey = "veltrix_dark_mode_enabled";
    static constexpr const char* systemKey = "veltrix_system_mode_enabled";
    static constexpr const char* smartToggleKey = "veltrix_smart_toggle";

    // Without a store the registered preferences are used.
    explicit SolidPreferencesNotifier(
        std::shared_ptr<platform::PreferencesStore> store = nullptr, QObject* parent = nullptr);
    static SolidPreferencesNotifier& instance();
    static SolidPreferencesNotifier* create(QQmlEngine*, QJSEngine*);

    // Reads the stored choices once; a stored layout read before the frame told its buttons is
    // held back and merged when they arrive.
    Q_INVOKABLE void initialize();
    bool initialised() const { return _initialised; }

    const SolidPreferencesConfig& config() const { return _config; }
    void setConfig(const SolidPreferencesConfig& config);
    // The first list given becomes the known defaults.
    void setAppBarActions(const SolidAppBarActionItems& items);
    void setMenuInBottomBar(std::optional<bool> inBottomBar);
    bool menuInBottomBarForScaffold() const { return _config.menuInBottomBar.value_or(true); }

    const SolidAppBarActionItems& appBarActions() const { return _config.appBarActions; }
    const SolidAppBarActionItems& knownDefaults() const { return _defaults; }
    bool holdsStoredText() const { return _held.has_value(); }
    QVariantList appBarActionList() const;

Q_SIGNALS:
    void changed();

private:
    platform::PreferencesStore& store() const;
    void saveThemeModes();
    void saveActions();
    void saveMenuLayout();

    std::shared_ptr<platform::PreferencesStore> _store;
    SolidPreferencesConfig _config;
    SolidAppBarActionItems _defaults;
    std::optional<QString> _held;
    bool _initialised = false;
};

} // namespace tessary::ui
