#pragma once

#include "pod/core/pod_exceptions.h"
#include "pod/keys/key_derivation.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tessary::pod {

inline const QString kSetUpElsewhereMessage = QStringLiteral(
    "The pod was set up from elsewhere meanwhile, with another security key. Enter that security key.");

// A first setup found that another one gave the pod its keys meanwhile, under another security key.
class PodSetUpElsewhereException : public PodException {
public:
    explicit PodSetUpElsewhereException(const QString& message)
            : PodException("PodSetUpElsewhereException", message) { }
};

// The security key and the keys under it, process-wide. The security key and the master key live
// in memory once set or read from the secure store; the key files are read once and cached.
class KeyManager {
public:
    static QCoro::Task<bool> hasSecurityKey();
    static QCoro::Task<void> setSecurityKey(QString securityKey);
    static QCoro::Task<void> changeSecurityKey(QString currentKey, QString newKey);
    static QCoro::Task<void> forgetSecurityKey();
    static QCoro::Task<void> clear(bool keepStoredSecurityKey = false);
    // Creates the key files of a new pod; when another setup created them first, verifies the key
    // against those instead (PodSetUpElsewhereException when it is not theirs).
    static QCoro::Task<void> initPodKeys(QString securityKey);

    static QCoro::Task<QByteArray> getMasterKey();
    static QCoro::Task<QString> getVerificationKey();
    static QCoro::Task<QString> getPrivateKey();

    // The key in force for the path afterwards: `key`, or the one another process stored first.
    static QCoro::Task<QByteArray> addIndividualKey(QByteArray key, QString path, bool isFile = true);
    static QCoro::Task<std::optional<QByteArray>> getIndividualKey(QString url);
    // Whether the pod's key file has a key for the URL; needs no security key.
    static QCoro::Task<bool> holdsIndividualKey(QString url);
    static QCoro::Task<void> removeIndividualKey(QString path);
    // Keys that other users shared with the current user (their entries in the user's shared-keys
    // file, decrypted with the user's private key on first use).
    static QCoro::Task<std::optional<QByteArray>> getSharedIndividualKey(QString url);
    static QCoro::Task<void> removeSharedIndividualKey(QString url);

    static QCoro::Task<PodAppKey> verifyAppSecurityKey(QString appFolderUrl, QString securityKey);

    // Folders whose inherited key was confirmed in this process (emptied by clear).
    static QSet<QString>& confirmedKeyFolders();
    // Where a security-key change stages its outcome (read with the key files on every start).
    static QString stagedKeyChangeUrl();
    // Whether the key files' cache is held (for tests of clear).
    static bool hasCachedKeyFiles();
    // Awaited just before a security key is derived from: lets a test hold the derivation there.
    static void setDerivationGate(std::function<QCoro::Task<void>()> gate);
};

} // namespace tessary::pod
