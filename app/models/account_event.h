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

    const QString& id() const { return _id; }
    const DateTime& date() const { return _date; }
    AccountEventType type() const { return _type; }
    const std::optional<double>& amount() const { return _amount; }
    const std::optional<double>& bonus() const { return _bonus; }
    const std::optional<double>& price() const { return _price; }
    const std::optional<double>& rate() const { return _rate; }
    const std::optional<double>& previous() const { return _previous; }
    const std::optional<double>& balance() const { return _balance; }
    const std::optional<QString>& note() const { return _note; }

    AccountEvent copyWith(const AccountEventChanges& changes) const;

    // One line as the history shows it; `symbol` goes before money amounts, `ticker` names units.
    QString describe(const QString& symbol = QStringLiteral("$"), const std::optional<QString>& ticker = {}) const;

    void toJson(JsonWriter& out) const;
    // Throws FormatError naming the offending key.
    static AccountEvent fromJson(const simdjson::dom::element& object);

    friend bool operator==(const AccountEvent&, const AccountEvent&) = default;

private:
    friend class Account;
    friend class PortfolioReader;
    AccountEvent() = default;

    QString _id;
    DateTime _date;
    AccountEventType _type = AccountEventType::balanceUpdate;
    std::optional<double> _amount;
    std::optional<double> _bonus;
    std::optional<double> _price;
    std::optional<double> _rate;
    std::optional<double> _previous;
    std::optional<double> _balance;
    std::optional<QString> _note;
};

QString newUuid();

} // namespace tessary
