/*
 * Moves the profile between the user's pod, the notifier that the UI shows and the local cache.
 * loadProfile shows the cached copy first, makes sure the pod folder exists, then reads privacy,
 * picture and name side by side and lets the pod's answers replace the copy. The save methods go
 * the other way: pod first when logged in, then notifier, then cache. _generation ties a running
 * load to its owner, so that late answers for an earlier owner are dropped. The notifier's privacy
 * decides how documents are written, so it must be set before writeDocument or writeFolderAcl
 * runs.
 */
#include "ui_kit/profile/solid_profile_service.h"

#include "auth/session/auth_session.h"
#include "pod/address/pod_paths.h"
#include "pod/format/acl_documents.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/encryption_status.h"
#include "ui_kit/profile/profile_documents.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

namespace tessary::ui {
namespace {

namespace docs = profile_documents;
using pod::PathType;

void logFailure(const char* where, const std::exception& error)
{
    qWarning().noquote() << QString::fromLatin1(where) + QString::fromUtf8(error.what());
}

QString appUrl(const QString& path)
{
    return pod::generateResourceUrlFromPath(PathType::relativeToApp, path);
}

QString folderUrl()
{
    return pod::getDirUrl(pod::appDirName() + QLatin1Char('/') + SolidProfileService::folderPath());
}

// Made outside coroutines: g++ 12 rejects the options' initializer lists inside them.
pod::AclOptions folderAcl(SolidProfilePrivacy privacy)
{
    pod::AclOptions options;
    options.isFile = false;
    // Public means read access alone. A private folder leaves publicAccess as the options come.
    if (privacy == SolidProfilePrivacy::public_)
        options.publicAccess = {pod::AccessMode::read};
    return options;
}

pod::WriteOptions documentOptions(bool encrypted)
{
    pod::WriteOptions options;
    options.encrypted = encrypted;
    // Saving a name or picture again writes to the same path, so an existing document must not
    // stop it.
    options.overwrite = true;
    options.createAcl = false; // the folder's document covers both files
    options.pathType = PathType::relativeToApp;
    return options;
}

QCoro::Task<std::optional<QString>> loginOwner()
{
    const bool loggedIn = co_await auth::isUserLoggedIn();
    // The WebID is asked for only once the login is confirmed.
    if (!loggedIn)
        co_return std::nullopt;
    co_return pod::loggedInWebId();
}

} // namespace

// An owner source, when given, replaces the login lookup in currentOwner; instance() passes none.
SolidProfileService::SolidProfileService(SolidProfileNotifier& notifier, SolidProfileCache& cache, OwnerSource owner)
        : _notifier(notifier), _cache(cache), _ownerSource(std::move(owner))
{
}

SolidProfileService& SolidProfileService::instance()
{
    static SolidProfileService* service
        = new SolidProfileService(SolidProfileNotifier::instance(), SolidProfileCache::instance());
    return *service;
}

QString SolidProfileService::folderPath()
{
    return QStringLiteral("profile");
}

QStringList SolidProfileService::firstReads()
{
    // These are the places a first loadProfile looks at: the folder, its access document and the
    // two profile documents.
    return {folderPath() + QLatin1Char('/'), folderPath() + QStringLiteral("/.acl"), namePath(), avatarPath()};
}

QString SolidProfileService::namePath()
{
    return folderPath() + QStringLiteral("/display-name.ttl");
}

QString SolidProfileService::avatarPath()
{
    return folderPath() + QStringLiteral("/avatar.ttl");
}

QCoro::Task<std::optional<QString>> SolidProfileService::currentOwner()
{
    std::optional<QString> owner;
    if (_ownerSource)
        owner = co_await _ownerSource();
    else
        owner = co_await loginOwner();
    // An empty WebID becomes no value, so callers need a single test for "not logged in".
    if (owner && owner->isEmpty())
        owner.reset();
    co_return owner;
}

QString SolidProfileService::cacheOwner(const std::optional<QString>& webId) const
{
    return webId ? *webId : SolidProfileCache::kLocalOwner;
}

// True means that the three pod reads succeeded, that there is no login, or that ifOwnerChanged
// found the same owner as last time. A failed owner lookup returns false and leaves the shown
// profile alone.
QCoro::Task<bool> SolidProfileService::loadProfile(bool ifOwnerChanged)
{
    std::optional<QString> webId;
    try {
        webId = co_await currentOwner();
    } catch (const std::exception& error) {
        logFailure("SolidProfileService.loadProfile: ", error);
        co_return false;
    }
    const QString owner = webId.value_or(QString());
    // _lastOwner without a value means nothing was loaded since the start or clearCache. That
    // differs from a load made without a login, which does set it.
    if (ifOwnerChanged && _lastOwner && *_lastOwner == owner)
        co_return true;
    // Another owner's values must not stay visible, and reads still running for that owner must
    // not land later. Reloading the same owner keeps what is shown while the pod answers.
    if (!_lastOwner || *_lastOwner != owner) {
        ++_generation;
        _notifier.clear();
    }
    _lastOwner = owner;
    const quint64 generation = _generation;
    try {
        _cache.prime(_notifier, owner.isEmpty() ? SolidProfileCache::kLocalOwner : owner);
    } catch (const std::exception& error) {
        // A cache that cannot be read costs only the early display; the pod is still asked.
        logFailure("SolidProfileCache.prime: ", error);
    }
    if (owner.isEmpty())
        co_return true;
    // This is not reset when a later load finds no login, so clearCache after a logout still knows
    // whose copy to erase.
    _lastWebId = owner;
    _notifier.setLoading(true);
    bool complete = false;
    try {
        // This comes before the reads because it sets the notifier's privacy from the remembered
        // choice, which detectPrivacyFromPod may then correct. If it raises, the three reads are
        // skipped.
        co_await ensureProfileFolder();
        // All three at once; each one logs its own failure and never raises.
        QCoro::Task<bool> privacy = detectPrivacyFromPod(owner, generation);
        QCoro::Task<bool> avatar = loadAvatar(owner, generation);
        QCoro::Task<bool> name = loadDisplayName(owner, generation);
        // The tasks are already running; these lines only collect their answers. Joining the
        // awaits with && would stop waiting for the rest after the first false.
        const bool privacyRead = co_await std::move(privacy);
        const bool avatarRead = co_await std::move(avatar);
        const bool nameRead = co_await std::move(name);
        complete = privacyRead && avatarRead && nameRead;
    } catch (const std::exception& error) {
        logFailure("SolidProfileService.loadProfile: ", error);
    }
    // If the owner changed meanwhile, the loading flag belongs to the newer load.
    if (generation == _generation)
        _notifier.setLoading(false);
    co_return complete;
}

QCoro::Task<bool> SolidProfileService::detectPrivacyFromPod(QString webId, quint64 generation)
{
    try {
        std::optional<SolidProfilePrivacy> detected;
        bool known = true;
        const QStringList paths{namePath(), avatarPath()};
        // The first document that exists decides, the name before the picture: with no name
        // document and a plain picture, the profile is public. When neither exists, nothing is set
        // and the privacy chosen by ensureProfileFolder stands.
        for (const QString& path : paths) {
            const pod::EncryptionStatus status = co_await pod::getFileEncryptionStatus(path, PathType::relativeToApp);
            if (status == pod::EncryptionStatus::notExist)
                continue;
            if (status == pod::EncryptionStatus::encrypted)
                detected = SolidProfilePrivacy::private_;
            else if (status == pod::EncryptionStatus::notEncrypted)
                detected = SolidProfilePrivacy::public_;
            else
                known = false;
            break;
        }
        // An outdated answer must reach neither the notifier nor the cache, though the method
        // still reports whether the read worked.
        if (detected && generation == _generation) {
            _notifier.setPrivacy(*detected);
            _cache.writePrivacy(*detected, webId);
        }
        co_return known;
    } catch (const std::exception& error) {
        logFailure("SolidProfileService._detectPrivacyFromPod: ", error);
    }
    co_return false;
}

QCoro::Task<bool> SolidProfileService::loadDisplayName(QString webId, quint64 generation)
{
    try {
        const pod::ResourceStatus status = co_await pod::checkResourceStatus(appUrl(namePath()));
        // A status other than these two says nothing about the name. Going on would treat it as
        // empty and wipe the shown and cached name.
        if (status != pod::ResourceStatus::exist && status != pod::ResourceStatus::notExist)
            throw std::runtime_error(
                (QStringLiteral("the name's document cannot be read: ") + pod::resourceStatusName(status))
                    .toStdString());
        QString name;
        if (status == pod::ResourceStatus::exist) {
            const QString turtle = co_await pod::readPod(namePath(), PathType::relativeToApp);
            name = docs::displayNameFrom(turtle).value_or(QString());
        }
        // A missing document gives an empty name, which also removes the cached entry, so a name
        // deleted elsewhere disappears here too.
        if (generation == _generation) {
            _notifier.setDisplayName(name);
            _cache.writeDisplayName(name, webId);
        }
        co_return true;
    } catch (const std::exception& error) {
        logFailure("SolidProfileService._loadDisplayName: ", error);
    }
    co_return false;
}

QCoro::Task<bool> SolidProfileService::loadAvatar(QString webId, quint64 generation)
{
    try {
        const pod::ResourceStatus status = co_await pod::checkResourceStatus(appUrl(avatarPath()));
        // As with the name, an unclear status must not pass for a missing picture and erase the
        // copy.
        if (status != pod::ResourceStatus::exist && status != pod::ResourceStatus::notExist)
            throw std::runtime_error(
                (QStringLiteral("the picture's document cannot be read: ") + pod::resourceStatusName(status))
                    .toStdString());
        QByteArray png;
        if (status == pod::ResourceStatus::exist) {
            const QString turtle = co_await pod::readPod(avatarPath(), PathType::relativeToApp);
            if (const std::optional<QString> photo = docs::photoValueFrom(turtle)) {
                // A photo value that cannot be decoded is logged and treated as no picture. The
                // read itself still counts as successful.
                try {
                    png = docs::avatarBytesFrom(*photo);
                } catch (const std::exception& error) {
                    logFailure("extractAvatarBytes: ", error);
                }
            }
        }
        if (generation == _generation) {
            _notifier.setAvatar(png);
            _cache.writeAvatar(png, webId);
        }
        co_return true;
    } catch (const std::exception& error) {
        logFailure("SolidProfileService._loadAvatar: ", error);
    }
    co_return false;
}

// Creates the folder and its access document where they are missing. The work is done once until
// clearCache; a run without a login or one that raises leaves _folderChecked false, so the next
// call tries again.
QCoro::Task<void> SolidProfileService::ensureProfileFolder()
{
    if (_folderChecked)
        co_return;
    const std::optional<QString> webId = co_await currentOwner();
    if (!webId)
        co_return;
    // Private is the fallback when no choice is remembered or the cache cannot be read.
    SolidProfilePrivacy privacy = SolidProfilePrivacy::private_;
    try {
        if (_cache.privacy(*webId) == QStringLiteral("public"))
            privacy = SolidProfilePrivacy::public_;
    } catch (const std::exception& error) {
        logFailure("SolidProfileService._loadPrivacyPreference: ", error);
    }
    _notifier.setPrivacy(privacy);
    const QString folder = folderUrl();
    const pod::ResourceStatus folderStatus = co_await pod::checkResourceStatus(folder, false);
    if (folderStatus == pod::ResourceStatus::notExist)
        co_await pod::createDir(folder);
    const QString aclUrl = pod::getResAclFile(folder, false);
    const pod::ResourceStatus aclStatus = co_await pod::checkResourceStatus(aclUrl);
    // An access document that already exists is left as it is; changing it is the job of
    // writeFolderAcl.
    if (aclStatus == pod::ResourceStatus::notExist)
        co_await pod::createResource(aclUrl, pod::genAclTurtle(folder, folderAcl(privacy)));
    _folderChecked = true;
}

QCoro::Task<void> SolidProfileService::writeFolderAcl()
{
    const QString folder = folderUrl();
    // Unlike ensureProfileFolder this writes without checking for an existing document, and it
    // takes the privacy from the notifier, so setPrivacy updates that first.
    co_await pod::createResource(
        pod::getResAclFile(folder, false), pod::genAclTurtle(folder, folderAcl(_notifier.privacy())));
}

QCoro::Task<void> SolidProfileService::writeDocument(QString path, QString turtle)
{
    // The first run may change the notifier's privacy, so the choice between plain and encrypted
    // is read after it.
    co_await ensureProfileFolder();
    const bool plain = _notifier.isPublic();
    co_await pod::writePod(path, turtle, documentOptions(!plain));
    if (!plain)
        co_return;
    // A key left for a file now stored plain would make every later read refuse the file.
    const QString url = appUrl(path);
    const bool keyed = co_await pod::KeyManager::holdsIndividualKey(url);
    if (keyed)
        co_await pod::KeyManager::removeIndividualKey(pod::extractResourcePathFromUrl(url));
}

// A pod failure is raised to the caller before the notifier or cache change, so the UI never shows
// a name the pod did not take. Without a login the name goes to the notifier and the local owner's
// cache entry.
QCoro::Task<void> SolidProfileService::saveDisplayName(QString text)
{
    const std::optional<QString> webId = co_await currentOwner();
    if (webId) {
        const QString turtle = docs::displayNameTurtle(*webId, text);
        co_await writeDocument(namePath(), turtle);
    }
    _notifier.setDisplayName(text);
    try {
        _cache.writeDisplayName(text, cacheOwner(webId));
    } catch (const std::exception& error) {
        // The name is already stored and shown at this point, so a cache failure is logged and not
        // reported as a failed save.
        logFailure("SolidProfileCache.writeDisplayName: ", error);
    }
}

// Follows the same order as saveDisplayName: a picture the pod refused leaves the shown one in
// place.
QCoro::Task<void> SolidProfileService::saveAvatar(QByteArray png)
{
    const std::optional<QString> webId = co_await currentOwner();
    if (webId) {
        const QString turtle = docs::avatarTurtle(*webId, png);
        co_await writeDocument(avatarPath(), turtle);
    }
    _notifier.setAvatar(png);
    try {
        _cache.writeAvatar(png, cacheOwner(webId));
    } catch (const std::exception& error) {
        logFailure("SolidProfileCache.writeAvatar: ", error);
    }
}

QCoro::Task<void> SolidProfileService::deleteAvatar()
{
    const std::optional<QString> webId = co_await currentOwner();
    if (webId) {
        const QString url = appUrl(avatarPath());
        const pod::ResourceStatus status = co_await pod::checkResourceStatus(url);
        // With no document there is nothing to delete, and the local copies are emptied all the
        // same.
        if (status == pod::ResourceStatus::exist) {
            co_await pod::deleteFile(url);
            co_await pod::deleteAclForResource(url);
        }
    }
    _notifier.setAvatar({});
    try {
        // Writing an empty picture removes the cache entry.
        _cache.writeAvatar({}, cacheOwner(webId));
    } catch (const std::exception& error) {
        logFailure("SolidProfileCache.writeAvatar: ", error);
    }
}

// Changes the visibility and stores the existing picture and name again in the new form. Without a
// login, or when the privacy is already the wanted one, nothing happens.
QCoro::Task<void> SolidProfileService::setPrivacy(SolidProfilePrivacy privacy)
{
    const std::optional<QString> webId = co_await currentOwner();
    if (!webId || privacy == _notifier.privacy())
        co_return;
    // This must run before the new privacy is set, because its first run overwrites the notifier's
    // privacy with the remembered one. The calls inside writeDocument then return at once.
    co_await ensureProfileFolder();
    _notifier.setPrivacy(privacy);
    try {
        _cache.writePrivacy(privacy, *webId);
    } catch (const std::exception& error) {
        logFailure("SolidProfileService._persistPrivacyPreference: ", error);
    }
    // The content comes from the notifier, not from a fresh pod read, and an empty field writes no
    // document.
    if (_notifier.hasAvatar()) {
        const QString turtle = docs::avatarTurtle(*webId, _notifier.avatar());
        co_await writeDocument(avatarPath(), turtle);
    }
    if (_notifier.hasDisplayName()) {
        const QString turtle = docs::displayNameTurtle(*webId, _notifier.displayName());
        co_await writeDocument(namePath(), turtle);
    }
    // The folder's access changes last, so when going public both documents are rewritten before
    // the folder is opened to readers.
    co_await writeFolderAcl();
}

void SolidProfileService::clearCache()
{
    // Another login has its own folder to check.
    _folderChecked = false;
    // Without a last owner, loadProfile loads again even when the same user returns and
    // ifOwnerChanged is set.
    _lastOwner.reset();
    // Reads still under way would otherwise fill the emptied notifier and cache again.
    ++_generation;
    _notifier.clear();
    // If no WebID was ever loaded there is no copy to erase; the entries of the "local" owner are
    // not touched.
    if (_lastWebId.isEmpty())
        return;
    try {
        // The remembered privacy stays, so ensureProfileFolder can start from it at the next
        // login.
        _cache.clear(_lastWebId);
    } catch (const std::exception& error) {
        logFailure("SolidProfileCache.clear: ", error);
    }
}

} // namespace tessary::ui
