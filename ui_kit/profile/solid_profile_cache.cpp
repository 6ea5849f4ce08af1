/*
 * Keeps a name, a picture and a privacy choice per owner as strings in a preferences store, the
 * picture as Base64. The public methods pick a key prefix and go through read, write and remove,
 * which handle two key forms: the percent-encoded one in use and the older raw one.
 * SolidProfileService fills the notifier from here through prime and writes back what it loads or
 * saves.
 */
#include "ui_kit/profile/solid_profile_cache.h"

#include "platform/preferences_store.h"

#include <QUrl>

#include <stdexcept>

namespace tessary::ui {
namespace {

const QString kName = QStringLiteral("veltrix_profile_name_");
const QString kAvatar = QStringLiteral("veltrix_profile_avatar_");
const QString kPrivacy = QStringLiteral("veltrix_profile_privacy_");

[[noreturn]] void cannotStore(const QString& key)
{
    throw std::runtime_error(QStringLiteral("the preferences could not keep %1").arg(key).toStdString());
}

} // namespace

SolidProfileCache::SolidProfileCache(std::shared_ptr<platform::PreferencesStore> store) : _store(std::move(store)) { }

SolidProfileCache& SolidProfileCache::instance()
{
    static SolidProfileCache* cache = new SolidProfileCache;
    return *cache;
}

// An owner "a/b" becomes "a%2Fb" after the prefix, while "local" has nothing to encode, so both
// key forms are the same for it.
QString SolidProfileCache::key(const QString& prefix, const QString& owner)
{
    return prefix + QString::fromLatin1(QUrl::toPercentEncoding(owner));
}

platform::PreferencesStore& SolidProfileCache::store() const
{
    if (_store)
        return *_store;
    return *platform::preferences();
}

std::optional<QString> SolidProfileCache::read(const QString& prefix, const QString& owner)
{
    const QString encoded = key(prefix, owner);
    if (std::optional<QString> value = store().getString(encoded))
        return value;
    const QString legacy = prefix + owner;
    if (legacy == encoded)
        return std::nullopt;
    std::optional<QString> old = store().getString(legacy);
    // The raw entry goes only after its value is stored under the encoded key, so a failed write
    // loses nothing and the move is tried again at the next read.
    if (old && store().setString(encoded, *old))
        store().remove(legacy);
    return old;
}

void SolidProfileCache::write(const QString& prefix, const QString& owner, const QString& value)
{
    const QString encoded = key(prefix, owner);
    if (!store().setString(encoded, value))
        cannotStore(encoded);
    // A raw entry left behind could come back through read once the encoded one is gone.
    if (prefix + owner != encoded)
        store().remove(prefix + owner);
}

void SolidProfileCache::remove(const QString& prefix, const QString& owner)
{
    const QString encoded = key(prefix, owner);
    bool removed = store().remove(encoded);
    // The call stands before && so that it runs even when the first removal failed.
    if (prefix + owner != encoded)
        removed = store().remove(prefix + owner) && removed;
    if (!removed)
        cannotStore(encoded);
}

void SolidProfileCache::prime(SolidProfileNotifier& notifier, const QString& owner)
{
    // Values the notifier already holds win over the stored copy.
    if (!notifier.hasDisplayName())
        if (const std::optional<QString> name = displayName(owner))
            notifier.setDisplayName(*name);
    if (!notifier.hasAvatar()) {
        const QByteArray png = avatar(owner);
        if (!png.isEmpty())
            notifier.setAvatar(png);
    }
}

void SolidProfileCache::writeDisplayName(const QString& text, const QString& owner)
{
    if (text.trimmed().isEmpty())
        remove(kName, owner);
    else
        write(kName, owner, text);
}

void SolidProfileCache::writeAvatar(const QByteArray& png, const QString& owner)
{
    if (png.isEmpty())
        remove(kAvatar, owner);
    else
        write(kAvatar, owner, QString::fromLatin1(png.toBase64()));
}

void SolidProfileCache::clear(const QString& owner)
{
    remove(kName, owner);
    remove(kAvatar, owner);
}

std::optional<QString> SolidProfileCache::displayName(const QString& owner)
{
    std::optional<QString> name = read(kName, owner);
    if (name && name->trimmed().isEmpty())
        return std::nullopt;
    return name;
}

QByteArray SolidProfileCache::avatar(const QString& owner)
{
    const std::optional<QString> text = read(kAvatar, owner);
    if (!text)
        return {};
    // Text that is not valid Base64 reads as no picture instead of a partly decoded one.
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

std::optional<QString> SolidProfileCache::privacy(const QString& webId)
{
    return read(kPrivacy, webId);
}

void SolidProfileCache::writePrivacy(SolidProfilePrivacy privacy, const QString& webId)
{
    write(kPrivacy, webId, privacyName(privacy));
}

} // namespace tessary::ui
