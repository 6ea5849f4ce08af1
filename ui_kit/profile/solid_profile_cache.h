#pragma once

#include "ui_kit/profile/solid_profile_notifier.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace tessary::platform {
class PreferencesStore;
}

namespace tessary::ui {

// The local copy of the profile in the preferences, per owner (a WebID, or "local" without a
// login), so it shows at once and without a login. Writes that the store cannot keep raise.
class SolidProfileCache {
public:
    // Without a store, the program's preferences.
    explicit SolidProfileCache(std::shared_ptr<platform::PreferencesStore> store = {});
    static SolidProfileCache& instance();

    static inline const QString kLocalOwner = QStringLiteral("local");

    // The preference key of `prefix` + owner. A WebID holds "/", which the INI store reads as a
    // group separator (and folds "//"), so the owner is percent-encoded.
    static QString key(const QString& prefix, const QString& owner);

    // Fills the empty fields of the notifier from the copy of `owner`.
    void prime(SolidProfileNotifier& notifier, const QString& owner);
    // Blank names and empty pictures remove the entry.
    void writeDisplayName(const QString& text, const QString& owner);
    void writeAvatar(const QByteArray& png, const QString& owner);
    // Removes the name and the picture of `owner`.
    void clear(const QString& owner);

    std::optional<QString> displayName(const QString& owner);
    QByteArray avatar(const QString& owner);

    // "public" or "private" as stored for a WebID, if any.
    std::optional<QString> privacy(const QString& webId);
    void writePrivacy(SolidProfilePrivacy privacy, const QString& webId);

private:
    platform::PreferencesStore& store() const;
    // The value under the encoded key, else under the key as written before the encoding (moved
    // over to the encoded one).
    std::optional<QString> read(const QString& prefix, const QString& owner);
    void write(const QString& prefix, const QString& owner, const QString& value);
    void remove(const QString& prefix, const QString& owner);

    std::shared_ptr<platform::PreferencesStore> _store;
};

} // namespace tessary::ui
