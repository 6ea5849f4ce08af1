/*
 * Lets one test program act as several pod users in turn. Logins are kept in a process-wide map by
 * account name, so later Actors objects reuse them, while each setUp picks a new app folder name
 * and initialises it in every named pod. Call setUp before the other methods: it fills the WebID
 * map and leaves the last named user current, so tests go on with actAs. Granting and sealing then
 * run as the current user, with the recipient's public key read from the recipient's pod.
 */
#include "pod/tests/pod_sharing_support.h"

#include "crypto/rsa.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/format/turtle_reader.h"
#include "pod/format/vocabularies.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/keys/key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"
#include "pod/sharing/shared_keys.h"
#include "pod/tests/test_event_loop.h"
#include "testing/pod-server/pod_server_fixture.h"

#include <QUuid>

#include <map>
#include <stdexcept>

namespace tessary::pod::testing_support {
namespace {

// References handed out from this map stay valid when more accounts are added, since std::map
// never moves its elements.
std::map<QString, PodTestSession>& sessions()
{
    static std::map<QString, PodTestSession> held;
    return held;
}

const PodTestSession& sessionOf(const QString& name)
{
    // The login finishes before anything is inserted, so one that throws leaves no entry and the
    // next call tries again.
    auto found = sessions().find(name);
    if (found == sessions().end())
        found
            = sessions().emplace(name, wait(PodTestSession::logIn(tessary::testing::podServer().account(name)))).first;
    return found->second;
}

QCoro::Task<void> sendPatch(QString url, QString query)
{
    PodRequest request{"PATCH", QUrl(url), {{"Content-Type", "application/sparql-update"}}, query.toUtf8()};
    const PodResponse response = co_await PodHttpClient::instance().send(std::move(request));
    // Any other 2xx status, such as 200, counts as a failure too.
    if (response.status != 201 && response.status != 205)
        throw std::runtime_error("the granter's PATCH got HTTP " + std::to_string(response.status));
}

} // namespace

void Actors::setUp(const QStringList& names, const QString& label)
{
    ensureTestApp();
    // Set once before the loop, so all the pods share one name: the label "notes" gives "notes-"
    // and eight hex digits.
    PodSession::active().setAppDirName(label + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8));
    for (const QString& name : names) {
        const PodTestSession& session = sessionOf(name);
        _webIds.insert(name, session.webId());
        // The login is switched first, because the steps after it work on the current user's pod
        // and keys.
        wait(session.use());
        wait(KeyManager::clear());
        const StructureTestResult missing
            = wait(initialStructureTest(generateDefaultFolders(), generateDefaultFiles()));
        wait(initPod(securityKey(name), missing.folders, missing.files));
    }
}

void Actors::actAs(const QString& name)
{
    wait(sessionOf(name).use());
    // The previous user's keys go before this user's key is set.
    wait(KeyManager::clear());
    wait(KeyManager::setSecurityKey(securityKey(name)));
}

QString Actors::webId(const QString& name) const
{
    // A name that was not given to setUp yields an empty string.
    return _webIds.value(name);
}

QString Actors::securityKey(const QString& name) const
{
    return name + QStringLiteral("'s security key for sharing");
}

void Actors::grantSharedKey(const QString& readerWebId, const QString& resourceUrl, const QByteArray& key,
    const QString& modes, bool sealedForSomeoneElse)
{
    // The generated pair's private half is dropped at once, so nobody can open such an entry.
    const QByteArray pem
        = sealedForSomeoneElse ? crypto::generateRsaKeyPair(2048).publicPem : publicKeyPem(readerWebId);
    const QString path = extractResourcePathFromUrl(resourceUrl);
    const QString id = getUniqueIdResUrl(resourceUrl, readerWebId);
    // Each value is sealed separately and is Base64, so it needs no escaping inside the quotes.
    // INSERT DATA only adds; nothing already in the file is removed.
    const QString query = "PREFIX data: <" + vocab::kData + ">\nPREFIX resourceId: <" + vocab::kResourceId
        + ">\nINSERT DATA { resourceId:" + id + " data:path \"" + sealFor(pem, path.toUtf8()) + "\"; data:accessList \""
        + sealFor(pem, modes.toUtf8()) + "\"; data:sharedKey \"" + sealFor(pem, key.toBase64()) + "\" . }";
    wait(sendPatch(getFileUrl(getSharedKeyFilePath(), readerWebId), query));
}

QByteArray publicKeyPem(const QString& webId)
{
    const QString url = getFileUrl(getPubKeyPath(), webId);
    const std::optional<QString> body
        = turtleToTripleMap(QString::fromUtf8(wait(getResource(url)))).single(url, vocab::kPubKey);
    if (!body)
        throw std::runtime_error("no public key in " + url.toStdString());
    // The pod keeps the key without PEM armour. It is wrapped again at 64 characters: a body of
    // 392 gives six full lines and one of 8.
    QByteArray pem = "-----BEGIN PUBLIC KEY-----\n";
    for (qsizetype at = 0; at < body->size(); at += 64)
        pem += body->mid(at, 64).toLatin1() + '\n';
    return pem + "-----END PUBLIC KEY-----\n";
}

QString sealFor(const QByteArray& publicPem, const QByteArray& plain)
{
    // The padding is random, so equal input gives different text each time. A 2048-bit key takes
    // at most 245 bytes.
    return QString::fromLatin1(crypto::rsaEncryptPkcs1(publicPem, plain).toBase64());
}

} // namespace tessary::pod::testing_support
