#include "app/services/pod_service.h"

#include "app/models/format_error.h"
#include "app/models/portfolio_json.h"
#include "app/services/last_good_copy.h"
#include "pod/address/pod_paths.h"
#include "pod/core/off_loop.h"
#include "pod/core/pod_exceptions.h"
#include "pod/http/pod_http_client.h"
#include "pod/resources/app_resources.h"
#include "pod/resources/document_write.h"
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
    QByteArray body = co_await pod::encryptDocument(url, PodService::buildTtlPieces(accounts));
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

using Encrypt = std::function<QCoro::Task<QByteArray>()>;

// `sent` gets the bytes stored, so that the caller knows what it wrote. A write refused is an
// error with the pod's reason; one whose outcome stayed unknown is an error of the connection.
QCoro::Task<pod::ConditionalWriteOutcome> putIfUnchanged(
    Encrypt encrypt, pod::StoredCopy over, std::shared_ptr<QByteArray> sent)
{
    const QString url = documentUrl();
    pod::DocumentWrite written = co_await pod::writeEncryptedIfUnchanged(url, std::move(encrypt), std::move(over));
    switch (written.outcome) {
    case pod::WriteOutcome::stored:
        break;
    case pod::WriteOutcome::conflict:
        co_return pod::ConditionalWriteOutcome{true, std::nullopt};
    case pod::WriteOutcome::refused:
        throw std::runtime_error(written.reason.toStdString());
    case pod::WriteOutcome::unknown:
        throw pod::PodConnectionError(written.reason.toStdString());
    }
    *sent = written.stored;
    // Every body written here comes from encryptedAccountsDocument.
    co_await settleLastGood(stageLastGood(url, written.stored, LastGoodCopy::Content::encrypted), true);
    co_return pod::ConditionalWriteOutcome{false, written.etag};
}

pod::StoredCopy copyOf(const PodService::StoredAccounts& stored, std::optional<QString> etag)
{
    return pod::StoredCopy{stored.exists, std::move(etag), stored.untagged};
}

QCoro::Task<pod::ConditionalWriteOutcome> writePrepared(QCoro::Task<Prepared> preparing,
    const PodService::StoredAccounts& stored, std::optional<QString> etag, std::shared_ptr<QByteArray> sent)
{
    Prepared prepared = co_await std::move(preparing);
    if (prepared.error)
        std::rethrow_exception(prepared.error);
    const auto ready = std::make_shared<QByteArray>(std::move(prepared.document));
    Encrypt encrypt = [ready]() -> QCoro::Task<QByteArray> { co_return *ready; };
    co_return co_await putIfUnchanged(std::move(encrypt), copyOf(stored, std::move(etag)), std::move(sent));
}

QCoro::Task<pod::ConditionalWriteOutcome> writeDocument(
    const PodService::StoredAccounts& stored, std::optional<QString> etag, std::shared_ptr<QByteArray> sent)
{
    Encrypt encrypt = [accounts = stored.accounts]() { return encryptedAccountsDocument(accounts); };
    co_return co_await putIfUnchanged(std::move(encrypt), copyOf(stored, std::move(etag)), std::move(sent));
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
    const pod::StoredCopy before = co_await pod::probeDocument(documentUrl());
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
    const pod::StoredCopy stored = co_await pod::probeDocument(documentUrl());
    co_return pod::TaggedDocument<StoredAccounts>{stored.etag, StoredAccounts{{}, stored.exists}};
}

QCoro::Task<pod::ConditionalWriteOutcome> PodService::writeAccountsIfUnchanged(
    StoredAccounts accounts, std::optional<QString> etag)
{
    co_return co_await writeDocument(accounts, std::move(etag), std::make_shared<QByteArray>());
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
    // Only over a document known to exist: a new one gets its key where the write decides.
    if (replacement && knownToExist && pod::loggedInWebId())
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
                  return writeDocument(stored, std::move(etag), sent);
              // The first write sends the document built ahead; a retry after a conflict builds anew.
              QCoro::Task<Prepared> ready = std::move(*preparing);
              preparing.reset();
              return writePrepared(std::move(ready), stored, std::move(etag), sent);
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
