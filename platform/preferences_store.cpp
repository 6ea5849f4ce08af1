#include "platform/preferences_store.h"

#include "platform/platform_services.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <map>

namespace tessary::platform {
namespace {

// Every value is kept as text (INI is text); the typed getters read it back and answer absent
// when the text is not of the asked type.
template <class Backend>
class TypedStore : public PreferencesStore {
public:
    explicit TypedStore(Backend backend) : m_backend(std::move(backend)) {}

    std::optional<QString> getString(const QString& key) const override
    {
        auto v = m_backend.read(key);
        if (!v || v->typeId() != QMetaType::QString)
            return std::nullopt;
        return v->toString();
    }
    std::optional<bool> getBool(const QString& key) const override
    {
        auto v = m_backend.read(key);
        if (!v)
            return std::nullopt;
        const QString text = v->toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
        return std::nullopt;
    }
    std::optional<double> getDouble(const QString& key) const override
    {
        auto v = m_backend.read(key);
        if (!v)
            return std::nullopt;
        bool ok = false;
        const double d = v->toString().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    std::optional<qint64> getInt(const QString& key) const override
    {
        auto v = m_backend.read(key);
        if (!v)
            return std::nullopt;
        bool ok = false;
        const qint64 i = v->toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(i) : std::nullopt;
    }

    bool setString(const QString& key, const QString& value) override { return m_backend.write(key, value); }
    bool setBool(const QString& key, bool value) override
    {
        return m_backend.write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    bool setDouble(const QString& key, double value) override
    {
        return m_backend.write(key, QString::number(value, 'g', 17));
    }
    bool setInt(const QString& key, qint64 value) override { return m_backend.write(key, QString::number(value)); }
    bool remove(const QString& key) override { return m_backend.erase(key); }

private:
    Backend m_backend;
};

class IniBackend {
public:
    explicit IniBackend(const QString& path) : m_settings(std::make_shared<QSettings>(path, QSettings::IniFormat)) {}

    std::optional<QVariant> read(const QString& key) const
    {
        m_settings->sync();
        const QVariant v = m_settings->value(key);
        if (!v.isValid())
            return std::nullopt;
        return QVariant(v.toString());
    }
    bool write(const QString& key, const QString& value)
    {
        m_settings->setValue(key, value);
        m_settings->sync();
        return m_settings->status() == QSettings::NoError;
    }
    bool erase(const QString& key)
    {
        m_settings->remove(key);
        m_settings->sync();
        return m_settings->status() == QSettings::NoError;
    }

private:
    std::shared_ptr<QSettings> m_settings;
};

class MemoryBackend {
public:
    std::optional<QVariant> read(const QString& key) const
    {
        auto it = m_values->find(key);
        if (it == m_values->end())
            return std::nullopt;
        return QVariant(it->second);
    }
    bool write(const QString& key, const QString& value)
    {
        (*m_values)[key] = value;
        return true;
    }
    bool erase(const QString& key)
    {
        m_values->erase(key);
        return true;
    }

private:
    std::shared_ptr<std::map<QString, QString>> m_values = std::make_shared<std::map<QString, QString>>();
};

} // namespace

QString defaultPreferencesPath()
{
    const QString overridden = qEnvironmentVariable("TESSARY_CONFIG_DIR");
    const QString dir = overridden.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tessary")
        : overridden;
    return QDir(dir).filePath(QStringLiteral("tessary.ini"));
}

std::shared_ptr<PreferencesStore> makeIniPreferencesStore(const QString& filePath)
{
    return std::make_shared<TypedStore<IniBackend>>(IniBackend(filePath));
}

std::shared_ptr<PreferencesStore> makeIniPreferencesStore()
{
    return makeIniPreferencesStore(defaultPreferencesPath());
}

std::shared_ptr<PreferencesStore> makeMemoryPreferencesStore()
{
    return std::make_shared<TypedStore<MemoryBackend>>(MemoryBackend());
}

std::shared_ptr<PreferencesStore> preferences()
{
    if (!PlatformServices::has<PreferencesStore>())
        PlatformServices::provide<PreferencesStore>(makeIniPreferencesStore());
    return PlatformServices::get<PreferencesStore>();
}

} // namespace tessary::platform
