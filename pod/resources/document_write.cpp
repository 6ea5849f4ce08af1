#include "pod/resources/document_write.h"

#include "pod/address/pod_paths.h"
#include "pod/core/off_loop.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/acl_documents.h"
#include "pod/format/rdf_triples.h"
#include "pod/http/access_control_kind.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/http/pod_responses.h"
#include "pod/keys/encryption.h"
#include "pod/keys/individual_key_manager.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/document_lock.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace tessary::pod {
namespace {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// Node Solid Server takes update bodies of at most 100 kB; the old and the new statements both go in.
constexpr qsizetype kMaxUpdateBytes = 90 * 1000;

// Made outside coroutines: g++ 12 rejects initializer lists of headers inside them.
Headers readHeaders()
{
    return Headers{{"Accept", "*/*"}, {"Cache-Control", "no-cache"}};
}

Headers putHeaders(std::optional<std::pair<QByteArray, QByteArray>> condition)
{
    Headers headers{{"Accept", "*/*"}, {"Content-Type", "text/turtle"}};
    if (condition)
        headers.append(*condition);
    return headers;
}

std::pair<QByteArray, QByteArray> ifMatch(const QString& etag)
{
    return {"If-Match", etag.toLatin1()};
}

std::pair<QByteArray, QByteArray> ifNoneMatch()
{
    return {"If-None-Match", "*"};
}

QCoro::Task<PodResponse> send(QByteArray method, QString url, Headers headers, QByteArray body = {})
{
    PodRequest request{std::move(method), QUrl(url), std::move(headers), std::move(body)};
    co_return co_await PodHttpClient::instance().send(std::move(request));
}

// A write is sent once from here: after a broken connection, reading back tells whether it took.
// (Qt itself still sends it again when the connection closed before any byte of the answer: a
// resend of one that took is then refused as changed, which reading back tells apart as well.)
QCoro::Task<PodResponse> sendOnce(QByteArray method, QString url, Headers headers, QByteArray body)
{
    PodRequest request{std::move(method), QUrl(url), std::move(headers), std::move(body)};
    request.resend = false;
    co_return co_await PodHttpClient::instance().send(std::move(request));
}

DocumentWrite outcome(WriteOutcome kind, QString reason = {})
{
    return DocumentWrite{kind, std::move(reason), std::nullopt, {}};
}

QStringList statements(const QByteArray& turtle, const QString& url)
{
    QStringList out;
    for (const RdfTriple& t : parseTurtleTriples(QString::fromUtf8(turtle), url))
        out.append(QStringList{t.subject, t.predicate, t.object, t.objectIsLiteral ? QStringLiteral("l") : QString(),
            t.datatype, t.language}
                       .join(QChar(0)));
    out.sort();
    return out;
}

// After a broken connection, or a refusal that may answer a resend of the write itself (Qt's
// resend carries the same proof of possession, which the pod takes once only, and the same
// condition, no longer true once the first took): the document as stored says whether the write
// took. `broke` says why it is read; `otherwise` is the outcome when another copy is stored.
QCoro::Task<DocumentWrite> readBack(QString url, QByteArray sent, QString broke, DocumentWrite otherwise)
{
    PodResponse now;
    try {
        now = co_await send("GET", url, readHeaders());
    } catch (const PodConnectionError& error) {
        co_return outcome(WriteOutcome::unknown,
            broke + QStringLiteral("; reading it back failed too: ") + QString::fromUtf8(error.what()));
    }
    if (now.status != 200 && now.status != 404) {
        if (otherwise.outcome == WriteOutcome::refused)
            co_return otherwise;
        co_return outcome(WriteOutcome::unknown,
            broke + QStringLiteral("; reading it back was answered with HTTP %1").arg(now.status));
    }
    // A server that takes the statements stores its own serialisation of them.
    const bool ours = now.status == 200 && (now.body == sent || statements(now.body, url) == statements(sent, url));
    if (!ours) {
        qInfo().noquote() << "[writeEncryptedIfUnchanged] " + url + ": " + broke + "; what was sent is not stored";
        co_return otherwise;
    }
    qInfo().noquote() << "[writeEncryptedIfUnchanged] " + url + ": " + broke + "; what was sent is stored";
    co_return DocumentWrite{WriteOutcome::stored, {}, strongEtag(now.header("etag")), std::move(sent)};
}

// What a write not found stored after a broken connection counts as. A request that timed out may
// still be on its way and land later: undecided, so the change is kept for later rather than sent
// again at once (an immediate resend would meet the same slow pod). A connection that broke
// otherwise is replayed on the copy read.
DocumentWrite notStoredAfter(const QString& broke, bool timedOut)
{
    return timedOut ? outcome(WriteOutcome::unknown, broke) : outcome(WriteOutcome::conflict);
}

QString refusalOf(const QString& url, const PodResponse& response)
{
    try {
        (void)checkPutIfMatchResponse(url, response.status, response.body);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("HTTP %1").arg(response.status);
}

QCoro::Task<DocumentWrite> put(QString url, QByteArray body, std::optional<std::pair<QByteArray, QByteArray>> condition)
{
    Headers headers = putHeaders(std::move(condition));
    PodResponse response;
    std::optional<QString> broke;
    bool timedOut = false;
    try {
        response = co_await sendOnce("PUT", url, std::move(headers), body);
    } catch (const PodTimeoutError& error) {
        broke = QString::fromUtf8(error.what());
        timedOut = true;
    } catch (const PodConnectionError& error) {
        broke = QString::fromUtf8(error.what());
    }
    if (broke)
        co_return co_await readBack(url, std::move(body), *broke, notStoredAfter(*broke, timedOut));
    if (response.status >= 200 && response.status < 300)
        co_return DocumentWrite{WriteOutcome::stored, {}, strongEtag(response.header("etag")), std::move(body)};
    if (response.status == 412)
        co_return co_await readBack(
            url, std::move(body), QStringLiteral("refused as changed"), outcome(WriteOutcome::conflict));
    if (response.status == 401)
        co_return co_await readBack(url, std::move(body), QStringLiteral("refused the login"),
            outcome(WriteOutcome::refused, refusalOf(url, response)));
    co_return outcome(WriteOutcome::refused, refusalOf(url, response));
}

// The statements read replaced by the new ones in one update the server applies whole, or not
// at all when the stored copy changed meanwhile.
QCoro::Task<DocumentWrite> replaceStatements(QString url, QByteArray stored, QByteArray body)
{
    std::optional<QString> broke;
    bool timedOut = false;
    try {
        const ConditionalWriteOutcome replaced = co_await replaceIfContentUnchanged(url, stored, body);
        if (replaced.conflict)
            broke = QStringLiteral("refused as changed");
    } catch (const PodTimeoutError& error) {
        broke = QString::fromUtf8(error.what());
        timedOut = true;
    } catch (const PodConnectionError& error) {
        broke = QString::fromUtf8(error.what());
    } catch (const NotLoggedInException&) {
        throw;
    } catch (const std::exception& error) {
        co_return outcome(WriteOutcome::refused, QString::fromUtf8(error.what()));
    }
    if (broke)
        co_return co_await readBack(url, std::move(body), *broke, notStoredAfter(*broke, timedOut));
    co_return DocumentWrite{WriteOutcome::stored, {}, std::nullopt, std::move(body)};
}

QString ownerOnlyRule(const QString& url)
{
    return genAclTurtle(url);
}

// A new document gets the owner-only access rule every resource the app makes has; where access
// control policies rule, the app folder's own covers it.
QCoro::Task<void> giveAccessRule(QString url)
{
    try {
        const QString aclUrl = getResAclFile(url);
        const ResourceStatus acl = co_await checkResourceStatus(aclUrl, true, true);
        if (acl != ResourceStatus::notExist)
            co_return;
        const AccessControlKind kind = co_await accessControlKindOf(url);
        if (kind == AccessControlKind::webAccessControl)
            co_await createResource(aclUrl, ownerOnlyRule(url));
    } catch (const std::exception& error) {
        // The document is stored, under the app folder's own rule.
        qWarning().noquote() << "[writeEncryptedIfUnchanged] no access rule of its own for " + url + ": "
                + QString::fromUtf8(error.what());
    }
}

// Whether the server tags its copies strongly, told by the nearest folder above `url` that exists.
QCoro::Task<bool> folderTaggedStrongly(QString url)
{
    QString folder = url.left(url.lastIndexOf(QLatin1Char('/')) + 1);
    while (QUrl(folder).path().size() >= 1) {
        const PodResponse response = co_await send("HEAD", folder, readHeaders());
        if (response.status != 404)
            co_return response.status >= 200 && response.status < 300 && strongEtag(response.header("etag"));
        if (QUrl(folder).path() == QLatin1String("/"))
            break;
        folder = folder.left(folder.lastIndexOf(QLatin1Char('/'), folder.size() - 2) + 1);
    }
    co_return false;
}

// The same, asked once per session.
QCoro::Task<bool> givesStrongTags(QString url)
{
    if (const std::optional<bool> known = PodHttpClient::instance().givesStrongTags())
        co_return *known;
    const bool strong = co_await folderTaggedStrongly(url);
    PodHttpClient::instance().noteStrongTags(strong);
    co_return strong;
}

QCoro::Task<DocumentWrite> createUnderLock(QString url, std::function<QCoro::Task<QByteArray>()> encrypt)
{
    const StoredCopy now = co_await probeDocument(url);
    // The key file as it stands: the document's key is made by one writer only, the lock's holder.
    try {
        co_await IndividualKeyManager::loadIndividualKeys(true);
    } catch (const ResourceNotExistException&) {
        // No key file yet: the key made for the document starts it.
    }
    if (now.exists)
        co_return outcome(WriteOutcome::conflict);
    QByteArray body = co_await encrypt();
    co_return co_await put(url, std::move(body), std::nullopt);
}

QCoro::Task<DocumentWrite> replaceUnderLock(
    QString url, std::function<QCoro::Task<QByteArray>()> encrypt, QByteArray stored, const DocumentLock& lock)
{
    const PodResponse now = co_await send("GET", url, readHeaders());
    if (now.status == 404 || (now.status == 200 && now.body != stored))
        co_return outcome(WriteOutcome::conflict);
    if (now.status != 200)
        co_return outcome(WriteOutcome::refused, refusalOf(url, now));
    QByteArray body = co_await encrypt();
    if (!lock.fresh())
        co_return outcome(WriteOutcome::conflict);
    // Small enough: conditional on the statements as well, should a hold ever outlive its lease.
    if (stored.size() + body.size() <= kMaxUpdateBytes)
        co_return co_await replaceStatements(url, std::move(stored), std::move(body));
    co_return co_await put(url, std::move(body), std::nullopt);
}

} // namespace

QCoro::Task<StoredCopy> probeDocument(QString url)
{
    const PodResponse response = co_await send("HEAD", url, readHeaders());
    if (response.status == 404)
        co_return StoredCopy{};
    if (response.status == 401)
        throw NotLoggedInException(QStringLiteral("The pod did not accept the login for ") + url);
    if (response.status == 403)
        throw AccessForbiddenException(QStringLiteral("Access to ") + url + QStringLiteral(" is not allowed"));
    if (response.status < 200 || response.status >= 300)
        throw std::runtime_error(
            QStringLiteral("The pod answered %1 for %2").arg(response.status).arg(url).toStdString());
    std::optional<QString> etag = strongEtag(response.header("etag"));
    PodHttpClient::instance().noteStrongTags(etag.has_value());
    co_return StoredCopy{true, std::move(etag), {}};
}

QCoro::Task<QByteArray> encryptDocument(QString url, std::vector<std::string> pieces)
{
    const QByteArray key = co_await configureEncKey(url);
    const auto encrypt = [pieces = std::move(pieces), url, key]() {
        std::vector<QByteArrayView> views;
        views.reserve(pieces.size());
        for (const std::string& piece : pieces)
            views.emplace_back(piece.data(), qsizetype(piece.size()));
        return encryptedDocumentWithRandomIV(views, url, key);
    };
    QByteArray body = co_await offLoop(encrypt);
    co_return body;
}

QCoro::Task<DocumentWrite> writeEncryptedIfUnchanged(
    QString url, std::function<QCoro::Task<QByteArray>()> encrypt, StoredCopy over)
{
    const bool anyCopy = over.etag == QStringLiteral("*");
    bool untaggedServer = false;
    if (anyCopy) {
        const bool strong = co_await givesStrongTags(url);
        untaggedServer = !strong;
    }
    if (over.etag && !untaggedServer) {
        QByteArray body = co_await encrypt();
        co_return co_await put(url, std::move(body), ifMatch(*over.etag));
    }
    if (!over.exists) {
        const bool tagged = co_await givesStrongTags(url);
        if (tagged) {
            QByteArray body = co_await encrypt();
            DocumentWrite created = co_await put(url, std::move(body), ifNoneMatch());
            if (created.outcome == WriteOutcome::stored)
                co_await giveAccessRule(url);
            co_return created;
        }
    } else if (over.bytes.isEmpty() && !anyCopy) {
        co_return outcome(WriteOutcome::refused,
            QStringLiteral("The pod server gives no entity tag for %1 and no copy of it was read, so it cannot be "
                           "changed safely")
                .arg(url));
    }
    DocumentLock lock = co_await DocumentLock::take(url);
    DocumentWrite written;
    std::exception_ptr failure;
    try {
        if (anyCopy) {
            // Whatever copy is stored: only not in the middle of another writer's turn.
            QByteArray body = co_await encrypt();
            written = co_await put(url, std::move(body), std::nullopt);
        } else if (over.exists)
            written = co_await replaceUnderLock(url, encrypt, over.bytes, lock);
        else
            written = co_await createUnderLock(url, encrypt);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await lock.release();
    if (failure)
        std::rethrow_exception(failure);
    if (!over.exists && written.outcome == WriteOutcome::stored)
        co_await giveAccessRule(url);
    co_return written;
}

} // namespace tessary::pod
