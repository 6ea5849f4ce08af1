#include "pod/solid/utils/key_manager.h"

#include "crypto/rsa.h"
#include "pod/solid/api/pod_requests.h"
#include "pod/solid/utils/encryption.h"
#include "pod/solid/utils/individual_key_manager.h"
#include "pod/solid/utils/key_files.h"
#include "pod/solid/utils/key_storage.h"
#include "pod/solid/utils/pod_exceptions.h"
#include "pod/solid/utils/pod_paths.h"

#include <QCoroFuture>
#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>

namespace tessary::pod::KeyManager {
namespace {

struct State {
    std::optional<QString> securityKey;
    std::optional<QByteArray> masterKey;
    std::optional<EncKeysFile> encKeys;
    std::optional<QString> privateKeyPem;
};

State& state()
{
    static State held;
    return held;
}

// QCoro 0.8 moves from a non-const lvalue given to co_return; held state is returned as a copy.
template <typename T>
T copyOf(const T& value)
{
    return value;
}

// CPU-heavy work (Argon2id, RSA key generation) off the event loop; its error comes back as thrown.
template <typename T>
QCoro::Task<T> offThread(std::function<T()> work)
{
    QFuture<std::pair<std::optional<T>, std::exception_ptr>> future = QtConcurrent::run([work]() {
        try {
            return std::pair<std::optional<T>, std::exception_ptr>{work(), nullptr};
        } catch (...) {
            return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, std::current_exception()};
        }
    });
    auto [value, error] = co_await future;
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*value);
}

void logError(const char* operation, const std::exception& error)
{
    qWarning().noquote() << QStringLiteral("KeyManager => %1 error: %2").arg(QLatin1String(operation), errorTypeName(error));
}

QCoro::Task<EncKeysFile> loadEncryptionKey()
{
    if (state().encKeys)
        co_return copyOf(*state().encKeys);
    try {
        try {
            currentWebId();
        } catch (const NotLoggedInException&) {
            throw std::runtime_error("Cannot load encryption keys: User is not logged in. Please login first to access "
                                     "encrypted resources.");
        }
        const QString url = getFileUrl(getEncKeyPath());
        const QByteArray body = co_await getResource(url);
        state().encKeys = parseEncKeysFile(QString::fromUtf8(body), url);
    } catch (const std::exception& error) {
        logError("loadEncryptionKey()", error);
        throw;
    }
    co_return copyOf(*state().encKeys);
}

QCoro::Task<VerifiedMasterKey> verifyAndDeriveOnPod(QString securityKey)
{
    const EncKeysFile file = co_await loadEncryptionKey();
    const std::function<VerifiedMasterKey()> verify = [securityKey, file]() { return verifyAndDerive(securityKey, file); };
    co_return co_await offThread(verify);
}

// Writes a fresh salt and version 2, then moves every individual key to the new master key.
QCoro::Task<QByteArray> rekeyToV2(QByteArray oldMasterKey, QString newSecurityKey)
{
    const EncKeysFile file = co_await loadEncryptionKey();
    co_await IndividualKeyManager::instance().loadIndividualKeys();
    const QString pem = state().privateKeyPem ? *state().privateKeyPem : decryptPrivateKey(file, oldMasterKey);
    const std::function<RekeyedFile()> rekey = [pem, newSecurityKey]() { return rekeyPrivateKey(pem, newSecurityKey); };
    const RekeyedFile rekeyed = co_await offThread(rekey);
    const QString url = getFileUrl(getEncKeyPath());
    const QString turtle = encKeysFileTurtle(url, rekeyed.file);
    co_await createResource(url, turtle);
    state().encKeys = rekeyed.file;
    state().privateKeyPem = pem;
    co_await IndividualKeyManager::instance().reEncryptIndividualKeys(oldMasterKey, rekeyed.masterKey);
    co_return rekeyed.masterKey;
}

QCoro::Task<QByteArray> resolveMasterKey(QString securityKey)
{
    const VerifiedMasterKey verified = co_await verifyAndDeriveOnPod(securityKey);
    if (verified.version >= 2)
        co_return verified.masterKey;
    qInfo().noquote() << "KeyManager => migrating POD keys to version 2";
    co_return co_await rekeyToV2(verified.masterKey, securityKey);
}

void dropSecrets()
{
    state().securityKey.reset();
    state().masterKey.reset();
}

} // namespace

QCoro::Task<bool> hasSecurityKey()
{
    std::optional<QString> key = state().securityKey;
    if (!key)
        key = co_await KeyStorage::readSecurityKey();
    if (!key)
        co_return false;
    try {
        currentWebId();
    } catch (const NotLoggedInException&) {
        co_return false;
    }
    bool failed = false;
    try {
        if (!state().masterKey)
            state().masterKey = co_await resolveMasterKey(*key);
        state().securityKey = key;
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("KeyManager => hasSecurityKey() error: ") + errorTypeName(error);
        failed = true;
    }
    if (failed) {
        co_await forgetSecurityKey();
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> setSecurityKey(QString securityKey)
{
    if (co_await hasSecurityKey()) {
        qInfo().noquote() << "Security key already set, do nothing.";
        co_return;
    }
    const QByteArray master = co_await resolveMasterKey(securityKey);
    state().securityKey = securityKey;
    state().masterKey = master;
    co_await KeyStorage::writeSecurityKey(securityKey);
}

QCoro::Task<QByteArray> getMasterKey()
{
    if (state().masterKey)
        co_return copyOf(*state().masterKey);
    std::optional<QString> key = state().securityKey;
    if (!key)
        key = co_await KeyStorage::readSecurityKey();
    if (!key)
        throw std::runtime_error("You must first set the security key!");
    std::exception_ptr wrongKey;
    try {
        state().masterKey = co_await resolveMasterKey(*key);
        state().securityKey = key;
        co_return copyOf(*state().masterKey);
    } catch (const SecurityKeyVerificationException&) {
        wrongKey = std::current_exception();
    }
    co_await forgetSecurityKey();
    std::rethrow_exception(wrongKey);
}

QCoro::Task<QString> getVerificationKey()
{
    co_return (co_await loadEncryptionKey()).verificationKey;
}

QCoro::Task<QString> getPrivateKey()
{
    if (state().privateKeyPem)
        co_return copyOf(*state().privateKeyPem);
    const EncKeysFile file = co_await loadEncryptionKey();
    const QByteArray master = co_await getMasterKey();
    state().privateKeyPem = decryptPrivateKey(file, master);
    co_return copyOf(*state().privateKeyPem);
}

QCoro::Task<void> changeSecurityKey(QString currentKey, QString newKey)
{
    const VerifiedMasterKey current = co_await verifyAndDeriveOnPod(currentKey);
    const QByteArray master = co_await rekeyToV2(current.masterKey, newKey);
    state().securityKey = newKey;
    state().masterKey = master;
    co_await KeyStorage::writeSecurityKey(newKey);
}

QCoro::Task<void> forgetSecurityKey()
{
    co_await KeyStorage::deleteSecurityKey(); // logs its own failure, never raises
    dropSecrets();
    state().privateKeyPem.reset();
    IndividualKeyManager::instance().clearDecryptedKeys();
    qInfo().noquote() << "KeyManager => forgetSecurityKey() cleared all sensitive data from memory";
}

QCoro::Task<void> clear(bool keepStoredSecurityKey)
{
    if (!keepStoredSecurityKey)
        co_await forgetSecurityKey();
    dropSecrets();
    state().encKeys.reset();
    state().privateKeyPem.reset();
    IndividualKeyManager::instance().clear();
    qInfo().noquote() << "KeyManager => clear() completed - all sensitive data cleared";
}

QCoro::Task<void> initPodKeys(QString securityKey)
{
    co_await clear();
    state().securityKey = securityKey;
    try {
        const QByteArray salt = generateSalt();
        const std::function<DerivedKeys()> derive = [securityKey, salt]() { return deriveKeys(securityKey, salt); };
        const DerivedKeys keys = co_await offThread(derive);
        const std::function<crypto::RsaKeyPair()> generate = []() { return crypto::generateRsaKeyPair(2048); };
        const crypto::RsaKeyPair pair = co_await offThread(generate);
        const QString privatePem = QString::fromLatin1(pair.privatePem);
        const QByteArray iv = genRandIV();
        const EncKeysFile file{keys.verificationKey, encryptPrivateKey(privatePem, keys.masterKey, iv),
                               QString::fromLatin1(iv.toBase64()), QString::fromLatin1(salt.toBase64()), 2};
        const QString encUrl = getFileUrl(getEncKeyPath());
        const QString encTurtle = encKeysFileTurtle(encUrl, file);
        co_await createResource(encUrl, encTurtle);
        co_await IndividualKeyManager::instance().saveIndividualKeys();
        const QString pubUrl = getFileUrl(getPubKeyPath());
        const QString pubTurtle = publicKeyFileTurtle(pubUrl, QString::fromLatin1(pair.publicPem));
        co_await createResource(pubUrl, pubTurtle);
        state().encKeys = file;
        state().privateKeyPem = privatePem;
        state().masterKey = keys.masterKey;
        co_await KeyStorage::writeSecurityKey(securityKey);
    } catch (const std::exception& error) {
        logError("initPodKeys()", error);
        dropSecrets();
        throw;
    }
}

QCoro::Task<void> addIndividualKey(QByteArray key, QString path, bool isFile)
{
    const QByteArray master = co_await getMasterKey();
    co_await IndividualKeyManager::instance().addIndividualKey(path, key, isFile, master);
}

QCoro::Task<std::optional<QByteArray>> getIndividualKey(QString url)
{
    const QByteArray master = co_await getMasterKey();
    co_return co_await IndividualKeyManager::instance().getIndividualKey(url, master);
}

QCoro::Task<void> removeIndividualKey(QString path)
{
    co_await IndividualKeyManager::instance().removeIndividualKey(path);
}

QCoro::Task<PodAppKey> verifyAppSecurityKey(QString appFolderUrl, QString securityKey)
{
    try {
        currentWebId();
    } catch (const NotLoggedInException&) {
        throw NotLoggedInException(QStringLiteral("User must be logged in to read from POD"));
    }
    const QString root = appFolderUrl.endsWith(QLatin1Char('/')) ? appFolderUrl : appFolderUrl + QLatin1Char('/');
    const QString fileUrl = root + QStringLiteral("encryption/enc-keys.ttl");
    QByteArray body;
    try {
        body = co_await getResource(fileUrl);
    } catch (const ResourceNotExistException&) {
        throw AppEncryptionNotSetupException(QStringLiteral("No encryption keys found for the app at ") + root);
    }
    const QString turtle = QString::fromUtf8(body);
    const std::function<PodAppKey()> verify = [turtle, fileUrl, securityKey]() {
        return verifyOtherAppSecurityKey(turtle, fileUrl, securityKey);
    };
    co_return co_await offThread(verify);
}

} // namespace tessary::pod::KeyManager
