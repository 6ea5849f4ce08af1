#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Notifications between two users of the app through their pods: a pair key per partner (handed
// over once as an invite encrypted with the reader's public key) and, in the partner's pod, an
// outbox for the reader encrypted with that key.
namespace tessary::pod {

struct PodNotification {
    QString id;
    QString senderWebId;
    QString recipientWebId;
    QString title;
    std::optional<QString> content;
    qint64 priority = 0;
    qint64 timestamp = 0;
    bool readStatus = false;

    // A notification object as other clients write it; an absent id is made from the timestamp
    // and the sender.
    static PodNotification fromJson(const QJsonObject& json);
    // The keys in their fixed order, compact.
    QByteArray toJson() const;
};

// The 16-hex-digit id of a user in file names: the WebID without scheme, fragment and trailing
// "/", hashed; empty for an empty WebID.
QString derivePairId(const QString& webId);

struct NotificationPairKey {
    QByteArray key; // 32 bytes
    QString partnerWebId;
};

struct InvitePayload {
    QByteArray key;
    QString outboxUrl;
    QString senderWebId;
};

class NotificationPairKeyManager {
public:
    // The invite decrypted with the user's private key; nothing (logged) when it does not open.
    static QCoro::Task<std::optional<InvitePayload>> decryptInvitePayload(QString inviteText);
    static QCoro::Task<void> saveKey(QByteArray key, QString partnerWebId);
    static QCoro::Task<std::optional<NotificationPairKey>> loadKey(QString partnerWebId);
    static QString localKeyUrlFor(const QString& partnerWebId);
};

class NotificationPairOutbox {
public:
    // Nothing from a missing or blank outbox.
    static QCoro::Task<QList<PodNotification>> readNotifications(QString url, QByteArray key);
    // The notifications of an outbox document (throws when it does not open with the key).
    static QList<PodNotification> decryptOutbox(const QByteArray& document, const QByteArray& key);
};

// Where a partner keeps the outbox for the user of `readerWebId`.
QString partnerOutboxUrl(const QString& partnerWebId, const QString& readerWebId);

// Accepts pending invites, then reads every known partner's outbox; per-file failures are logged
// and skipped.
QCoro::Task<QList<PodNotification>> fetchNotifications();

} // namespace tessary::pod
