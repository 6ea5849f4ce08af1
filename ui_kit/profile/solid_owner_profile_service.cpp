/*
 * Looks up another owner's name and picture through coroutines that answer from memory when they
 * can. On a miss, readPublic fetches the Turtle text, profile_documents extracts the value, and
 * the result is kept by WebID. An empty result is kept too, so the pod is not asked again until
 * clearCache.
 */
#include "ui_kit/profile/solid_owner_profile_service.h"

#include "pod/address/pod_paths.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "ui_kit/profile/profile_documents.h"
#include "ui_kit/profile/solid_profile_service.h"

#include <QDebug>

namespace tessary::ui {

SolidOwnerProfileService& SolidOwnerProfileService::instance()
{
    // Allocated once and not deleted, so the reference stays valid while the process shuts down.
    static SolidOwnerProfileService* service = new SolidOwnerProfileService;
    return *service;
}

// The strings are taken by value because the coroutine may outlive the caller's own strings once
// it suspends.
QCoro::Task<std::optional<QString>> SolidOwnerProfileService::readPublic(QString webId, QString path)
{
    const QString url = pod::getFileUrl(pod::appDirName() + QLatin1Char('/') + path, webId);
    try {
        const pod::ResourceStatus status = co_await pod::checkResourceStatus(url);
        if (status != pod::ResourceStatus::exist)
            co_return std::nullopt;
        const QString turtle = QString::fromUtf8(co_await pod::getResource(url));
        // Encrypted content cannot be read as a public profile, so it counts as no profile, just
        // like a missing file.
        if (pod::encryptionStatusFromContent(turtle, url) == pod::EncryptionStatus::encrypted)
            co_return std::nullopt;
        co_return turtle;
    } catch (const std::exception& error) {
        qWarning().noquote() << "SolidOwnerProfileService: " + QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SolidOwnerProfileService::displayNameOf(QString webId)
{
    // Asks contains first, because a stored empty name (already read, none found) must differ from
    // a WebID not read yet.
    if (_names.contains(webId))
        co_return std::optional<QString>(_names.value(webId));
    const std::optional<QString> turtle = co_await readPublic(webId, SolidProfileService::namePath());
    std::optional<QString> name;
    if (turtle)
        name = profile_documents::displayNameFrom(*turtle);
    _names.insert(webId, name);
    co_return name;
}

QCoro::Task<QByteArray> SolidOwnerProfileService::avatarOf(QString webId)
{
    if (_avatars.contains(webId))
        co_return QByteArray(_avatars.value(webId));
    const std::optional<QString> turtle = co_await readPublic(webId, SolidProfileService::avatarPath());
    QByteArray png;
    if (turtle) {
        // Picture text that does not decode raises; it is logged here and png stays empty, so the
        // caller simply gets no picture.
        try {
            if (const std::optional<QString> photo = profile_documents::photoValueFrom(*turtle))
                png = profile_documents::avatarBytesFrom(*photo);
        } catch (const std::exception& error) {
            qWarning().noquote() << "extractAvatarBytes: " + QString::fromUtf8(error.what());
        }
    }
    _avatars.insert(webId, png);
    co_return png;
}

void SolidOwnerProfileService::clearCache()
{
    _names.clear();
    _avatars.clear();
}

} // namespace tessary::ui
