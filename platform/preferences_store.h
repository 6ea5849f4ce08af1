#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace tessary::platform {

// Truth values, numbers and texts kept between runs on this machine.
class PreferencesStore {
public:
    static constexpr const char* serviceName = "preferences";
    virtual ~PreferencesStore() = default;

    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual std::optional<double> getDouble(const QString& key) const = 0;
    virtual std::optional<qint64> getInt(const QString& key) const = 0;

    // Writes are durable when they return true; false says the store could not keep the value.
    virtual bool setString(const QString& key, const QString& value) = 0;
    virtual bool setBool(const QString& key, bool value) = 0;
    virtual bool setDouble(const QString& key, double value) = 0;
    virtual bool setInt(const QString& key, qint64 value) = 0;
    virtual bool remove(const QString& key) = 0;
};

// QSettings in INI form: $TESSARY_CONFIG_DIR/tessary.ini when that variable is set, else the
// XDG config folder (~/.config/tessary/tessary.ini).
std::shared_ptr<PreferencesStore> makeIniPreferencesStore();
std::shared_ptr<PreferencesStore> makeIniPreferencesStore(const QString& filePath);
QString defaultPreferencesPath();

// Kept in memory only: for tests and for runs that must leave no trace.
std::shared_ptr<PreferencesStore> makeMemoryPreferencesStore();

// The registered store, or the INI store registered on first use.
std::shared_ptr<PreferencesStore> preferences();

} // namespace tessary::platform
