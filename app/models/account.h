#pragma once

#include "app/models/account_event.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

struct AccountFields {
    std::optional<QString> id; // a fresh version-4 UUID when absent
    QString name;
    std::optional<QString> institution;
    AccountType type = AccountType::other;
    std::optional<QString> number;
    std::optional<QString> symbol;
    std::optional<double> currentPrice;
    std::optional<double> manualPrice;
    QString currency = QStringLiteral("AUD");
    double currentBalance = 0;
    double currentRate = 0;
    bool isClosed = false;
    std::optional<QString> note;
    QList<AccountEvent> events;
};

// `id` and `manualPrice` cannot be changed this way.
struct AccountChanges {
    std::optional<QString> name;
    Patch<QString> institution;
    std::optional<AccountType> type;
    Patch<QString> number;
    Patch<QString> symbol;
    Patch<double> currentPrice;
    std::optional<QString> currency;
    std::optional<double> currentBalance;
    std::optional<double> currentRate;
    std::optional<bool> isClosed;
    Patch<QString> note;
    std::optional<QList<AccountEvent>> events;
};

struct OpenAccountArgs {
    QString name;
    std::optional<QString> institution;
    AccountType type = AccountType::savings;
    std::optional<QString> number;
    std::optional<QString> symbol;
    QString currency = QStringLiteral("AUD");
    std::optional<QString> note;
    DateTime date;
    double openingBalance = 0;
    double openingRate = 0;
    std::optional<double> openingPrice;
};

// An account with its history. Its current figures are always the replay of that history.
class Account {
public:
    explicit Account(AccountFields fields);

    const QString& id() const { return _id; }
    const QString& name() const { return _name; }
    const std::optional<QString>& institution() const { return _institution; }
    AccountType type() const { return _type; }
    const std::optional<QString>& number() const { return _number; }
    const std::optional<QString>& symbol() const { return _symbol; }
    const std::optional<double>& currentPrice() const { return _currentPrice; }
    const std::optional<double>& manualPrice() const { return _manualPrice; }
    const QString& currency() const { return _currency; }
    double currentBalance() const { return _currentBalance; }
    double currentRate() const { return _currentRate; }
    bool isClosed() const { return _isClosed; }
    const std::optional<QString>& note() const { return _note; }
    const QList<AccountEvent>& events() const { return _events; }

    Account copyWith(const AccountChanges& changes) const;

    // Applies one entry to the current figures; the completed entry goes to the end of the history.
    Account applyEvent(const AccountEvent& entry) const;
    // The balance (units for a holding) that applying this entry would leave; nothing is recorded.
    double balanceAfter(AccountEvent entry) const;
    // Replays a whole history (any order) from zero: sorted by date, ties in the given order.
    Account rebuilt(const QList<AccountEvent>& entries) const;
    // The same replay of this account's own history, handing each completed entry and the
    // figures right after it to `step`; this account is left as it is.
    void replay(const std::function<void(const AccountEvent& entry, const Account& after)>& step) const;
    static Account open(const OpenAccountArgs& args);

    double balanceAt(const DateTime& instant) const;
    std::optional<double> priceAt(const DateTime& instant) const;
    double earned(const DateTime& from) const;
    static DateTime fyStart(const DateTime& day);
    double interestFY(const DateTime& now = DateTime::now()) const;
    bool hasPriceOn(const DateTime& day) const;
    std::optional<DateTime> lastEventDate() const;

    QString balanceStr() const;
    QString holdingStr() const;
    QString rateStr() const;
    QString interestFYStr(const DateTime& now = DateTime::now()) const;

    void toJson(JsonWriter& out) const;
    // Throws FormatError naming the offending key (and the entry's index for a bad entry).
    static Account fromJson(const simdjson::dom::element& object);

    friend bool operator==(const Account&, const Account&) = default;

private:
    friend class PortfolioReader;
    Account() = default;
    static bool sameDay(const DateTime& a, const DateTime& b);
    // The step of applyEvent without building a new account: updates figures, fills in the entry.
    void applyInPlace(AccountEvent& entry);
    // Replays `entries` from zero on a copy of this account, in date order (ties in the given
    // order); `step` takes each completed entry with the figures after it.
    template <class Step> Account replayFromZero(const QList<AccountEvent>& entries, Step&& step) const;

    QString _id;
    QString _name;
    std::optional<QString> _institution;
    AccountType _type = AccountType::other;
    std::optional<QString> _number;
    std::optional<QString> _symbol;
    std::optional<double> _currentPrice;
    std::optional<double> _manualPrice;
    QString _currency = QStringLiteral("AUD");
    double _currentBalance = 0;
    double _currentRate = 0;
    bool _isClosed = false;
    std::optional<QString> _note;
    QList<AccountEvent> _events;
};

} // namespace tessary
