/*
 * Works out an account's balance, rate and price from its dated entries and answers questions
 * about that history. applyInPlace alone defines what an entry does to the figures; single
 * entries, previews and full replays all go through it. It also writes the previous value and the
 * resulting balance into the entry, and balanceAt later reads that stored balance instead of
 * replaying. Operations that change something return a new account and leave the original as it
 * is.
 */
#include "app/models/account.h"

#include "app/models/money_format.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tessary {

// Takes figures and events as given and replays nothing, so the caller must pass values that
// already agree.
Account::Account(AccountFields f)
        : _id(f.id ? std::move(*f.id) : newUuid()), _name(std::move(f.name)), _institution(std::move(f.institution)),
          _type(f.type), _number(std::move(f.number)), _symbol(std::move(f.symbol)), _currentPrice(f.currentPrice),
          _manualPrice(f.manualPrice), _currency(std::move(f.currency)), _currentBalance(f.currentBalance),
          _currentRate(f.currentRate), _isClosed(f.isClosed), _note(std::move(f.note)), _events(std::move(f.events))
{
}

// Starts from a full copy, so an unset optional keeps the old value. New events do not move the
// balance, rate or price here; rebuilt does that.
Account Account::copyWith(const AccountChanges& c) const
{
    Account a = *this;
    if (c.name)
        a._name = *c.name;
    applyPatch(a._institution, c.institution);
    if (c.type)
        a._type = *c.type;
    applyPatch(a._number, c.number);
    applyPatch(a._symbol, c.symbol);
    applyPatch(a._currentPrice, c.currentPrice);
    if (c.currency)
        a._currency = *c.currency;
    if (c.currentBalance)
        a._currentBalance = *c.currentBalance;
    if (c.currentRate)
        a._currentRate = *c.currentRate;
    if (c.isClosed)
        a._isClosed = *c.isClosed;
    applyPatch(a._note, c.note);
    if (c.events)
        a._events = *c.events;
    return a;
}

// Changes the figures and completes the entry. With a balance of 100, a deposit of 50 with a bonus
// of 5 leaves 155, which is also stored in the entry. A missing amount counts as 0.
void Account::applyInPlace(AccountEvent& e)
{
    using K = AccountEventType;
    const double amount = e._amount.value_or(0);
    double& b = _currentBalance;
    switch (e._type) {
    case K::created:
        // Replaces the balance instead of adding to it, so an opening entry without an amount sets
        // it to 0; rate and price change only when present.
        b = amount;
        if (e._rate)
            _currentRate = *e._rate;
        if (e._price)
            _currentPrice = e._price;
        break;
    case K::interest:
    case K::deposit:
        b = b + (amount + e._bonus.value_or(0));
        break;
    case K::rateChange:
        // The old value must be taken before the figure changes. What it holds follows the type: a
        // rate here, a balance or a price in the other two cases.
        e._previous = _currentRate;
        if (e._rate)
            _currentRate = *e._rate;
        break;
    case K::balanceUpdate:
        e._previous = b;
        if (e._amount)
            b = *e._amount;
        break;
    case K::buy:
    case K::contribution:
    case K::earnings:
        b = b + amount;
        break;
    case K::sell:
    case K::fee:
        b = b - amount;
        break;
    case K::dividend:
        // A dividend leaves the balance alone and counts only in earned().
        break;
    case K::priceUpdate:
        e._previous = _currentPrice;
        if (e._price)
            _currentPrice = e._price;
        break;
    }
    // Filled in for every type, even where nothing moved, because balanceAt reads it from the
    // latest entry whatever its type.
    e._balance = b;
}

double Account::balanceAfter(AccountEvent entry) const
{
    Account figures = *this; // the history is shared, not copied: only the figures change
    figures.applyInPlace(entry);
    return figures._currentBalance;
}

// The date is not looked at: a backdated entry acts on the current figures, not on those of its
// day. Use rebuilt to get date order.
Account Account::applyEvent(const AccountEvent& entry) const
{
    Account a = *this;
    AccountEvent completed = entry;
    a.applyInPlace(completed);
    a._events.append(std::move(completed));
    return a;
}

template <class Step> Account Account::replayFromZero(const QList<AccountEvent>& entries, Step&& step) const
{
    // Sorts positions and leaves the entries where they are. Dates 3, 1, 1 give the order 1, 2, 0;
    // the stable sort keeps the two equal dates in their given sequence.
    std::vector<qsizetype> order(size_t(entries.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(
        order.begin(), order.end(), [&](qsizetype x, qsizetype y) { return entries[x].date() < entries[y].date(); });

    // The copy keeps the name and other descriptive fields, and also the old event list: `step`
    // must not take the account's events for the entries replayed so far.
    Account a = *this;
    a._currentBalance = 0;
    a._currentRate = 0;
    a._currentPrice.reset();
    for (qsizetype index : order) {
        AccountEvent e = entries[index];
        // applyInPlace sets the previous value for three types only, so an old one would otherwise
        // survive in the rest.
        e._previous.reset();
        e._balance.reset();
        a.applyInPlace(e);
        step(std::move(e), a);
    }
    return a;
}

Account Account::rebuilt(const QList<AccountEvent>& entries) const
{
    QList<AccountEvent> history;
    history.reserve(entries.size());
    Account a = replayFromZero(entries, [&](AccountEvent&& e, const Account&) { history.append(std::move(e)); });
    a._events = std::move(history);
    return a;
}

void Account::replay(const std::function<void(const AccountEvent& entry, const Account& after)>& step) const
{
    replayFromZero(_events, [&](AccountEvent&& e, const Account& after) { step(e, after); });
}

// The opening figures go in through a `created` entry and not through the fields, so replaying the
// history from zero gives them again.
Account Account::open(const OpenAccountArgs& args)
{
    Account a(AccountFields{
        .name = args.name,
        .institution = args.institution,
        .type = args.type,
        .number = args.number,
        .symbol = args.symbol,
        .currency = args.currency,
        .note = args.note,
    });
    return a.applyEvent(AccountEvent({
        .date = args.date,
        .type = AccountEventType::created,
        .amount = args.openingBalance,
        .price = args.openingPrice,
        .rate = args.openingRate,
    }));
}

namespace {

// The entry with the latest date strictly before `instant`; on equal dates the later in the history.
template <class Pred>
const AccountEvent* latestBefore(const QList<AccountEvent>& events, const DateTime& instant, Pred accept)
{
    // Scans the whole list, since entries need not lie in date order. With dates 1, 5, 5, instant
    // 9 picks the third entry and instant 5 picks the first.
    const AccountEvent* best = nullptr;
    for (const AccountEvent& e : events) {
        if (!(e.date() < instant) || !accept(e))
            continue;
        if (!best || !(e.date() < best->date()))
            best = &e;
    }
    return best;
}

} // namespace

double Account::balanceAt(const DateTime& instant) const
{
    const AccountEvent* e = latestBefore(_events, instant, [](const AccountEvent&) { return true; });
    // Gives 0 before the first entry, and also when the entry found has no stored balance.
    return e ? e->balance().value_or(0) : 0;
}

std::optional<double> Account::priceAt(const DateTime& instant) const
{
    const AccountEvent* e = latestBefore(_events, instant, [](const AccountEvent& x) {
        // A price on another type, such as a buy, is passed over, just as applyInPlace ignores it.
        return (x.type() == AccountEventType::created || x.type() == AccountEventType::priceUpdate) && x.price();
    });
    return e ? e->price() : std::nullopt;
}

// Counts entries dated exactly `from` and has no upper limit, so later-dated ones are included.
// The bonus of a deposit is not counted.
double Account::earned(const DateTime& from) const
{
    double sum = 0;
    for (const AccountEvent& e : _events) {
        const auto t = e.type();
        if ((t == AccountEventType::interest || t == AccountEventType::dividend || t == AccountEventType::earnings)
            && !(e.date() < from))
            sum += e.amount().value_or(0) + e.bonus().value_or(0);
    }
    return sum;
}

// The year starts on 1 July: 30 June 2024 gives 1 July 2023, and 1 July 2024 gives itself.
DateTime Account::fyStart(const DateTime& day)
{
    const QDate d = day.date();
    return DateTime::localMidnight(QDate(d.month() <= 6 ? d.year() - 1 : d.year(), 7, 1));
}

// Despite the name, dividends and earnings are part of the sum, as in earned().
double Account::interestFY(const DateTime& now) const
{
    return earned(fyStart(now));
}

bool Account::sameDay(const DateTime& a, const DateTime& b)
{
    return a.date() == b.date();
}

bool Account::hasPriceOn(const DateTime& day) const
{
    return std::any_of(_events.cbegin(), _events.cend(), [&](const AccountEvent& e) {
        return (e.type() == AccountEventType::priceUpdate || e.type() == AccountEventType::created) && e.price()
            && sameDay(e.date(), day);
    });
}

// Compares all dates because the last entry in the list may not be the latest; an empty history
// gives nullopt.
std::optional<DateTime> Account::lastEventDate() const
{
    std::optional<DateTime> latest;
    for (const AccountEvent& e : _events)
        if (!latest || *latest < e.date())
            latest = e.date();
    return latest;
}

QString Account::balanceStr() const
{
    return money_format::formatCurrencyAmount(_currency, _currentBalance);
}

// For shares the balance is a number of units, so it is shown with the symbol, or with "units"
// when that is absent or empty.
QString Account::holdingStr() const
{
    if (_type != AccountType::shares)
        return balanceStr();
    const bool hasSymbol = _symbol && !_symbol->isEmpty();
    return money_format::formatUnits(_currentBalance) + QLatin1Char(' ')
        + (hasSymbol ? *_symbol : QStringLiteral("units"));
}

// The rate is held in percent, not as a fraction: 4.5 reads as 4.50% p.a.
QString Account::rateStr() const
{
    return money_format::formatFixed(_currentRate, 2) + QStringLiteral("% p.a.");
}

QString Account::interestFYStr(const DateTime& now) const
{
    return money_format::formatCurrencyAmount(_currency, interestFY(now));
}

} // namespace tessary
