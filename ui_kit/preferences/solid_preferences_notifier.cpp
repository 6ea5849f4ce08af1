/*
 * Holds the interface choices in memory and writes each change through to the preferences store.
 * Callers run initialize first, then setAppBarActions with the frame's buttons: that order lets a
 * stored layout be merged with the buttons, where the reverse would save the plain list over it. A
 * setter compares, updates the copy in memory, saves and then emits one changed signal. A failed
 * save is just logged, so the new choice still holds in memory.
 */
#include "ui_kit/preferences/solid_preferences_notifier.h"

#include "platform/preferences_store.h"

#include <QDebug>

#include <exception>

namespace tessary::ui {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

SolidPreferencesNotifier::SolidPreferencesNotifier(std::shared_ptr<platform::PreferencesStore> store, QObject* parent)
        : QObject(parent), _store(std::move(store))
{
}

SolidPreferencesNotifier& SolidPreferencesNotifier::instance()
{
    static auto* notifier = new SolidPreferencesNotifier; // lives as long as the process
    return *notifier;
}

SolidPreferencesNotifier* SolidPreferencesNotifier::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

// The registered preferences are looked up at each call rather than at construction, and must
// exist by then, since the pointer is dereferenced.
platform::PreferencesStore& SolidPreferencesNotifier::store() const
{
    return _store ? *_store : *platform::preferences();
}

void SolidPreferencesNotifier::initialize()
{
    if (_initialised)
        return;
    try {
        platform::PreferencesStore& prefs = store();
        // A key that was never stored reads as on, so a first run offers every mode.
        _config.themeModes.lightEnabled = prefs.getBool(key(lightKey)).value_or(true);
        _config.themeModes.darkEnabled = prefs.getBool(key(darkKey)).value_or(true);
        _config.themeModes.systemEnabled = prefs.getBool(key(systemKey)).value_or(true);
        _config.themeModes.smartToggle = prefs.getBool(key(smartToggleKey)).value_or(true);
        const std::optional<QString> stored = prefs.getString(key(actionsKey));
        if (stored && !stored->isEmpty()) {
            // Without the known buttons the text cannot be matched against them, so it waits in
            // _held as it stands; setAppBarActions merges it later.
            if (_defaults.isEmpty())
                _held = *stored;
            else
                _config.appBarActions = AppBarActions::fromJson(*stored, _defaults);
        }
        if (_config.appBarActions.isEmpty() && !_defaults.isEmpty())
            _config.appBarActions = _defaults;
        // Left unset when nothing is stored, so an absent choice stays distinct from an explicit
        // true.
        _config.menuInBottomBar = prefs.getBool(key(bottomBarKey));
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Error initializing preferences: ") + QString::fromUtf8(error.what());
    }
    // Set after a failed read too: what was read before the exception stays, the rest keeps its
    // defaults, and later calls do not try again.
    _initialised = true;
    Q_EMIT changed();
}

void SolidPreferencesNotifier::setConfig(const SolidPreferencesConfig& config)
{
    if (config == _config)
        return;
    _config = config;
    saveThemeModes();
    saveActions();
    saveMenuLayout();
    Q_EMIT changed();
}

void SolidPreferencesNotifier::setAppBarActions(const SolidAppBarActionItems& items)
{
    SolidAppBarActionItems next = items;
    // Runs for the first non-empty list: it becomes the defaults, and held text is used once and
    // then dropped. Later lists replace the layout as they come.
    if (_defaults.isEmpty()) {
        _defaults = items;
        if (_held) {
            next = AppBarActions::mergeStored(AppBarActions::parseUnchecked(*_held), _defaults);
            _held.reset();
        }
    }
    if (next == _config.appBarActions)
        return;
    _config.appBarActions = next;
    saveActions();
    Q_EMIT changed();
}

void SolidPreferencesNotifier::setMenuInBottomBar(std::optional<bool> inBottomBar)
{
    // Unset and true look the same to the frame but differ here, so going from one to the other
    // still saves and emits.
    if (inBottomBar == _config.menuInBottomBar)
        return;
    _config.menuInBottomBar = inBottomBar;
    saveMenuLayout();
    Q_EMIT changed();
}

QVariantList SolidPreferencesNotifier::appBarActionList() const
{
    QVariantList list;
    for (const SolidAppBarActionItem& item : _config.appBarActions)
        list.append(item.toMap());
    return list;
}

void SolidPreferencesNotifier::saveThemeModes()
{
    try {
        platform::PreferencesStore& prefs = store();
        const SolidThemeModeConfig& modes = _config.themeModes;
        // The && chain stops at the first refused value, so the keys after it keep what they held.
        const bool ok = prefs.setBool(key(lightKey), modes.lightEnabled)
            && prefs.setBool(key(darkKey), modes.darkEnabled) && prefs.setBool(key(systemKey), modes.systemEnabled)
            && prefs.setBool(key(smartToggleKey), modes.smartToggle);
        if (!ok)
            qWarning().noquote() << "Error saving theme mode config: the preferences store refused the value";
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Error saving theme mode config: ") + QString::fromUtf8(error.what());
    }
}

void SolidPreferencesNotifier::saveActions()
{
    try {
        // An empty layout removes the key, so the next start takes the frame's own list instead of
        // reading an empty one.
        const bool ok = _config.appBarActions.isEmpty()
            ? store().remove(key(actionsKey))
            : store().setString(key(actionsKey), AppBarActions::toJson(_config.appBarActions));
        if (!ok)
            qWarning().noquote() << "Error saving AppBar actions: the preferences store refused the value";
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Error saving AppBar actions: ") + QString::fromUtf8(error.what());
    }
}

void SolidPreferencesNotifier::saveMenuLayout()
{
    try {
        const bool ok = _config.menuInBottomBar ? store().setBool(key(bottomBarKey), *_config.menuInBottomBar)
                                                : store().remove(key(bottomBarKey));
        if (!ok)
            qWarning().noquote() << "Error saving menu layout preference: the preferences store refused the value";
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Error saving menu layout preference: ")
                + QString::fromUtf8(error.what());
    }
}

} // namespace tessary::ui
