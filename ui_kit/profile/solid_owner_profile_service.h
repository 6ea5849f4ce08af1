#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace tessary::ui {

// The public profile (name and picture) of another pod's owner, by WebID, kept in memory once
// read. A private or missing profile reads as nothing.
class SolidOwnerProfileService {
public:
    static SolidOwnerProfileService& instance();

    QCoro::Task<std::optional<QString>> displayNameOf(QString webId);
    QCoro::Task<QByteArray> avatarOf(QString webId);
    // Forgets both maps.
    void clearCache();

private:
    QCoro::Task<std::optional<QString>> readPublic(QString webId, QString path);

    QHash<QString, std::optional<QString>> _names;
    QHash<QString, QByteArray> _avatars;
};

} // namespace tessary::ui
