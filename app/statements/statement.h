#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace tessary {

enum class StatementFormat { ofx, qif, csv };
// What a transaction is for the import: interest and fees become entries of their own kind.
enum class TransactionKind { interest, fee, other };

QString formatName(StatementFormat format);
std::optional<StatementFormat> formatFromName(QStringView name);
QString kindName(TransactionKind kind);
std::optional<TransactionKind> kindFromName(QStringView name);

struct StatementTransaction {
    QDate date;
    double amount = 0; // signed: money in is positive
    QString description;
    TransactionKind kind = TransactionKind::other;
    // The bank's FITID, or for files without ids a hash of the transaction numbered within its day.
    QString sourceId;
    std::optional<double> balance; // the running balance after it, where the file has one

    friend bool operator==(const StatementTransaction&, const StatementTransaction&) = default;
};

struct Statement {
    StatementFormat format = StatementFormat::csv;
    std::optional<QString> currency;
    std::optional<double> closingBalance;
    std::optional<QDate> closingDate;
    QList<StatementTransaction> transactions; // in file order
};

// A statement file that cannot be read; what() names the line or element that is wrong.
class StatementError : public std::runtime_error {
public:
    explicit StatementError(const QString& message) : std::runtime_error(message.toStdString()) { }
};

// No bank statement comes near this; anything larger is refused unread.
inline constexpr qint64 kMaxStatementBytes = qint64(50) * 1024 * 1024;

} // namespace tessary
