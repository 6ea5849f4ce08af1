#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The two profile documents in the pod, written and read.
namespace tessary::ui::profile_documents {

inline const QString kVcard = QStringLiteral("http://www.w3.org/2006/vcard/ns#");

// Subject: the WebID, or "#me" when it is empty.
QString displayNameTurtle(const QString& webId, const QString& name);
QString avatarTurtle(const QString& webId, const QByteArray& png);

// The first non-empty FOAF name of any subject, else the first non-empty vCard full name.
std::optional<QString> displayNameFrom(const QString& turtle);
// The first photo value, when it is a Base64 data address; raises on Base64 that does not decode.
std::optional<QString> photoValueFrom(const QString& turtle);
QByteArray avatarBytesFrom(const QString& photoValue);

} // namespace tessary::ui::profile_documents
