/*
 * Keeps settings as plain text behind one typed front, which turns booleans and numbers into
 * strings on the way in and parses them on the way out. The front is joined at compile time to a
 * backend that only reads, writes and erases strings: one goes to a QSettings file, the other to a
 * map in memory. preferences() hands out the store registered with PlatformServices and registers
 * the file-backed one when there is none yet.
 */
#include "platform/preferences_store.h"

#include "platform/platform_services.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <map>

namespace tessary::platform {
namespace {

// Every value is kept as text (INI is text); the typed getters read it back and answer absent
// when the text is not of the asked type.
template <class Backend> class TypedStore : public PreferencesStore {
public:
    explicit TypedStore(Backend backend) : _backend(std::move(backend)) { }

    std::optional<QString> getString(const QString& key) const override
    {
        auto v = _backend.read(key);
        if (!v || v->typeId() != QMetaType::QString)
            return std::nullopt;
        return v->toString();
    }
    std::optional<bool> getBool(const QString& key) const override
    {
        auto v = _backend.read(key);
        if (!v)
            return std::nullopt;
        const QString text = v->toString();
        // Only these two exact spellings count, the ones setBool writes; "1" or "True" in a file
        // edited by hand reads as absent, not as false.
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
        return std::nullopt;
    }
    std::optional<double> getDouble(const QString& key) const override
    {
        auto v = _backend.read(key);
        if (!v)
            return std::nullopt;
        bool ok = false;
        const double d = v->toString().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    std::optional<qint64> getInt(const QString& key) const override
    {
        auto v = _backend.read(key);
        if (!v)
            return std::nullopt;
        bool ok = false;
        // The whole text must be an integer: "2.5" is absent here though getDouble reads it, while
        // 3.0 saved by setDouble is stored as "3" and can be read either way.
        const qint64 i = v->toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(i) : std::nullopt;
    }

    bool setString(const QString& key, const QString& value) override { return _backend.write(key, value); }
    bool setBool(const QString& key, bool value) override
    {
        return _backend.write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    bool setDouble(const QString& key, double value) override
    {
        // 17 significant digits are enough for any double to come back bit for bit: 0.1 is stored
        // as 0.10000000000000001, which parses to the same value. Fewer digits could change it.
        return _backend.write(key, QString::number(value, 'g', 17));
    }
    bool setInt(const QString& key, qint64 value) override { return _backend.write(key, QString::number(value)); }
    bool remove(const QString& key) override { return _backend.erase(key); }

private:
    Backend _backend;
};

// The preferences name the user's pod and hold cached figures: the folder and the file are the
// user's alone. The file is made 0600 before QSettings first writes it; its saves keep the mode.
QString privateFile(const QString& path)
{
    ensureOwnPrivateFolder(QFileInfo(path).path());
    QFile file(path);
    // A file that is there keeps its contents and only has its mode set. NewOnly refuses to open
    // an existing file, so one that appears after this check is not truncated.
    if (file.exists())
        file.setPermissions(kPrivateFile);
    else if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.setPermissions(kPrivateFile);
    return path;
}

class IniBackend {
public:
    // privateFile runs while the argument is evaluated, so the folder and the file have their
    // modes before QSettings sees the path.
    explicit IniBackend(const QString& path)
            : _settings(std::make_shared<QSettings>(privateFile(path), QSettings::IniFormat))
    {
    }

    std::optional<QVariant> read(const QString& key) const
    {
        // Syncing first picks up what another process has saved to the file since the last access.
        _settings->sync();
        const QVariant v = _settings->value(key);
        if (!v.isValid())
            return std::nullopt;
        // Whatever type QSettings answers with is turned into text, which is what the type check
        // in getString expects.
        return QVariant(v.toString());
    }
    bool write(const QString& key, const QString& value)
    {
        _settings->setValue(key, value);
        // setValue changes only the copy in memory. The sync writes it to disk, and the status has
        // to be read after it for the result to speak of the file.
        _settings->sync();
        return _settings->status() == QSettings::NoError;
    }
    bool erase(const QString& key)
    {
        _settings->remove(key);
        _settings->sync();
        return _settings->status() == QSettings::NoError;
    }

private:
    // QSettings cannot be copied or moved, so the pointer is what lets this backend be passed by
    // value into TypedStore.
    std::shared_ptr<QSettings> _settings;
};

class MemoryBackend {
public:
    std::optional<QVariant> read(const QString& key) const
    {
        auto it = _values->find(key);
        if (it == _values->end())
            return std::nullopt;
        return QVariant(it->second);
    }
    bool write(const QString& key, const QString& value)
    {
        (*_values)[key] = value;
        return true;
    }
    bool erase(const QString& key)
    {
        // Erasing a key that is not there also succeeds.
        _values->erase(key);
        return true;
    }

private:
    std::shared_ptr<std::map<QString, QString>> _values = std::make_shared<std::map<QString, QString>>();
};

} // namespace

QString defaultPreferencesPath()
{
    const QString overridden = qEnvironmentVariable("TESSARY_CONFIG_DIR");
    // An empty variable counts as unset. An override is used as it stands, with no "tessary"
    // folder added, and opening the store sets that very folder to 0700.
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
    // A host or test that wants another store must provide it before the first call here. Callers
    // that already hold a pointer keep the old store if the registration changes later.
    if (!PlatformServices::has<PreferencesStore>())
        PlatformServices::provide<PreferencesStore>(makeIniPreferencesStore());
    return PlatformServices::get<PreferencesStore>();
}

} // namespace tessary::platform
