#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tessary {

// Declaration order is the order of the type selector and of lookup by name.
enum class AccountType { savings, termDeposit, transaction, offset, shares, superannuation, other };

enum class AccountEventType {
    created,
    interest,
    deposit,
    rateChange,
    balanceUpdate,
    buy,
    sell,
    dividend,
    priceUpdate,
    contribution,
    earnings,
    fee,
};

inline constexpr std::array<AccountType, 7> kAllAccountTypes = {
    AccountType::savings,
    AccountType::termDeposit,
    AccountType::transaction,
    AccountType::offset,
    AccountType::shares,
    AccountType::superannuation,
    AccountType::other,
};

inline constexpr std::array<AccountEventType, 12> kAllAccountEventTypes = {
    AccountEventType::created,
    AccountEventType::interest,
    AccountEventType::deposit,
    AccountEventType::rateChange,
    AccountEventType::balanceUpdate,
    AccountEventType::buy,
    AccountEventType::sell,
    AccountEventType::dividend,
    AccountEventType::priceUpdate,
    AccountEventType::contribution,
    AccountEventType::earnings,
    AccountEventType::fee,
};

// The member name, which is also the JSON value.
QString name(AccountType type);
QString name(AccountEventType type);
// The member name as static ASCII, for writers that need no QString.
const char* memberName(AccountType type);
const char* memberName(AccountEventType type);
// What every screen shows.
QString label(AccountType type);
QString label(AccountEventType type);

std::optional<AccountType> accountTypeByName(QStringView name);
std::optional<AccountEventType> accountEventTypeByName(QStringView name);

// The entry kinds the record and edit pages offer for an account type, in their order.
const QList<AccountEventType>& kindsOffered(AccountType type);

} // namespace tessary
