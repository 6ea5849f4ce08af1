#pragma once

#include "ui_kit/profile/solid_profile_cache.h"
#include "ui_kit/profile/solid_profile_notifier.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tessary::ui {

// The profile in the pod's "profile" folder of the app: a name and a picture, encrypted when
// private, plain and publicly readable when public; mirrored in the notifier and the cache.
// Loading logs its failures; the saves raise them (the editor reports them).
class SolidProfileService {
public:
    // The logged-in WebID, or nothing without a valid login.
    using OwnerSource = std::function<QCoro::Task<std::optional<QString>>()>;

    SolidProfileService(SolidProfileNotifier& notifier, SolidProfileCache& cache, OwnerSource owner = {});
    static SolidProfileService& instance();

    SolidProfileNotifier& notifier() const { return _notifier; }

    // True when everything the pod holds was read (the failures are logged either way).
    QCoro::Task<bool> loadProfile(bool ifOwnerChanged = false);
    QCoro::Task<void> saveDisplayName(QString text);
    QCoro::Task<void> saveAvatar(QByteArray png);
    QCoro::Task<void> deleteAvatar();
    QCoro::Task<void> setPrivacy(SolidProfilePrivacy privacy);
    QCoro::Task<void> ensureProfileFolder();
    // On logout: forgets the folder check and the owner, empties the notifier and the local copy.
    void clearCache();

    static QString folderPath(); // relative to the app folder
    // What the app's first screen reads of the profile, below the app folder.
    static QStringList firstReads();
    static QString namePath();
    static QString avatarPath();

private:
    QCoro::Task<std::optional<QString>> currentOwner();
    QCoro::Task<bool> detectPrivacyFromPod(QString webId, quint64 generation);
    QCoro::Task<bool> loadDisplayName(QString webId, quint64 generation);
    QCoro::Task<bool> loadAvatar(QString webId, quint64 generation);
    QCoro::Task<void> writeDocument(QString path, QString turtle);
    QCoro::Task<void> writeFolderAcl();
    QString cacheOwner(const std::optional<QString>& webId) const;

    SolidProfileNotifier& _notifier;
    SolidProfileCache& _cache;
    OwnerSource _ownerSource;
    std::optional<QString> _lastOwner; // nothing: no load yet; empty: the last load had no login
    QString _lastWebId; // the last owner that was logged in
    bool _folderChecked = false;
    quint64 _generation = 0; // a new owner makes earlier loads' answers stale
};

} // namespace tessary::ui
