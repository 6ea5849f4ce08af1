#include "app/services/pod_service.h"

#include "app/models/format_error.h"
#include "app/models/portfolio_json.h"
#include "app/services/last_good_copy.h"
#include "pod/address/pod_paths.h"
#include "pod/core/off_loop.h"
#include "pod/core/pod_exceptions.h"
#include "pod/format/acl_documents.h"
#include "pod/http/pod_http_client.h"
#include "pod/http/pod_requests.h"
#include "pod/http/pod_responses.h"
#include "pod/keys/encryption.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/pod_structure.h"

#include <QDebug>

#include <exception>

namespace tessary {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

QString documentUrl()
{
    return pod::generateResourceUrlFromPath(pod::PathType::relativeToData, PodService::kResourceName);
}

QCoro::Task<pod::PodResponse> sendRequest(
    QByteArray method, QString url, QList<std::pair<QByteArray, QByteArray>> headers, QByteArray body = {})
{
    pod::PodRequest request{std::move(method), QUrl(url), std::move(headers), std::move(body)};
    co_return co_await pod::PodHttpClient::instance().send(std::move(request));
}

struct Probe {
    bool exists = false;
    std::optional<QString> etag;
};

QCoro::Task<Probe> probe(QString url)
{
    QList<std::pair<QByteArray, QByteArray>> headers{{"Accept", "*/*"}, {"Cache-Control", "no-cache"}};
    const pod::PodResponse response = co_await sendRequest("HEAD", url, std::move(headers));
    if (response.status == 404)
        co_return Probe{false, std::nullopt};
    if (response.status == 401)
        throw pod::NotLoggedInException(QStringLiteral("The pod did not accept the login for ") + url);
    if (response.status == 403)
        throw pod::AccessForbiddenException(QStringLiteral("Access to ") + url + QStringLiteral(" is not allowed"));
    if (response.status < 200 || response.status >= 300)
        throw std::runtime_error(
            QStringLiteral("The pod answered %1 for %2").arg(response.status).arg(url).toStdString());
    co_return Probe{true, pod::strongEtag(response.header("etag"))};
}

using Staging = QCoro::Task<std::optional<LastGoodCopy::Staged>>;

// Writes the stored document as a last good copy on the pool while the request or decode it
// belongs to runs; settleLastGood() then keeps it or drops it.
Staging stageLastGood(QString url, QByteArray stored, LastGoodCopy::Content content = LastGoodCopy::Content::unchecked)
{
    const auto stage = [url, stored, content]() { return LastGoodCopy().stage(url, stored, content); };
    return pod::offLoop(stage);
}

QCoro::Task<void> settleLastGood(Staging staging, bool keep)
{
    const std::optional<LastGoodCopy::Staged> staged = co_await std::move(staging);
    if (!staged)
        co_return;
    const auto settle = [staged = *staged, keep]() {
        if (keep)
            LastGoodCopy().commit(staged);
        else
            LastGoodCopy().discard(staged);
        return true;
    };
    co_await pod::offLoop(settle);
}

// The encrypted accounts document, built and encrypted on the pool.
QCoro::Task<QByteArray> encryptedAccountsDocument(QList<Account> accounts)
{
    const QString url = documentUrl();
    pod::checkWriteAllowed(PodService::kResourceName, url, true);
    const QByteArray key = co_await pod::configureEncKey(url);
    const auto encrypt = [accounts, url, key]() {
        const std::vector<std::string> pieces = PodService::buildTtlPieces(accounts);
        std::vector<QByteArrayView> views;
        views.reserve(pieces.size());
        for (const std::string& piece : pieces)
            views.emplace_back(piece.data(), qsizetype(piece.size()));
        return pod::encryptedDocumentWithRandomIV(views, url, key);
    };
    QByteArray body = co_await pod::offLoop(encrypt);
    co_return body;
}

struct Prepared {
    QByteArray document;
    std::exception_ptr error;
};

QCoro::Task<Prepared> prepareDocument(QList<Account> accounts)
{
    Prepared prepared;
    try {
        prepared.document = co_await encryptedAccountsDocument(std::move(accounts));
    } catch (...) {
        prepared.error = std::current_exception();
    }
    co_return prepared;
}

// `sent` gets the body, so that the caller knows the bytes of what it wrote.
QCoro::Task<pod::ConditionalWriteOutcome> putIfUnchanged(
    QByteArray body, bool exists, std::optional<QString> etag, QByteArray untagged, std::shared_ptr<QByteArray> sent)
{
    const QString url = documentUrl();
    *sent = body;
    QList<std::pair<QByteArray, QByteArray>> headers{{"Accept", "*/*"}, {"Content-Type", "text/turtle"}};
    if (etag)
        headers.append(std::pair<QByteArray, QByteArray>("If-Match", etag->toLatin1()));
    else if (!exists)
        headers.append(std::pair<QByteArray, QByteArray>("If-None-Match", "*"));
    // Every body sent here comes from encryptedAccountsDocument.
    Staging staging = stageLastGood(url, body, LastGoodCopy::Content::encrypted);
    std::exception_ptr failure;
    pod::PodResponse response;
    bool conflict = false;
    try {
        if (exists && !etag && !untagged.isEmpty()) {
            conflict = (co_await pod::replaceIfContentUnchanged(url, untagged, body)).conflict;
        } else {
            response = co_await sendRequest("PUT", url, std::move(headers), body);
            conflict = pod::checkPutIfMatchResponse(url, response.status, response.body);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const bool stored = !failure && !conflict;
    co_await settleLastGood(std::move(staging), stored);
    if (failure)
        std::rethrow_exception(failure);
    if (conflict)
        co_return pod::ConditionalWriteOutcome{true, std::nullopt};

    if (!exists) {
        // A new document gets the owner-only access rules, as every resource the app creates.
        const QString aclUrl = pod::getResAclFile(url);
        const Probe acl = co_await probe(aclUrl);
        if (!acl.exists) {
            const QString rules = pod::genAclTurtle(url);
            co_await pod::createResource(aclUrl, rules);
        }
    }
    co_return pod::ConditionalWriteOutcome{false, pod::strongEtag(response.header("etag"))};
}

QCoro::Task<pod::ConditionalWriteOutcome> writePrepared(QCoro::Task<Prepared> preparing, bool exists,
    std::optional<QString> etag, QByteArray untagged, std::shared_ptr<QByteArray> sent)
{
    Prepared prepared = co_await std::move(preparing);
    if (prepared.error)
        std::rethrow_exception(prepared.error);
    co_return co_await putIfUnchanged(
        std::move(prepared.document), exists, std::move(etag), std::move(untagged), std::move(sent));
}

QCoro::Task<pod::ConditionalWriteOutcome> writeDocument(QList<Account> accounts, bool exists,
    std::optional<QString> etag, QByteArray untagged, std::shared_ptr<QByteArray> sent)
{
    QByteArray body = co_await encryptedAccountsDocument(std::move(accounts));
    co_return co_await putIfUnchanged(std::move(body), exists, std::move(etag), std::move(untagged), std::move(sent));
}

// Reads go through the library, which checks the login itself; the tag probes come first.
void requireLogin()
{
    if (!pod::loggedInWebId())
        throw pod::NotLoggedInException(QStringLiteral("User must be logged in to write to POD"));
}

} // namespace

std::vector<std::string> PodService::buildTtlPieces(const QList<Account>& accounts)
{
    QString subject = kResourceName;
    subject.replace(QLatin1Char('.'), QLatin1Char('_'));
    std::string head;
    head += "@prefix tessary: <" + kOntologyNamespace.toStdString() + "> .\n";
    head += "@prefix xsd:      <http://www.w3.org/2001/XMLSchema#> .\n";
    head += "\n";
    head += "tessary:" + subject.toStdString() + " a tessary:AccountList ;\n";
    head += "  tessary:accounts \"\"\"";
    std::vector<std::string> pieces = encodePortfolioPieces(accounts, PortfolioLayout::compact, std::move(head));
    pieces.emplace_back("\"\"\" .\n");
    return pieces;
}

std::string PodService::buildTtl(const QList<Account>& accounts)
{
    return joinedPieces(buildTtlPieces(accounts));
}

std::optional<std::string_view> PodService::extractJson(std::string_view document)
{
    // The first `tessary:accounts`, at least one white-space character, `"""`, then anything up to
    // the next `"""`. A candidate that is not followed that way is skipped, as a pattern search would.
    static constexpr std::string_view kPredicate = "tessary:accounts";
    static constexpr std::string_view kQuotes = "\"\"\"";
    size_t from = 0;
    while (true) {
        const size_t at = document.find(kPredicate, from);
        if (at == std::string_view::npos)
            return std::nullopt;
        size_t i = at + kPredicate.size();
        const size_t spaceStart = i;
        while (i < document.size() && isSpace(document[i]))
            ++i;
        if (i > spaceStart && document.substr(i, kQuotes.size()) == kQuotes) {
            const size_t start = i + kQuotes.size();
            const size_t end = document.find(kQuotes, start);
            if (end != std::string_view::npos)
                return trimmed(document.substr(start, end - start));
            return std::nullopt; // no closing quotes anywhere later: no later candidate can close either
        }
        from = at + 1;
    }
}

QList<Account> PodService::accountsFromDocument(std::string_view document)
{
    // Our writer always writes the literal: without it the document is torn or not ours.
    const std::optional<std::string_view> json = extractJson(document);
    if (!json)
        throw FormatError("the accounts document is damaged: it holds no accounts literal");
    if (json->empty())
        return {};
    return decodePortfolio(*json);
}

QCoro::Task<QList<Account>> PodService::readAccounts(KnownCopy* known)
{
    QByteArray stored;
    const QByteArray text = co_await pod::readPodUtf8(kResourceName, pod::PathType::relativeToData, &stored);
    if (known && known->url == documentUrl() && !known->stored.isEmpty() && known->stored == stored)
        co_return QList<Account>(known->accounts); // a copy: co_return of an lvalue moves from it
    // Decoding a large portfolio takes long enough to freeze the window: it runs on the pool.
    const auto decode
        = [text]() { return accountsFromDocument(std::string_view(text.constData(), size_t(text.size()))); };
    const QString url = documentUrl();
    QCoro::Task<QList<Account>> decoding = pod::offLoop(decode);
    // Meanwhile, on the pool too, the copy is written if it is new to the kept ones; it is kept only
    // once it has read well.
    Staging staging = stageLastGood(url, stored);
    std::exception_ptr failure;
    QList<Account> accounts;
    try {
        accounts = co_await std::move(decoding);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await settleLastGood(std::move(staging), !failure);
    if (failure)
        std::rethrow_exception(failure);
    if (known)
        *known = KnownCopy{url, stored, accounts};
    co_return accounts;
}

QCoro::Task<pod::TaggedDocument<PodService::StoredAccounts>> PodService::readForChange(KnownCopy* known)
{
    // Only the tag before the read: the copy read is that one or a later one, and the write made
    // from it is conditional on that tag, so a later copy is refused there and read again.
    requireLogin();
    const Probe before = co_await probe(documentUrl());
    if (!before.exists)
        co_return pod::TaggedDocument<StoredAccounts>{std::nullopt, StoredAccounts{{}, false}};
    KnownCopy read;
    KnownCopy* into = known ? known : &read;
    QList<Account> accounts = co_await readAccounts(into);
    // No strong tag: the write is conditional on the very statements read instead.
    QByteArray untagged = before.etag ? QByteArray() : into->stored;
    co_return pod::TaggedDocument<StoredAccounts>{
        before.etag, StoredAccounts{std::move(accounts), true, std::move(untagged)}};
}

QCoro::Task<pod::TaggedDocument<PodService::StoredAccounts>> PodService::tagOnly()
{
    requireLogin();
    const Probe stored = co_await probe(documentUrl());
    co_return pod::TaggedDocument<StoredAccounts>{stored.etag, StoredAccounts{{}, stored.exists}};
}

QCoro::Task<pod::ConditionalWriteOutcome> PodService::writeAccountsIfUnchanged(
    StoredAccounts accounts, std::optional<QString> etag)
{
    co_return co_await writeDocument(std::move(accounts.accounts), accounts.exists, std::move(etag),
        std::move(accounts.untagged), std::make_shared<QByteArray>());
}

QCoro::Task<AccountsSave> PodService::changeAccounts(AccountsChange change)
{
    co_return co_await caught(std::move(change), true, std::nullopt, false, &_known);
}

QCoro::Task<QList<Account>> PodService::changeStored(AccountsChange change)
{
    co_return co_await writeChange(std::move(change), true);
}

QCoro::Task<QList<Account>> PodService::writeChange(AccountsChange change, bool readStored,
    std::optional<QList<Account>> replacement, bool knownToExist, KnownCopy* known)
{
    using Tagged = pod::TaggedDocument<StoredAccounts>;
    // Not logged in: the tag read says so, and nothing is prepared.
    std::optional<QCoro::Task<Prepared>> preparing;
    if (replacement && pod::loggedInWebId())
        preparing.emplace(prepareDocument(*replacement));
    std::function<bool(StoredAccounts&)> apply = [&change](StoredAccounts& stored) {
        stored.accounts = change(stored.accounts);
        return true;
    };
    std::function<QCoro::Task<Tagged>()> reread
        = [readStored, known] { return readStored ? readForChange(known) : tagOnly(); };
    const auto sent = std::make_shared<QByteArray>();
    std::function<QCoro::Task<pod::ConditionalWriteOutcome>(const StoredAccounts&, std::optional<QString>)> write
        = [&preparing, sent](const StoredAccounts& stored, std::optional<QString> etag) {
              if (!preparing)
                  return writeDocument(stored.accounts, stored.exists, std::move(etag), stored.untagged, sent);
              // The first write sends the document built ahead; a retry after a conflict builds anew.
              QCoro::Task<Prepared> ready = std::move(*preparing);
              preparing.reset();
              return writePrepared(std::move(ready), stored.exists, std::move(etag), stored.untagged, sent);
          };
    std::function<void(int)> notice = [](int attempt) {
        qDebug().noquote()
            << QStringLiteral("[PodService] accounts changed in the pod meanwhile, attempt %1").arg(attempt);
    };
    std::exception_ptr failure;
    Tagged result;
    try {
        bool probeFirst = !knownToExist;
        if (knownToExist) {
            // Any failure of that write goes the usual way once more, so that it is told as usual.
            try {
                std::optional<Tagged> known = Tagged{QStringLiteral("*"), StoredAccounts{{}, true}};
                result
                    = co_await pod::changeIfUnchanged<StoredAccounts>(apply, std::move(known), reread, write, notice);
            } catch (...) {
                probeFirst = true;
            }
        }
        if (probeFirst)
            result = co_await pod::changeIfUnchanged<StoredAccounts>(apply, std::nullopt, reread, write, notice);
    } catch (...) {
        failure = std::current_exception();
    }
    if (preparing) {
        // Never sent (the tag read failed): still awaited, so that no work outlives this call.
        QCoro::Task<Prepared> unused = std::move(*preparing);
        preparing.reset();
        (void)co_await std::move(unused);
    }
    if (failure) {
        if (known)
            *known = KnownCopy{};
        std::rethrow_exception(failure);
    }
    QList<Account> written = std::move(result.document.accounts);
    if (known)
        *known = KnownCopy{documentUrl(), *sent, written};
    co_return written;
}

QCoro::Task<AccountsSave> PodService::caught(AccountsChange change, bool readStored,
    std::optional<QList<Account>> replacement, bool knownToExist, KnownCopy* known)
{
    SaveFailure failure;
    try {
        QList<Account> written
            = co_await writeChange(std::move(change), readStored, std::move(replacement), knownToExist, known);
        co_return AccountsSave{std::move(written), std::nullopt};
    } catch (const pod::PodConnectionError& e) {
        failure.kind = SaveFailure::Kind::unreachable;
        failure.detail = QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        failure.detail = QString::fromUtf8(e.what());
    }
    if (pod::loggedInWebId()) {
        const QUrl pod(documentUrl());
        failure.pod = pod.port() > 0 ? QStringLiteral("%1:%2").arg(pod.host()).arg(pod.port()) : pod.host();
    }
    qDebug().noquote() << "[PodService] saveAccounts error: " + failure.detail;
    co_return AccountsSave{{}, std::move(failure)};
}

QCoro::Task<AccountsLoad> PodService::loadAccounts()
{
    QString error;
    QString reason;
    bool missing = false;
    _existingDocument.reset();
    try {
        QList<Account> accounts = co_await readAccounts(&_known);
        _existingDocument = documentUrl();
        co_return AccountsLoad::of(std::move(accounts));
    } catch (const pod::ResourceNotExistException& e) {
        error = QString::fromUtf8(e.what());
        missing = true;
    } catch (const pod::PodException& e) {
        error = QString::fromUtf8(e.what());
        reason = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        reason = error;
    }
    _known = KnownCopy{};
    qDebug().noquote() << "[PodService] loadAccounts error (" + kResourceName + "): " + error;
    co_return missing ? AccountsLoad::notFound() : AccountsLoad::failed(reason);
}

QCoro::Task<SaveResult> PodService::saveAccounts(QList<Account> accounts)
{
    // What is stored now does not matter, only which copy it is: no read, just its tag.
    AccountsChange replace = [accounts](const QList<Account>&) { return accounts; };
    std::optional<QString> url;
    if (pod::loggedInWebId())
        url = documentUrl();
    const bool known = url && _existingDocument == url;
    _existingDocument.reset();
    const AccountsSave saved = co_await caught(std::move(replace), false, accounts, known, &_known);
    if (!saved.error && url)
        _existingDocument = url;
    co_return saved.error;
}

} // namespace tessary
