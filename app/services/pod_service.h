#pragma once

#include "app/services/accounts_store.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>

namespace tessary {

// The accounts document in the logged-in user's pod: one Turtle resource whose single literal
// holds the compact JSON portfolio. The application state's one store.
class PodService : public AccountsStore {
public:
    static inline const QString kResourceName = QStringLiteral("accounts.ttl");
    static inline const QString kOntologyNamespace = QStringLiteral("https://tessary.app/ont/");

    // The exact document text for these accounts, final line end included.
    static std::string buildTtl(const QList<Account>& accounts);
    // The trimmed JSON text of the first `tessary:accounts """…"""` literal (line ends included);
    // absent when the document has no such literal. Linear in the document size.
    static std::optional<std::string_view> extractJson(std::string_view document);
    // The accounts the document holds (none for an empty literal). A document without the literal
    // is damaged, as is one whose literal is not a portfolio: both throw FormatError.
    static QList<Account> accountsFromDocument(std::string_view document);
    // The stored accounts, raising the pod library's error or FormatError.
    static QCoro::Task<QList<Account>> readAccounts();

    // Catches at the boundary: one log line for a failure.
    QCoro::Task<AccountsLoad> loadAccounts() override;
    QCoro::Task<std::optional<QString>> saveAccounts(QList<Account> accounts) override;
};

} // namespace tessary
