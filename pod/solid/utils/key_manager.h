#pragma once

#include "pod/solid/utils/key_derivation.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary::pod {

// The security key and the keys below it, held once per process: the master key (derived from the
// security key and the pod's salt), the RSA private key stored under it, and the individual keys.
// A version 1 pod is moved to version 2 the first time its security key is verified.
namespace KeyManager {

// A usable, verified security key is known (from memory or the secure store). A stored key that no
// longer verifies is forgotten and the answer is false.
QCoro::Task<bool> hasSecurityKey();
// Verifies the key against the pod (SecurityKeyVerificationException when wrong) and keeps it.
QCoro::Task<void> setSecurityKey(QString securityKey);
QCoro::Task<void> changeSecurityKey(QString currentKey, QString newKey);
// Deletes the stored key and drops every secret held in memory; the pod files stay.
QCoro::Task<void> forgetSecurityKey();
// Also drops every cache of the key files (at logout).
QCoro::Task<void> clear(bool keepStoredSecurityKey = false);
// The key files of a new pod: encryption keys, individual keys (none yet) and the public key.
QCoro::Task<void> initPodKeys(QString securityKey);

QCoro::Task<QByteArray> getMasterKey();
QCoro::Task<QString> getVerificationKey();
QCoro::Task<QString> getPrivateKey();

QCoro::Task<void> addIndividualKey(QByteArray key, QString path, bool isFile = true);
QCoro::Task<std::optional<QByteArray>> getIndividualKey(QString url);
QCoro::Task<void> removeIndividualKey(QString path);

// Checks a security key against another app folder of the same user; nothing is kept or written.
QCoro::Task<PodAppKey> verifyAppSecurityKey(QString appFolderUrl, QString securityKey);

} // namespace KeyManager
} // namespace tessary::pod
