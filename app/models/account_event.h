#pragma once

#include "app/models/account_type.h"
#include "app/models/date_time.h"
#include "app/models/patch.h"

#include <QString>

#include <optional>

namespace simdjson::dom {
class element;
}

namespace tessary {

class JsonWriter;

// Every field of an entry; `date` and `type` are required, the rest absent unless given.
struct AccountEventFields {
    std::optional<QString> id; // a fresh version-4 UUID when absent
    DateTime date;
    AccountEventType type = AccountEventType::balanceUpdate;
    std::optional<double> amount;
    std::optional<double> bonus;
    std::optional<double> price;
    std::optional<double> rate;
    std::optional<double> previous;
    std::optional<double> balance;
    std::optional<QString> note;
};

struct AccountEventChanges {
    std::optional<DateTime> date;
    std::optional<AccountEventType> type;
    Patch<double> amount;
    Patch<double> bonus;
    Patch<double> price;
    Patch<double> rate;
    Patch<double> previous;
    Patch<double> balance;
    Patch<QString> note;
};

// One dated change of an account: an immutable value.
class AccountEvent {
public:
    explicit AccountEvent(AccountEventFields fields);

    const QString& id() const { return m_id; }
    const DateTime& date() const { return m_date; }
    AccountEventType type() const { return m_type; }
    const std::optional<double>& amount() const { return m_amount; }
    const std::optional<double>& bonus() const { return m_bonus; }
    const std::optional<double>& price() const { return m_price; }
    const std::optional<double>& rate() const { return m_rate; }
    const std::optional<double>& previous() const { return m_previous; }
    const std::optional<double>& balance() const { return m_balance; }
    const std::optional<QString>& note() const { return m_note; }

    AccountEvent copyWith(const AccountEventChanges& changes) const;

    // One line as the history shows it; `symbol` goes before money amounts, `ticker` names units.
    QString describe(const QString& symbol = QStringLiteral("$"), const std::optional<QString>& ticker = {}) const;

    void toJson(JsonWriter& out) const;
    // Throws FormatError naming the offending key.
    static AccountEvent fromJson(const simdjson::dom::element& object);

    friend bool operator==(const AccountEvent&, const AccountEvent&) = default;

private:
    friend class Account;
    AccountEvent() = default;

    QString m_id;
    DateTime m_date;
    AccountEventType m_type = AccountEventType::balanceUpdate;
    std::optional<double> m_amount;
    std::optional<double> m_bonus;
    std::optional<double> m_price;
    std::optional<double> m_rate;
    std::optional<double> m_previous;
    std::optional<double> m_balance;
    std::optional<QString> m_note;
};

QString newUuid();

} // namespace tessary
