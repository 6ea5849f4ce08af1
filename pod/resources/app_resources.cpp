/*
 * Reads, writes and deletes the user's resources in the pod, encrypting and decrypting them on the
 * way, and sets the pod up. A read starts the key lookup beside the GET and joins the two before
 * decrypting on the thread pool. A write settles the key first, then encrypts while its probes
 * run, and stores last. Both await the tasks they started even after a failure, and raise the
 * first error only then. Set-up creates folders, closes them to others and only afterwards touches
 * keys. Configuring a key may create one, whereas retrieving it for a read never does.
 */
#include "pod/resources/app_resources.h"

#include "auth/secure/secure_storage.h"
#include "auth/session/auth_data_manager.h"
#include "auth/session/auth_session.h"
#include "auth/solid_auth_manager.h"
#include "crypto/rsa.h"
#include "platform/large_text.h"
#include "pod/address/pod_paths.h"
#include "pod/core/off_loop.h"
#include "pod/core/pod_exceptions.h"
#include "pod/core/pod_session.h"
#include "pod/format/acl_documents.h"
#include "pod/format/triple_map.h"
#include "pod/format/turtle_reader.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/http/start_reads.h"
#include "pod/keys/encryption.h"
#include "pod/keys/key_derivation.h"
#include "pod/keys/key_files.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_folder_privacy.h"
#include "pod/resources/pod_structure.h"
#include "pod/sharing/permissions.h"

#include <QDebug>

#include <memory>
#include <stdexcept>
#include <vector>

namespace tessary::pod {
namespace {

// Below this a document is read on the event loop: a hop to the thread pool would cost more.
constexpr qsizetype kOffLoopBytes = 256 * 1024;

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Awaited results are named before they are tested: g++ 12 mishandles a co_await inside an
// if-condition when the awaited task suspends.
QCoro::Task<void> requireLogin(const char* message)
{
    const auto loggedIn = co_await auth::isUserLoggedIn();
    if (!loggedIn)
        throw NotLoggedInException(QString::fromLatin1(message));
}

QString ownerWebId()
{
    const std::optional<QString> webId = loggedInWebId();
    if (!webId)
        throw NotLoggedInException(QStringLiteral("User is not logged in"));
    return *webId;
}

// The mark is kept per app and per user: with the folder name "notes" it is
// "_pod_init_done_notes_" followed by the WebID. Throws when nobody is logged in, so no mark is
// stored under an empty name.
QString podInitKey()
{
    return QStringLiteral("_pod_init_done_") + appDirName() + QLatin1Char('_') + ownerWebId();
}

// The first URL is where the rules are stored, the second the resource they protect.
QCoro::Task<void> putAcl(const QString& aclUrl, const QString& resourceUrl, const AclOptions& options)
{
    co_await createResource(aclUrl, genAclTurtle(resourceUrl, options));
}

// Made outside coroutines: g++ 12 rejects the options' initializer lists inside them.
AclOptions ownerOnly(bool isFile)
{
    AclOptions options;
    options.isFile = isFile;
    return options;
}

// Looks only at files the caller listed, and writes only on a definite notExist; a forbidden or
// unknown status leaves the file alone, since it may still hold keys. The public key is computed
// from the stored private key, so the security key must be set before this runs.
QCoro::Task<void> restoreMissingKeyFiles(QStringList fileUrls, QString indKeyUrl, QString pubKeyUrl)
{
    if (fileUrls.contains(indKeyUrl)) {
        const ResourceStatus status = co_await checkResourceStatus(indKeyUrl);
        if (status == ResourceStatus::notExist) {
            const QString emptyFile = indKeysFileTurtle(indKeyUrl, QMap<QString, IndKeyRecord>());
            co_await createResource(indKeyUrl, emptyFile);
        }
    }
    if (fileUrls.contains(pubKeyUrl)) {
        const ResourceStatus status = co_await checkResourceStatus(pubKeyUrl);
        if (status == ResourceStatus::notExist) {
            const QString privatePem = co_await KeyManager::getPrivateKey();
            const QByteArray publicPem = crypto::RsaPrivateKey::fromPem(privatePem.toLatin1()).publicPem();
            co_await createResource(pubKeyUrl, publicKeyFileTurtle(pubKeyUrl, QString::fromLatin1(publicPem)));
        }
    }
}

// A file that exists but holds no entries passes, because there is nothing in it that new keys
// could orphan. One entry is enough to stop the set-up.
QCoro::Task<void> refuseToReplaceIndividualKeys(QString indKeyUrl)
{
    const ResourceStatus status = co_await checkResourceStatus(indKeyUrl);
    if (status != ResourceStatus::exist)
        co_return;
    const QByteArray body = co_await getResource(indKeyUrl);
    if (!parseIndKeysFile(QString::fromUtf8(body)).isEmpty())
        fail(QStringLiteral("Can not initialise POD: ") + indKeyUrl
            + QStringLiteral(" holds the keys of an earlier set-up whose encryption keys are missing"));
}

} // namespace

std::optional<QString> loggedInWebId()
{
    // No active session and a session without a WebID both come back as nullopt; ownerWebId turns
    // either into NotLoggedInException.
    const PodSession* session = PodSession::activeOrNull();
    return session ? session->webId() : std::nullopt;
}

QCoro::Task<QString> readPod(QString name, PathType pathType, QByteArray* storedCopy)
{
    // storedCopy, when given, receives the bytes as stored and not the decrypted text. The pointer
    // is used after suspension, so its target must live until the task is done.
    const QByteArray bytes = co_await readPodUtf8(std::move(name), pathType, storedCopy);
    // The limit is inclusive: 262144 bytes are converted right here, 262145 go to the pool.
    if (bytes.size() <= kOffLoopBytes)
        co_return QString::fromUtf8(bytes);
    // Megabytes of text take long enough to stall the window.
    const auto convert = [bytes]() { return platform::textFromUtf8(bytes); };
    QString text = co_await offLoop(convert);
    co_return text;
}

namespace {

// Has three outcomes: a key, an error, or neither, which means that the lookup worked but found no
// key.
struct KeyAhead {
    std::optional<QByteArray> key;
    std::exception_ptr error;
};

// The resource's own key, looked up while its document is on the way (the first read of a
// session unlocks the key hierarchy here). Never raises: a failure is handed to whoever uses the key.
QCoro::Task<KeyAhead> lookUpKeyAhead(QString url)
{
    KeyAhead ahead;
    try {
        ahead.key = co_await retrieveEncKey(url, std::nullopt);
    } catch (...) {
        ahead.error = std::current_exception();
    }
    co_return ahead;
}

// The read once the status is known; takes the key looked up ahead when it needs the resource's own.
QCoro::Task<QByteArray> readFetched(QString url, PodResponse fetched, std::shared_ptr<StreamedBase64Literal> seen,
    std::optional<QCoro::Task<KeyAhead>>& keyAhead, bool& keyTaken, QByteArray* storedCopy)
{
    try {
        QByteArray body;
        // Any other status gets here only when the later probe found the resource, so the body has
        // to be fetched again.
        if (fetched.status == 200) {
            body = std::move(fetched.body);
        } else {
            body = co_await getResource(url);
            seen.reset(); // it watched another answer
        }
        fetched = PodResponse();
        // Taken before decryption, so for an encrypted resource the caller gets the ciphertext
        // document. QByteArray shares its data, so this copies no text.
        if (storedCopy)
            *storedCopy = body;
        if (!hasTurtleExtension(url))
            co_return body;
        // The document is read where the ciphertext is decrypted: off the event loop.
        const auto locate
            = [body, url, seen]() { return encryptedResourceFields(QByteArrayView(body), url, seen.get()); };
        std::optional<EncFields> fields;
        // The lambda holds its own references to the body and to the streamed literal, so both
        // outlive the hop to the pool.
        if (body.size() > kOffLoopBytes)
            fields = co_await offLoop(locate);
        else
            fields = locate();
        if (!fields) {
            // A plain Turtle resource comes back as read, unless the app keeps it encrypted: then
            // its document was damaged or replaced, and handing the text on would pass it off as
            // the user's data (and the next save would encrypt it).
            const bool keyed = co_await KeyManager::holdsIndividualKey(url);
            if (!keyed)
                co_return body;
            const QString text = QString::fromUtf8(body);
            fields = extractEncFields(text, url); // intact fields under another subject still open
            if (!fields && turtleToTripleMap(text).isEmpty())
                throw ResourceDamagedException(
                    QStringLiteral("The stored copy of ") + url + QStringLiteral(" is damaged: it cannot be read."));
            if (!fields)
                throw ResourceNotEncryptedException(url
                    + QStringLiteral(" is stored unencrypted, although the app "
                                     "keeps it encrypted; it is not read."));
        }
        body = QByteArray(); // the ciphertext is held once, in the fields
        std::optional<QByteArray> key;
        // The document names the folder whose key encrypts it, so the key looked up ahead for the
        // resource itself is of no use. It stays untaken, and readPodUtf8 awaits it during its
        // clean-up.
        if (fields->inheritKeyFrom) {
            const std::optional<QString> keyFolder
                = getDirUrl(*fields->inheritKeyFrom, generateWebIdFromResourceUrl(url));
            key = co_await retrieveEncKey(url, keyFolder);
        } else {
            // Tells readPodUtf8 that the task is consumed here, so that it is not awaited twice.
            // keyAhead is sure to be filled: readPodUtf8 starts the lookup under the same Turtle
            // test that this read has already passed.
            keyTaken = true;
            QCoro::Task<KeyAhead> pending = std::move(*keyAhead);
            keyAhead.reset();
            KeyAhead ahead = co_await std::move(pending);
            // A failed lookup surfaces only here, where the key is needed. A plain document or one
            // with an inherited key is still read when the lookup of its own key failed.
            if (ahead.error)
                std::rethrow_exception(ahead.error);
            key = std::move(ahead.key);
        }
        // Reached when neither the user's own keys nor the shared ones have an entry; an error
        // during the lookup has been raised before.
        if (!key)
            fail(QStringLiteral("No encryption key found for ") + url);
        const QByteArray keyBytes = *key;
        // Handed over whole, so that the ciphertext is decrypted where it lies.
        const auto encrypted = std::make_shared<EncFields>(std::move(*fields));
        // The shared pointer lets this const lambda move the fields out. They are gone after the
        // first call, so it must run only once.
        const auto decrypt = [encrypted, keyBytes, url]() {
            try {
                return decryptEncFieldsUtf8(std::move(*encrypted), keyBytes);
            } catch (const std::exception& error) {
                // Whatever goes wrong while decrypting becomes this one type, so a caller can tell
                // it from a missing key or a damaged document.
                throw ResourceNotDecryptableException(
                    url + QStringLiteral(" cannot be decrypted with its key: ") + QString::fromUtf8(error.what()));
            }
        };
        QByteArray plain = co_await offLoop(decrypt);
        co_return plain;
    } catch (const std::exception& error) {
        qWarning().noquote() << "readPod() failed for " + url + ": " + QString::fromUtf8(error.what());
        // Rethrows the same exception with its type intact; callers tell the cases apart by type.
        throw;
    }
}

} // namespace

QCoro::Task<QByteArray> readPodUtf8(QString name, PathType pathType, QByteArray* storedCopy)
{
    co_await requireLogin("User must be logged in to read from POD");
    const QString url = generateResourceUrlFromPath(pathType, name);
    // Only encrypted resources have keys, and only Turtle ones are encrypted.
    std::optional<QCoro::Task<KeyAhead>> keyAhead;
    // An encrypted document's literal is decoded while it arrives.
    std::shared_ptr<StreamedBase64Literal> seen;
    BodyWatcher watch;
    if (hasTurtleExtension(url)) {
        // The task starts running at once, beside the GET below. From here on it must be awaited
        // on whichever way this function ends.
        keyAhead.emplace(lookUpKeyAhead(url));
        seen = std::make_shared<StreamedBase64Literal>();
        // The watcher and readFetched share the literal: the first fills it during the transfer,
        // the second uses it to find the fields.
        watch = [seen](QByteArrayView received, qsizetype expected) { seen->see(received, expected); };
    }
    bool keyTaken = false;
    std::exception_ptr failure;
    QByteArray result;
    try {
        // The GET's own status says what a probe first would: one round trip instead of two. Any
        // other answer goes the long way, through the probe.
        PodResponse fetched = co_await fetchResource(url, std::move(watch));
        std::optional<ResourceStatus> status;
        // These three statuses are conclusive. After a 500, for instance, the probe is asked, and
        // if it reports that the resource exists, readFetched fetches the body once more.
        if (fetched.status == 200 || fetched.status == 403 || fetched.status == 404)
            status = probeStatus(fetched.status);
        else
            status = co_await checkResourceStatus(url, true, true);
        switch (*status) {
        case ResourceStatus::exist:
            break;
        case ResourceStatus::notExist:
            PodHttpClient::instance().forget(url);
            throw ResourceNotExistException(url + QStringLiteral(" does not exist"));
        case ResourceStatus::forbidden:
            throw AccessForbiddenException(QStringLiteral("Access to ") + url + QStringLiteral(" is not allowed"));
        case ResourceStatus::unknown:
            fail(QStringLiteral("Unknown error."));
        }
        result = co_await readFetched(url, std::move(fetched), std::move(seen), keyAhead, keyTaken, storedCopy);
    } catch (...) {
        // A coroutine may not co_await inside a catch handler, so the error is parked here and
        // raised after the clean-up.
        failure = std::current_exception();
    }
    // The look-ahead never outlives the read.
    if (keyAhead && !keyTaken) {
        // The outcome is dropped on purpose. lookUpKeyAhead keeps its errors in the result, so
        // this await cannot hide the failure parked above.
        QCoro::Task<KeyAhead> pending = std::move(*keyAhead);
        keyAhead.reset();
        (void)co_await std::move(pending);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<void> writePod(QString name, QString content, const WriteOptions& given)
{
    // Copied before the first suspension: the reference may point to a temporary of the caller
    // that is gone when the coroutine resumes.
    const WriteOptions options = given;
    if (content.size() <= kOffLoopBytes) {
        co_await writePodUtf8(std::move(name), content.toUtf8(), options);
        co_return;
    }
    // As for reading: megabytes of text are converted on the pool.
    const auto convert = [content]() { return platform::utf8FromText(content); };
    QByteArray bytes = co_await offLoop(convert);
    co_await writePodUtf8(std::move(name), std::move(bytes), options);
}

QCoro::Task<void> writePodUtf8(QString name, QByteArray content, const WriteOptions& given)
{
    const WriteOptions options = given;
    co_await requireLogin("User must be logged in to write to POD");
    const QString url = generateResourceUrlFromPath(options.pathType, name);
    // Comes ahead of configureEncKey, which may add a key to the pod: a name rejected here leaves
    // no key behind.
    checkWriteAllowed(name, url, options.encrypted);
    QByteArray key;
    if (options.encrypted)
        key = co_await configureEncKey(url);

    // Overwriting what this client wrote, with its access rules, before: no probes, only a write
    // that the resource must still exist for. When it is gone, or the write is refused, the usual
    // way below probes and answers as always.
    if (options.overwrite && PodHttpClient::instance().holdsWithRules(url)) {
        QByteArray body;
        ResourceContentType type = ResourceContentType::turtleText;
        if (options.encrypted) {
            const auto encrypt = [content, url, key]() { return encryptedDocumentWithRandomIV(content, url, key); };
            body = co_await offLoop(encrypt);
        } else {
            // Copied and not moved: if the replacement fails, the way below still needs the
            // content.
            body = content;
            type = ResourceContentType::auto_;
        }
        bool replaced = false;
        try {
            replaced = co_await replaceExistingResource(url, std::move(body), type);
        } catch (const std::exception&) {
            // The failure is not reported. replaced stays false, and the full way below starts
            // over and raises whatever error still applies.
            PodHttpClient::instance().forget(url);
        }
        if (replaced) {
            qInfo().noquote() << "NOTE: Overwriting existing file \"" + name + "\"";
            co_return;
        }
    }

    // The document is encrypted on the pool while the probe is on its way.
    std::optional<QCoro::Task<QByteArray>> encrypting;
    // The lambda has its own copies of content, URL and key, so the pool does not depend on this
    // coroutine's variables.
    if (options.encrypted) {
        const auto encrypt = [content, url, key]() { return encryptedDocumentWithRandomIV(content, url, key); };
        encrypting.emplace(offLoop(encrypt));
    }
    // So is the probe of its access rules, which our write does not change.
    std::optional<QCoro::Task<ResourceStatus>> aclProbe;
    const QString aclUrl = getResAclFile(url);
    if (options.createAcl)
        aclProbe.emplace(checkResourceStatus(aclUrl, true, true));
    // Holds the first failure. Later ones are dropped, so the caller sees the cause and not a
    // consequence; errors are parked because both running tasks must still be awaited.
    std::exception_ptr refused;
    try {
        const ResourceStatus status = co_await checkResourceStatus(url, true, true);
        switch (status) {
        case ResourceStatus::exist:
            // Nothing has been stored at this point, so an existing file stays untouched when
            // overwriting is not allowed.
            if (!options.overwrite)
                fail(QStringLiteral("File \"%1\" already exists and overwrite=false, writePod() aborted").arg(name));
            qInfo().noquote() << "NOTE: Overwriting existing file \"" + name + "\"";
            break;
        case ResourceStatus::notExist:
            break;
        case ResourceStatus::forbidden:
            throw AccessForbiddenException(
                QStringLiteral("Access to file \"") + url + QStringLiteral("\" is forbidden, writePod() aborted"));
        case ResourceStatus::unknown:
            fail(QStringLiteral("Unable to determine if file \"") + url
                + QStringLiteral("\" exists, writePod() aborted"));
        }
    } catch (...) {
        refused = std::current_exception();
    }

    CreateOptions create;
    QByteArray body;
    if (encrypting) {
        // Awaited even when the write is refused: the work must not outlive its task.
        QCoro::Task<QByteArray> running = std::move(*encrypting);
        encrypting.reset();
        try {
            body = co_await std::move(running);
        } catch (...) {
            if (!refused)
                refused = std::current_exception();
        }
    } else {
        body = std::move(content);
        create.contentType = ResourceContentType::auto_;
    }
    // Stores only when the probe allowed it and the body is ready; any earlier failure skips the
    // write.
    if (!refused) {
        try {
            co_await createResource(url, std::move(body), create);
        } catch (...) {
            refused = std::current_exception();
        }
    }
    // Awaited on every path, as the encryption is.
    std::optional<ResourceStatus> aclStatus;
    if (aclProbe) {
        QCoro::Task<ResourceStatus> probing = std::move(*aclProbe);
        aclProbe.reset();
        try {
            aclStatus = co_await std::move(probing);
        } catch (...) {
            if (!refused)
                refused = std::current_exception();
        }
    }
    if (refused)
        std::rethrow_exception(refused);
    // Without createAcl aclStatus is empty and matches neither comparison below, so no rules are
    // written and nothing is noted. The rules follow the file: when its write failed, this line is
    // not reached.
    if (aclStatus == ResourceStatus::notExist) {
        // Where access control policies rule, such a document would be a plain resource nobody
        // enforces: the app folder's own rule covers the file.
        const AccessControlKind kind = co_await accessControlKindOf(url);
        if (kind == AccessControlKind::webAccessControl)
            co_await putAcl(aclUrl, url, ownerOnly(true));
    }
    // With a forbidden or unknown status the rules are unconfirmed, so the write is not noted and
    // this call opens no shortcut for the next one.
    if (aclStatus == ResourceStatus::exist || aclStatus == ResourceStatus::notExist)
        PodHttpClient::instance().noteWrittenWithRules(url);
}

// The order matters. Permissions are revoked while the file still exists, and a failure there only
// warns. The key goes last: if the deletion throws, the file remains and so does the key that
// opens it.
QCoro::Task<void> deleteFile(QString url)
{
    checkDeleteAllowed(url);
    const QString path = extractResourcePathFromUrl(url);
    try {
        co_await revokePermissionToRecipients(url, true, true);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Warning: could not revoke permissions for \"" + path
                + "\" (ACL may not exist): " + QString::fromUtf8(error.what());
    }
    co_await deleteResource(url, ResourceContentType::any);
    co_await KeyManager::removeIndividualKey(path);
}

// Missing or forbidden rules are logged and count as done; only an unknown status raises, since
// then it is unclear whether rules remain.
QCoro::Task<void> deleteAclForResource(QString url)
{
    const QString aclUrl = getResAclFile(url);
    switch (co_await checkResourceStatus(aclUrl, true, true)) {
    case ResourceStatus::exist:
        co_await deleteResource(aclUrl, ResourceContentType::any);
        break;
    case ResourceStatus::notExist:
        qInfo().noquote() << "ACL file \"" + aclUrl + "\" for \"" + url + "\" does not exist.";
        break;
    case ResourceStatus::forbidden:
        qInfo().noquote() << "Access to ACL file \"" + aclUrl + "\" for \"" + url + "\" is forbidden.";
        break;
    case ResourceStatus::unknown:
        fail(QStringLiteral("Error occurred when checking status of ACL file \"") + aclUrl + QStringLiteral("\" for \"")
            + url + QStringLiteral("\""));
    }
}

QCoro::Task<StructureTestResult> initialStructureTest(
    QStringList folders, QList<std::pair<QString, QStringList>> files, QHash<QString, bool> known)
{
    struct Probe {
        QString url;
        QString name;
        bool isFolder;
    };
    std::vector<Probe> probes;
    for (const QString& folder : folders)
        probes.push_back({getDirUrl(folder), folder, true});
    for (const auto& [folder, names] : files)
        for (const QString& fileName : names)
            probes.push_back({getFileUrl(folder + QLatin1Char('/') + fileName), fileName, false});

    // Tasks start at once, so all probes are in flight before the first answer is awaited.
    std::vector<QCoro::Task<ResourceStatus>> running;
    running.reserve(probes.size());
    std::vector<std::optional<bool>> seen;
    for (const Probe& probe : probes) {
        // An address whose state the caller already knows gets no request. Its slot is filled
        // here, while an empty slot marks a probe in flight.
        seen.push_back(seenIn(known, probe.url));
        if (!seen.back())
            running.push_back(checkResourceStatus(probe.url, !probe.isFolder, false));
    }

    StructureTestResult result;
    // Counts separately from i because running has entries only for the empty slots: with three
    // probes and the second known, i runs 0, 1, 2 while next takes tasks 0 and 1.
    std::size_t next = 0;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        // Only notExist counts as missing. A forbidden or unknown answer counts as present, so
        // that set-up is not asked to create something that may be there.
        const bool present = seen[i] ? *seen[i] : co_await std::move(running[next++]) != ResourceStatus::notExist;
        if (present)
            continue;
        if (probes[i].isFolder) {
            result.folders.append(probes[i].url);
            result.folderNames.append(probes[i].name);
        } else {
            result.files.append(probes[i].url);
            result.fileNames.append(probes[i].name);
        }
    }
    result.complete = result.folders.isEmpty() && result.files.isEmpty();
    co_return result;
}

// Safe to repeat in order only because each stage checks what is already there: an existing
// encryption key file leads to unlocking and repairing, its absence to new keys.
QCoro::Task<void> initPod(QString securityKey, QStringList folderUrls, QStringList fileUrls)
{
    co_await requireLogin("Can not initialise POD without logging in");
    const QString encDirUrl = getDirUrl(getEncDirPath());
    const QString encKeyUrl = getFileUrl(getEncKeyPath());
    const bool encDirExists = co_await checkResourceStatus(encDirUrl, false) == ResourceStatus::exist;
    bool encKeyExists = false;
    if (encDirExists)
        encKeyExists = co_await checkResourceStatus(encKeyUrl) == ResourceStatus::exist;
    // Checked before anything is created, so a call that could not succeed leaves the pod
    // unchanged.
    if (!encDirExists && !folderUrls.contains(encDirUrl))
        fail(QStringLiteral("Can not initialise POD without creating ") + encDirUrl);

    for (const QString& folderUrl : folderUrls)
        co_await createDir(folderUrl);
    // Before any key material: a folder readable by anyone would hand out the encrypted private key.
    co_await makeAppFolderPrivate(getDirUrl(appDirName()));
    // makeAppFolderPrivate keeps rules that the folder already has, whatever they allow, so the
    // result is tested by an actual request without credentials.
    co_await requireUnreadableAnonymously(encDirUrl);

    // An empty list stands for the default files. It is expanded before the key files are handled,
    // because restoreMissingKeyFiles acts only on listed URLs.
    if (fileUrls.isEmpty())
        for (const auto& [folder, names] : generateDefaultFiles())
            for (const QString& fileName : names)
                fileUrls.append(getFileUrl(folder + QLatin1Char('/') + fileName));

    const QString indKeyUrl = getFileUrl(getIndKeyPath());
    const QString pubKeyUrl = getFileUrl(getPubKeyPath());
    if (encKeyExists) {
        co_await KeyManager::setSecurityKey(securityKey);
        // The keys exist: key files lost since are made again from them, never from new ones.
        co_await restoreMissingKeyFiles(fileUrls, indKeyUrl, pubKeyUrl);
    } else {
        // New keys would leave the individual keys of an earlier set-up unreadable for good.
        co_await refuseToReplaceIndividualKeys(indKeyUrl);
        co_await KeyManager::initPodKeys(securityKey);
    }

    // These three were dealt with above; the loop below would otherwise write a log document in
    // their place.
    const QStringList keyFiles{encKeyUrl, indKeyUrl, pubKeyUrl};
    for (const QString& fileUrl : fileUrls) {
        if (keyFiles.contains(fileUrl))
            continue;
        // Takes the text after the last dot, so "data/.acl" gives "acl" and receives access rules,
        // while a name ending in ".ttl" receives a permissions log.
        if (fileUrl.section(QLatin1Char('.'), -1) == QLatin1String("acl")) {
            co_await createResource(fileUrl, defaultAclTurtle(fileUrl));
        } else {
            CreateOptions post;
            post.replaceIfExist = false;
            co_await createResource(fileUrl, permissionsLogTurtle(fileUrl), post);
        }
    }
    // Comes last: a set-up that throws halfway leaves no mark from this call and can be run again.
    co_await markPodStructureInitialised();
}

QCoro::Task<void> markPodStructureInitialised()
{
    co_await auth::writeToSecureStorage(podInitKey(), QStringLiteral("true"));
}

QCoro::Task<void> clearPodStructureInitialised()
{
    co_await auth::deleteFromSecureStorage(podInitKey());
}

QCoro::Task<bool> isPodStructureInitialised()
{
    // An absent entry compares unequal to "true" and gives false. A store error is raised, unlike
    // in KeyStorage::readSecurityKey.
    co_return co_await auth::secureStorage()->read(podInitKey()) == QStringLiteral("true");
}

QCoro::Task<QByteArray> configureEncKey(QString url, std::optional<QString> inheritFrom)
{
    if (!inheritFrom) {
        const std::optional<QByteArray> existing = co_await KeyManager::getIndividualKey(url);
        if (existing)
            co_return *existing;
        const QByteArray fresh = genRandIndividualKey();
        // Encrypt with the key returned and not with fresh: another process may have stored one
        // first, and content under the losing key could not be opened with the stored one.
        const QByteArray key = co_await KeyManager::addIndividualKey(fresh, extractResourcePathFromUrl(url));
        co_return key;
    }
    const QString folder = *inheritFrom;
    QSet<QString>& confirmed = KeyManager::confirmedKeyFolders();
    // A folder confirmed earlier skips the probe, but its key is still looked up. If the key has
    // gone since, the full check below runs again.
    if (confirmed.contains(folder)) {
        const std::optional<QByteArray> known = co_await KeyManager::getIndividualKey(folder);
        if (known)
            co_return *known;
    }
    // Withdrawn first, so that a failure further down leaves the folder unconfirmed.
    KeyManager::confirmedKeyFolders().remove(folder);
    switch (co_await checkResourceStatus(folder, false, true)) {
    case ResourceStatus::unknown:
        fail(QStringLiteral("Unable to determine if directory \"") + folder
            + QStringLiteral("\" exists, writePod() aborted"));
    case ResourceStatus::forbidden:
        throw AccessForbiddenException(
            QStringLiteral("Access to directory \"") + folder + QStringLiteral("\" is forbidden, writePod() aborted"));
    case ResourceStatus::notExist:
        qWarning().noquote() << "WARNING: Directory " + folder
                + " does not exist. Creating the directory and corresponding acl file, and setting "
                  "up a new key for the directory";
        co_await setInheritKeyDir(folder);
        break;
    case ResourceStatus::exist:
        const auto folderKey = co_await KeyManager::getIndividualKey(folder);
        if (!folderKey) {
            qWarning().noquote() << "WARNING: Directory " + folder
                    + " does not have a key. Setting up a new key for the directory";
            // The folder exists, so its access rules are left as they are and only a key is added.
            co_await setInheritKeyDir(folder, false);
        }
        break;
    }
    // Looked up afresh, because the branches above may just have created it. The folder counts as
    // confirmed only once the key is really found.
    const std::optional<QByteArray> key = co_await KeyManager::getIndividualKey(folder);
    if (!key)
        fail(QStringLiteral("No encryption key found for ") + folder);
    KeyManager::confirmedKeyFolders().insert(folder);
    co_return *key;
}

QCoro::Task<void> setInheritKeyDir(QString folderUrl, bool createAcl)
{
    const auto folderMissing = co_await checkResourceStatus(folderUrl, false) == ResourceStatus::notExist;
    if (folderMissing)
        co_await createDir(folderUrl);
    if (createAcl) {
        // folderUrl has to end with a slash: "data/" gives "data/.acl" inside the folder, whereas
        // "data" would give "data.acl" beside it.
        const QString aclUrl = folderUrl + QStringLiteral(".acl");
        const auto aclExists = co_await checkResourceStatus(aclUrl, true, true) == ResourceStatus::exist;
        if (aclExists) {
            qInfo().noquote() << "[setInheritKeyDir] " + aclUrl + " already exists, do nothing.";
        } else {
            co_await putAcl(aclUrl, folderUrl, ownerOnly(false));
        }
    }
    const auto folderKey = co_await KeyManager::getIndividualKey(folderUrl);
    // An existing key is kept, since files that inherit it would become unreadable under a new
    // one. The last argument marks the path as a folder.
    if (!folderKey)
        co_await KeyManager::addIndividualKey(
            genRandIndividualKey(), extractResourcePathFromUrl(folderUrl, false), false);
}

QCoro::Task<std::optional<QByteArray>> retrieveEncKey(QString url, std::optional<QString> keyFolderUrl)
{
    // The user's own keys are searched under the folder when one is given, the shared keys under
    // the resource's own URL in either case. Nothing is created; nullopt means that neither has a
    // key.
    const std::optional<QByteArray> own = co_await KeyManager::getIndividualKey(keyFolderUrl.value_or(url));
    if (own)
        co_return own;
    co_return co_await KeyManager::getSharedIndividualKey(url);
}

} // namespace tessary::pod
