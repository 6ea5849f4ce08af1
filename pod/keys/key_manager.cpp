#include "pod/keys/key_manager.h"

#include "auth/session/auth_data_manager.h"
#include "auth/session/auth_session.h"
#include "crypto/rsa.h"
#include "platform/single_flight.h"
#include "pod/address/pod_paths.h"
#include "pod/core/off_loop.h"
#include "pod/core/pod_exceptions.h"
#include "pod/core/pod_session.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/encryption.h"
#include "pod/keys/individual_key_manager.h"
#include "pod/keys/key_derivation.h"
#include "pod/keys/key_files.h"
#include "pod/keys/key_storage.h"
#include "pod/sharing/shared_keys.h"

#include <QDebug>

#include <functional>

#include <stdexcept>

namespace tessary::pod {
namespace {

// The parsed file together with its address, so that re-keying writes back to the URL it was read
// from.
struct EncKeysCache {
    QString url;
    EncKeysFile file;
};

struct State {
    std::optional<QString> securityKey;
    std::optional<QByteArray> masterKey;
    std::optional<EncKeysCache> encKeys;
    std::optional<QString> privateKeyPem;
    std::optional<QString> pubKeyUrl;
    QSet<QString> confirmedFolders;
    // The master-key resolution in progress and the security key it is for.
    platform::SingleFlight<QByteArray> resolving;
    QString resolvingKey;
    // Counts the times the keys were dropped (logout, a forgotten key): a resolution begun before
    // the last drop must not bring its key back.
    quint64 drops = 0;
};

// A key derived for keys that were dropped meanwhile (a logout) is not kept: it would undo the logout.
void keepOnlyIfNotDroppedSince(const State& s, quint64 drops)
{
    if (s.drops == drops)
        return;
    qInfo().noquote() << "KeyManager => a key derived after the keys were dropped is not kept";
    throw NotLoggedInException(QStringLiteral("The keys were dropped while the security key was checked"));
}

std::function<QCoro::Task<void>()>& derivationGate()
{
    static std::function<QCoro::Task<void>()> gate;
    return gate;
}

// Shared, not referenced, by coroutines that suspend: the session may end meanwhile.
std::shared_ptr<State> sharedState()
{
    return PodSession::active().share<State>();
}

State& state()
{
    // Looks up the active session on each call. Use the reference at once and do not keep it over
    // a co_await; coroutines that need that hold sharedState() instead.
    return PodSession::active().part<State>();
}

void dropKeysFromMemory()
{
    State& s = state();
    s.securityKey.reset();
    s.masterKey.reset();
    ++s.drops;
    s.resolving.forget();
}

QString keyChangeUrl()
{
    return getFileUrl(getEncDirPath() + QStringLiteral("/key-change.ttl"));
}

bool holdsKeysOf(const EncKeysFile& file, const EncKeysFile& next)
{
    return file.verificationKey == next.verificationKey && file.salt == next.salt;
}

// Takes references, so both arguments must stay alive until the task finishes; callers await it
// directly.
QCoro::Task<void> writeEncKeysFile(const QString& url, const EncKeysFile& file)
{
    co_await createResource(url, encKeysFileTurtle(url, file));
}

// A security-key change stages its outcome beside the key files, then replaces the
// encryption-keys file (from then on the new key is the one in force), then the individual keys,
// and last removes the staged copy. Left behind by an interruption, the staged copy tells what is
// consistent: when the encryption-keys file already holds its keys (or was torn while being
// replaced) the change is finished from it; otherwise it never took effect and is dropped.
struct StagedChange {
    std::optional<QByteArray> body;
    std::exception_ptr error;
};

// Read beside the encryption-keys file, not after it; never raises.
QCoro::Task<StagedChange> readStagedChange()
{
    StagedChange staged;
    try {
        staged.body = co_await getResource(keyChangeUrl(), kMaxKeyFileBytes);
    } catch (const ResourceNotExistException&) {
        // The usual case: no change under way.
    } catch (...) {
        staged.error = std::current_exception();
    }
    co_return staged;
}

QCoro::Task<EncKeysFile> settleKeyChange(QString url, QByteArray body, std::optional<QByteArray> stagedBody)
{
    const QString stagedUrl = keyChangeUrl();
    if (!stagedBody)
        co_return parseEncKeysFile(QString::fromUtf8(body), url);
    std::optional<KeyChangeFile> staged;
    try {
        staged = parseKeyChangeFile(QString::fromUtf8(*stagedBody), stagedUrl);
    } catch (const std::exception&) {
        // Torn while it was written: the change had not begun to take effect.
    }
    std::optional<EncKeysFile> current;
    try {
        current = parseEncKeysFile(QString::fromUtf8(body), url);
    } catch (const std::exception&) {
        if (!staged)
            throw;
    }
    if (staged && (!current || holdsKeysOf(*current, staged->next))) {
        qInfo().noquote() << "KeyManager => finishing an interrupted security key change";
        if (!current)
            co_await writeEncKeysFile(url, staged->next);
        co_await IndividualKeyManager::adoptReKeyedRecords(staged->records, std::nullopt);
        current = staged->next;
    } else {
        qInfo().noquote() << "KeyManager => dropping a security key change that did not take effect";
    }
    co_await deleteResource(stagedUrl, ResourceContentType::turtleText);
    co_return *current;
}

QCoro::Task<EncKeysCache> loadEncryptionKey()
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    if (s.encKeys)
        co_return EncKeysCache(*s.encKeys); // a copy: co_return of an lvalue moves from it
    const auto authData = co_await auth::AuthDataManager::loadAuthData();
    if (!authData)
        throw std::runtime_error("Cannot load encryption keys: User is not logged in. Please login first to access "
                                 "encrypted resources.");
    try {
        const QString url = getFileUrl(getEncKeyPath());
        QCoro::Task<StagedChange> staging = readStagedChange();
        QByteArray body;
        std::exception_ptr unread;
        try {
            body = co_await getResource(url, kMaxKeyFileBytes);
        } catch (...) {
            unread = std::current_exception();
        }
        const StagedChange staged = co_await std::move(staging);
        if (unread)
            std::rethrow_exception(unread);
        if (staged.error)
            std::rethrow_exception(staged.error);
        const EncKeysFile file = co_await settleKeyChange(url, body, staged.body);
        s.encKeys = EncKeysCache{url, file};
    } catch (const std::exception& error) {
        qWarning().noquote() << "KeyManager => loadEncryptionKey() error: " + errorTypeName(error);
        throw;
    }
    co_return EncKeysCache(*s.encKeys); // a copy: co_return of an lvalue moves from it
}

// Never raises: the load that needs the file meets the failure again.
QCoro::Task<void> preloadEncryptionKey()
{
    try {
        (void)co_await loadEncryptionKey();
    } catch (const std::exception&) {
    }
}

// Parameters are taken by value so that the coroutine owns them while it is suspended, and the
// closure copies them again so the work never touches session state.
QCoro::Task<VerifiedMasterKey> verifyOffLoop(QString securityKey, EncKeysFile file, QString ending)
{
    const auto verify = [securityKey, file, ending]() { return verifyAndDerive(securityKey, file, ending); };
    co_return co_await offLoop(verify);
}

// Whether the pod's encryption-keys file holds the keys of `next`, read afresh; nothing when the pod
// does not answer.
QCoro::Task<std::optional<bool>> podHoldsKeysOf(QString url, EncKeysFile next)
{
    try {
        const QByteArray body = co_await getResource(url, kMaxKeyFileBytes);
        co_return holdsKeysOf(parseEncKeysFile(QString::fromUtf8(body), url), next);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// Re-keys the pod under a new security key: a fresh salt and version 2 for the encryption-keys
// file, and every individual key under the new master key, in the order settleKeyChange relies on.
QCoro::Task<QByteArray> rekeyToV2(QByteArray oldMasterKey, QString newSecurityKey)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    const EncKeysCache cache = co_await loadEncryptionKey();
    if (!s.privateKeyPem)
        s.privateKeyPem = decryptPrivateKey(cache.file, oldMasterKey);
    const QString pem = *s.privateKeyPem;
    const auto rekey = [pem, newSecurityKey]() { return rekeyPrivateKey(pem, newSecurityKey); };
    const RekeyedFile rekeyed = co_await offLoop(rekey);
    KeyChangeFile change;
    change.next = rekeyed.file;
    change.records = co_await IndividualKeyManager::reEncryptedRecords(oldMasterKey, rekeyed.masterKey);

    const QString stagedUrl = keyChangeUrl();
    co_await createResource(stagedUrl, keyChangeFileTurtle(stagedUrl, change));
    std::optional<QString> unconfirmed;
    try {
        co_await writeEncKeysFile(cache.url, rekeyed.file);
    } catch (const std::exception& error) {
        unconfirmed = QString::fromUtf8(error.what());
    }
    if (unconfirmed) {
        // The write may have been stored although its answer was lost: the pod tells.
        const std::optional<bool> took = co_await podHoldsKeysOf(cache.url, rekeyed.file);
        if (!took)
            throw std::runtime_error(("The pod did not confirm the new security key (" + *unconfirmed
                + "); the next start settles it: try the new key, then the current one.")
                                         .toStdString());
        if (!*took) {
            try {
                co_await deleteResource(stagedUrl, ResourceContentType::turtleText);
            } catch (const std::exception&) {
                // Dropped by the next start instead.
            }
            throw std::runtime_error(("The security key was not changed: " + *unconfirmed).toStdString());
        }
    }
    // The new key is in force from here on; what is left is finished now or by the next load.
    s.encKeys = EncKeysCache{cache.url, rekeyed.file};
    try {
        const std::optional<std::pair<QByteArray, QByteArray>> masterKeys{{oldMasterKey, rekeyed.masterKey}};
        co_await IndividualKeyManager::adoptReKeyedRecords(change.records, masterKeys);
        co_await deleteResource(stagedUrl, ResourceContentType::turtleText);
    } catch (const std::exception& error) {
        qWarning().noquote() << "KeyManager => the security key was changed; the rest of the change is finished "
                                "on the next load: "
                + errorTypeName(error);
        s.encKeys.reset();
        IndividualKeyManager::clear();
    }
    co_return rekeyed.masterKey;
}

QCoro::Task<QByteArray> resolveMasterKey(QString securityKey)
{
    const EncKeysCache cache = co_await loadEncryptionKey();
    if (const std::function<QCoro::Task<void>()> gate = derivationGate())
        co_await gate();
    const VerifiedMasterKey verified = co_await verifyOffLoop(securityKey, cache.file, QStringLiteral("!"));
    if (verified.version >= 2)
        co_return verified.masterKey;
    qDebug().noquote() << "KeyManager => migrating POD keys to version 2";
    co_return co_await rekeyToV2(verified.masterKey, securityKey);
}

// Resolves the master key of `securityKey` and keeps both in memory. Callers that arrive while a
// resolution for the same key runs share it: one Argon2id derivation, and on a version 1 pod one
// migration (two would each write their own salt and re-encrypt the keys twice).
QCoro::Task<QByteArray> resolveAndKeep(QString securityKey)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    const quint64 drops = s.drops;
    // Kept in the state it was begun for, and only while no logout dropped the keys meanwhile.
    const std::function<QCoro::Task<QByteArray>()> resolve = [securityKey, held, drops]() -> QCoro::Task<QByteArray> {
        const QByteArray master = co_await resolveMasterKey(securityKey);
        keepOnlyIfNotDroppedSince(*held, drops);
        held->securityKey = securityKey;
        held->masterKey = master;
        co_return master;
    };
    if (s.resolving.isRunning() && s.resolvingKey != securityKey)
        co_return co_await resolve(); // another key (a prompt while the stored key resolves): its own run
    if (!s.resolving.isRunning())
        s.resolvingKey = securityKey;
    co_return co_await s.resolving.run(resolve);
}

// Memory comes first, then the stored key. The result has not necessarily been verified, and it is
// empty if neither place has one.
QCoro::Task<std::optional<QString>> knownSecurityKey()
{
    if (state().securityKey)
        co_return std::optional<QString>(state().securityKey);
    co_return co_await KeyStorage::readSecurityKey();
}

// Another setup created the pod's keys first: the pod is theirs, and so is its security key.
QCoro::Task<void> joinKeysMadeMeanwhile(QString securityKey)
{
    dropKeysFromMemory();
    qInfo().noquote() << "KeyManager => the pod was set up elsewhere meanwhile; checking the key against its keys";
    bool verified = true;
    try {
        co_await KeyManager::setSecurityKey(securityKey);
    } catch (const SecurityKeyVerificationException&) {
        verified = false;
    }
    if (!verified)
        throw PodSetUpElsewhereException(kSetUpElsewhereMessage);
}

} // namespace

// More than a presence check: unless a master key is already in memory, the known key is verified,
// which may migrate the pod and leaves the master key cached. The answer is false when logged out
// or on any error, but only a verification failure erases the key.
QCoro::Task<bool> KeyManager::hasSecurityKey()
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    const std::optional<QString> key = co_await knownSecurityKey();
    if (!key)
        co_return false;
    try {
        const auto authData = co_await auth::AuthDataManager::loadAuthData();
        if (!authData)
            co_return false;
        if (!s.masterKey)
            co_await resolveAndKeep(*key);
        co_return true;
    } catch (const SecurityKeyVerificationException& error) {
        // The stored key no longer verifies (changed on another device): forgotten below.
        qWarning().noquote() << "KeyManager => hasSecurityKey() error: " + errorTypeName(error);
    } catch (const std::exception& error) {
        // Network or server trouble says nothing about the key: it stays.
        qWarning().noquote() << "KeyManager => hasSecurityKey() error: " + errorTypeName(error);
        co_return false;
    }
    // Reached only from the verification handler. The cleanup sits here because C++ does not allow
    // co_await inside a catch block.
    co_await forgetSecurityKey();
    co_return false;
}

// Accepts a key only after it verifies against the pod, and writes it to storage last. Errors
// other than a failed verification pass straight through and leave the stored key untouched.
QCoro::Task<void> KeyManager::setSecurityKey(QString securityKey)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    // A key that differs from the one already known is verified, not silently accepted.
    if (s.masterKey && s.securityKey && verificationKeysEqual(*s.securityKey, securityKey)) {
        qInfo().noquote() << "Security key already set, do nothing.";
        co_return;
    }
    const std::optional<QString> stored = co_await KeyStorage::readSecurityKey();
    // Decided before resolving, since it separates a mistyped new key from a stored key that has
    // become outdated.
    const bool isStored = stored && verificationKeysEqual(*stored, securityKey);
    bool verified = false;
    try {
        co_await resolveAndKeep(securityKey);
        verified = true;
    } catch (const SecurityKeyVerificationException&) {
        // A wrong key that is not the stored one says nothing about the stored key, so that one is
        // kept.
        if (!isStored)
            throw;
    }
    // The flag carries the failure out of the handler, where co_await is not permitted. The
    // original exception is gone by then, so a new one is thrown.
    if (!verified) {
        co_await forgetSecurityKey(); // the stored key itself failed
        throw SecurityKeyVerificationException(QStringLiteral("Unable to verify the security key!"));
    }
    if (isStored) {
        qInfo().noquote() << "Security key already set, do nothing.";
        co_return;
    }
    co_await KeyStorage::writeSecurityKey(securityKey);
}

QCoro::Task<void> KeyManager::changeSecurityKey(QString currentKey, QString newKey)
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    const quint64 drops = s.drops;
    const EncKeysCache cache = co_await loadEncryptionKey();
    const VerifiedMasterKey verified = co_await verifyOffLoop(currentKey, cache.file, QStringLiteral("!"));
    const QByteArray master = co_await rekeyToV2(verified.masterKey, newKey);
    keepOnlyIfNotDroppedSince(s, drops);
    s.securityKey = newKey;
    s.masterKey = master;
    co_await KeyStorage::writeSecurityKey(newKey);
}

QCoro::Task<void> KeyManager::forgetSecurityKey()
{
    co_await KeyStorage::deleteSecurityKey();
    dropKeysFromMemory();
    state().privateKeyPem.reset();
    IndividualKeyManager::clearDecryptedKeys();
    shared_keys::clear();
    qDebug().noquote() << "KeyManager => forgetSecurityKey() cleared all sensitive data from memory";
}

QCoro::Task<void> KeyManager::clear(bool keepStoredSecurityKey)
{
    if (!keepStoredSecurityKey)
        co_await forgetSecurityKey();
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    dropKeysFromMemory();
    s.privateKeyPem.reset();
    s.encKeys.reset();
    s.pubKeyUrl.reset();
    s.confirmedFolders.clear();
    IndividualKeyManager::clear();
    shared_keys::clear();
    qDebug().noquote() << "KeyManager => clear() completed - all sensitive data cleared";
}

QCoro::Task<void> KeyManager::initPodKeys(QString securityKey)
{
    co_await clear();
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    s.securityKey = securityKey;
    const quint64 drops = s.drops;
    try {
        const QByteArray salt = generateSalt();
        const auto derive = [securityKey, salt]() { return deriveKeys(securityKey, salt); };
        const DerivedKeys derived = co_await offLoop(derive);
        keepOnlyIfNotDroppedSince(s, drops);
        s.masterKey = derived.masterKey;
        const auto generate = []() { return crypto::generateRsaKeyPair(2048); };
        const crypto::RsaKeyPair pair = co_await offLoop(generate);
        const QString privatePem = QString::fromLatin1(pair.privatePem);
        const QByteArray iv = genRandIV();
        const EncKeysFile file{derived.verificationKey, encryptPrivateKey(privatePem, derived.masterKey, iv),
            QString::fromLatin1(iv.toBase64()), QString::fromLatin1(salt.toBase64()), 2};
        const QString encKeysUrl = getFileUrl(getEncKeyPath());
        const ConditionalWriteOutcome created
            = co_await putResourceIfAbsent(encKeysUrl, encKeysFileTurtle(encKeysUrl, file));
        if (created.conflict) {
            co_await joinKeysMadeMeanwhile(securityKey);
            co_return;
        }
        co_await IndividualKeyManager::saveIndividualKeys();
        const QString pubKeyUrl = getFileUrl(getPubKeyPath());
        co_await createResource(pubKeyUrl, publicKeyFileTurtle(pubKeyUrl, QString::fromLatin1(pair.publicPem)));
        s.encKeys = EncKeysCache{encKeysUrl, file};
        s.pubKeyUrl = pubKeyUrl;
        s.privateKeyPem = privatePem;
        co_await KeyStorage::writeSecurityKey(securityKey);
    } catch (const std::exception& error) {
        qWarning().noquote() << "KeyManager => initPodKeys() error: " + errorTypeName(error);
        dropKeysFromMemory();
        throw;
    }
}

QCoro::Task<QByteArray> KeyManager::getMasterKey()
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    if (s.masterKey)
        co_return QByteArray(*s.masterKey);
    // The key files are on their way while the security key is read from the store.
    QCoro::Task<void> loading = preloadEncryptionKey();
    std::optional<QString> key;
    std::exception_ptr unread;
    try {
        key = co_await knownSecurityKey();
    } catch (...) {
        unread = std::current_exception();
    }
    co_await std::move(loading);
    if (unread)
        std::rethrow_exception(unread);
    if (!key)
        throw std::runtime_error("You must first set the security key!");
    try {
        co_return co_await resolveAndKeep(*key);
    } catch (const SecurityKeyVerificationException&) {
        // A stored key that no longer verifies is dropped; the rethrow below keeps the error.
    }
    co_await forgetSecurityKey();
    throw SecurityKeyVerificationException(QStringLiteral("Unable to verify the security key!"));
}

// Read straight from the file, so no security key is needed. Its form depends on the file version.
QCoro::Task<QString> KeyManager::getVerificationKey()
{
    co_return (co_await loadEncryptionKey()).file.verificationKey;
}

QCoro::Task<QString> KeyManager::getPrivateKey()
{
    const std::shared_ptr<State> held = sharedState();
    State& s = *held;
    if (!s.privateKeyPem) {
        // The master key must come first, since getting it can migrate a version 1 pod and replace
        // the cached file. A file copied before that would still be encrypted under the old master
        // key and would not match.
        const QByteArray master = co_await getMasterKey();
        const EncKeysCache cache = co_await loadEncryptionKey();
        s.privateKeyPem = decryptPrivateKey(cache.file, master);
    }
    co_return QString(*s.privateKeyPem);
}

QCoro::Task<QByteArray> KeyManager::addIndividualKey(QByteArray key, QString path, bool isFile)
{
    const QByteArray master = co_await getMasterKey();
    // Note the changed argument order: path before key.
    co_return co_await IndividualKeyManager::addIndividualKey(path, key, isFile, master);
}

QCoro::Task<std::optional<QByteArray>> KeyManager::getIndividualKey(QString url)
{
    // The individual keys' file is fetched while the master key is resolved.
    QCoro::Task<void> loading = IndividualKeyManager::preloadIndividualKeys();
    QByteArray master;
    std::exception_ptr failure;
    try {
        master = co_await getMasterKey();
    } catch (...) {
        failure = std::current_exception();
    }
    co_await std::move(loading);
    if (failure)
        std::rethrow_exception(failure);
    co_return co_await IndividualKeyManager::getIndividualKey(url, master);
}

// Needs no master key, so it works before any security key has been set.
QCoro::Task<bool> KeyManager::holdsIndividualKey(QString url)
{
    co_return co_await IndividualKeyManager::hasIndividualKey(url);
}

QCoro::Task<void> KeyManager::removeIndividualKey(QString path)
{
    co_await IndividualKeyManager::removeIndividualKey(path);
}

QCoro::Task<PodAppKey> KeyManager::verifyAppSecurityKey(QString appFolderUrl, QString securityKey)
{
    const auto loggedIn = co_await auth::isUserLoggedIn();
    if (!loggedIn)
        throw NotLoggedInException(QStringLiteral("User must be logged in to read from POD"));
    const QString root = appFolderUrl.endsWith(QLatin1Char('/')) ? appFolderUrl : appFolderUrl + QLatin1Char('/');
    const QString fileUrl = root + QStringLiteral("encryption/enc-keys.ttl");
    QByteArray body;
    try {
        body = co_await getResource(fileUrl, kMaxKeyFileBytes);
    } catch (const ResourceNotExistException&) {
        throw AppEncryptionNotSetupException(QStringLiteral("No encryption keys found for the app at ") + root);
    }
    const QString turtle = QString::fromUtf8(body);
    const auto verify
        = [turtle, fileUrl, securityKey]() { return verifyOtherAppSecurityKey(turtle, fileUrl, securityKey); };
    co_return co_await offLoop(verify);
}

void KeyManager::setDerivationGate(std::function<QCoro::Task<void>()> gate)
{
    derivationGate() = std::move(gate);
}

// Hands out the session's own set, so changes are seen by later callers. Do not hold the reference
// over a suspension, as the session may end.
QSet<QString>& KeyManager::confirmedKeyFolders()
{
    return state().confirmedFolders;
}

QString KeyManager::stagedKeyChangeUrl()
{
    return keyChangeUrl();
}

// Can be true with no security key known, because forgetSecurityKey() leaves the cached file in
// place.
bool KeyManager::hasCachedKeyFiles()
{
    return state().encKeys.has_value() || IndividualKeyManager::isLoaded();
}

} // namespace tessary::pod
