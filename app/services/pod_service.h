#pragma once

#include "app/models/account.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include <string>
#include <string_view>

namespace tessary {

// The accounts document: one Turtle resource whose single literal holds the compact JSON portfolio.
class PodService {
public:
    static inline const QString kResourceName = QStringLiteral("accounts.ttl");
    static inline const QString kOntologyNamespace = QStringLiteral("https://tessary.app/ont/");

    // The exact document text for these accounts, final line end included.
    static std::string buildTtl(const QList<Account>& accounts);
    // The trimmed JSON text of the first `tessary:accounts """…"""` literal (line ends included),
    // or an empty view when there is none. Linear in the document size.
    static std::string_view extractJson(std::string_view document);
    // The accounts the document holds: none for an empty document or one without the literal;
    // throws FormatError when the literal is not a portfolio.
    static QList<Account> accountsFromDocument(std::string_view document);

    // The stored accounts in stored order; absent (and one log line) when reading or parsing fails.
    static QCoro::Task<std::optional<QList<Account>>> loadAccounts();
    // Writes the whole document (counted as a pending write); absent on success, else the error's
    // text (and one log line).
    static QCoro::Task<std::optional<QString>> saveAccounts(QList<Account> accounts);
    // loadAccounts without the catch: raises the pod library's error or FormatError.
    static QCoro::Task<QList<Account>> readAccounts();
};

} // namespace tessary
