#pragma once

#include "app/services/accounts_store.h"
#include "pod/resources/change_if_unchanged.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

// The accounts document in the logged-in user's pod: one Turtle resource whose single literal
// holds the compact JSON portfolio. The application state's one store.
class PodService : public AccountsStore {
public:
    static inline const QString kResourceName = QStringLiteral("accounts.ttl");
    static inline const QString kOntologyNamespace = QStringLiteral("https://tessary.app/ont/");

    // The exact document text for these accounts, final line end included.
    static std::string buildTtl(const QList<Account>& accounts);
    // The same text in consecutive pieces, for whoever hands it on without joining it.
    static std::vector<std::string> buildTtlPieces(const QList<Account>& accounts);
    // The trimmed JSON text of the first `tessary:accounts """…"""` literal (line ends included);
    // absent when the document has no such literal. Linear in the document size.
    static std::optional<std::string_view> extractJson(std::string_view document);
    // The accounts the document holds (none for an empty literal). A document without the literal
    // is damaged, as is one whose literal is not a portfolio: both throw FormatError.
    static QList<Account> accountsFromDocument(std::string_view document);
    // The document as a store last read or wrote it, with its accounts: a read that finds the very
    // same bytes again needs no decode (for a large portfolio, the second decoded copy is most of
    // what a save costs in time and memory).
    struct KnownCopy {
        QString url;
        QByteArray stored;
        QList<Account> accounts;
    };

    // The stored accounts, raising the pod library's error or FormatError. With `known`, the
    // accounts come from it when the stored bytes are its bytes, and it is updated after a decode.
    static QCoro::Task<QList<Account>> readAccounts(KnownCopy* known = nullptr);

    struct StoredAccounts {
        QList<Account> accounts;
        bool exists = false; // false: no document yet, the write creates it
        QByteArray untagged; // the document as read when the server gave no strong tag: the write's condition
    };
    // Writes the document only if the pod still holds the copy tagged `etag` (only if there is
    // none yet, when `accounts.exists` is false); a conflict is reported, not raised.
    static QCoro::Task<pod::ConditionalWriteOutcome> writeAccountsIfUnchanged(
        StoredAccounts accounts, std::optional<QString> etag);

    // Catches at the boundary: one log line for a failure. No answer from the pod is `unreachable`,
    // any other failure `refused`.
    QCoro::Task<AccountsLoad> loadAccounts() override;
    // Replaces whatever the pod holds by `accounts`.
    QCoro::Task<SaveResult> saveAccounts(QList<Account> accounts) override;
    // Read with its tag, change, write if unchanged; when another writer came first, read again and
    // make the change again on what it wrote, a few times at most.
    QCoro::Task<AccountsSave> changeAccounts(AccountsChange change) override;

    // The same, raising the pod library's error or FormatError; the accounts as written.
    static QCoro::Task<QList<Account>> changeStored(AccountsChange change);

private:
    // The stored accounts for a change that is written conditionally on the tag given with them.
    static QCoro::Task<pod::TaggedDocument<StoredAccounts>> readForChange(KnownCopy* known);
    static QCoro::Task<pod::TaggedDocument<StoredAccounts>> tagOnly();
    // The change written conditionally; `readStored` false: the change does not look at the stored
    // accounts, so only their tag is read.
    // With `replacement`, the change always gives those accounts: their document is built while
    // the stored copy's tag is on its way.
    // With `knownToExist`, the document is replaced with "If-Match: *" and no tag is read first;
    // were it gone meanwhile, the write is refused and the usual tag read follows.
    // With `known`, reads may take the accounts from it, and a write leaves it holding what was
    // written; any failure empties it.
    static QCoro::Task<QList<Account>> writeChange(AccountsChange change, bool readStored,
        std::optional<QList<Account>> replacement = std::nullopt, bool knownToExist = false,
        KnownCopy* known = nullptr);
    static QCoro::Task<AccountsSave> caught(AccountsChange change, bool readStored,
        std::optional<QList<Account>> replacement = std::nullopt, bool knownToExist = false,
        KnownCopy* known = nullptr);

    // The address of the accounts document as this store last loaded or saved it, while that
    // succeeded: the document exists, so a save needs no probe first.
    std::optional<QString> _existingDocument;
    KnownCopy _known;
};

} // namespace tessary
