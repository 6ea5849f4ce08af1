/*
 * Translates account types and entry kinds to and from text and says which kinds each account type
 * offers. Two tables, indexed by the enum's integer value, serve both directions, so a name that
 * is written out can be read back. Their rows must therefore stand in the declaration order of the
 * enums.
 */
#include "app/models/account_type.h"

namespace tessary {
namespace {

struct Names {
    const char* member;
    const char* label;
};

// Members are the JSON spelling, so changing one stops stored data from matching; labels are only
// for display.
constexpr Names kAccountTypeNames[] = {
    {"savings", "Savings"},
    {"termDeposit", "Term Deposit"},
    {"transaction", "Transaction"},
    {"offset", "Offset"},
    {"shares", "Shares"},
    {"superannuation", "Superannuation"},
    {"other", "Other"},
};

// A label need not resemble its member: `created` shows as "Opened".
constexpr Names kEventTypeNames[] = {
    {"created", "Opened"},
    {"interest", "Interest"},
    {"deposit", "Deposit"},
    {"rateChange", "Rate Change"},
    {"balanceUpdate", "Balance Update"},
    {"buy", "Buy"},
    {"sell", "Sell"},
    {"dividend", "Dividend"},
    {"priceUpdate", "Price Update"},
    {"contribution", "Contribution"},
    {"earnings", "Earnings"},
    {"fee", "Fee"},
};

} // namespace

// The value indexes the table directly, so it must be a declared one.
QString name(AccountType type)
{
    return QString::fromLatin1(kAccountTypeNames[int(type)].member);
}

QString name(AccountEventType type)
{
    return QString::fromLatin1(kEventTypeNames[int(type)].member);
}

const char* memberName(AccountType type)
{
    return kAccountTypeNames[int(type)].member;
}

const char* memberName(AccountEventType type)
{
    return kEventTypeNames[int(type)].member;
}

QString label(AccountType type)
{
    return QString::fromLatin1(kAccountTypeNames[int(type)].label);
}

QString label(AccountEventType type)
{
    return QString::fromLatin1(kEventTypeNames[int(type)].label);
}

// The match is exact and case-sensitive: "shares" is found, "Shares" is not.
std::optional<AccountType> accountTypeByName(QStringView name)
{
    for (AccountType t : kAllAccountTypes)
        if (name == QLatin1String(kAccountTypeNames[int(t)].member))
            return t;
    return std::nullopt;
}

std::optional<AccountEventType> accountEventTypeByName(QStringView name)
{
    for (AccountEventType t : kAllAccountEventTypes)
        if (name == QLatin1String(kEventTypeNames[int(t)].member))
            return t;
    return std::nullopt;
}

const QList<AccountEventType>& kindsOffered(AccountType type)
{
    using K = AccountEventType;
    // Static because callers get a reference. `created` is in none of the lists.
    static const QList<K> shares = {K::buy, K::sell, K::dividend, K::priceUpdate, K::balanceUpdate};
    static const QList<K> superannuation = {K::contribution, K::earnings, K::fee, K::balanceUpdate};
    static const QList<K> banking = {K::interest, K::deposit, K::fee, K::rateChange, K::balanceUpdate};
    switch (type) {
    case AccountType::shares:
        return shares;
    case AccountType::superannuation:
        return superannuation;
    // Savings, term deposit, transaction, offset and other share this list, as would a newly added
    // type.
    default:
        return banking;
    }
}

} // namespace tessary
