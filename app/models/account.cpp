#include "app/models/account.h"

#include "app/models/money_format.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tessary {

Account::Account(AccountFields f)
    : m_id(f.id ? std::move(*f.id) : newUuid())
    , m_name(std::move(f.name))
    , m_institution(std::move(f.institution))
    , m_type(f.type)
    , m_number(std::move(f.number))
    , m_symbol(std::move(f.symbol))
    , m_currentPrice(f.currentPrice)
    , m_manualPrice(f.manualPrice)
    , m_currency(std::move(f.currency))
    , m_currentBalance(f.currentBalance)
    , m_currentRate(f.currentRate)
    , m_isClosed(f.isClosed)
    , m_note(std::move(f.note))
    , m_events(std::move(f.events))
{
}

Account Account::copyWith(const AccountChanges& c) const
{
    Account a = *this;
    if (c.name)
        a.m_name = *c.name;
    applyPatch(a.m_institution, c.institution);
    if (c.type)
        a.m_type = *c.type;
    applyPatch(a.m_number, c.number);
    applyPatch(a.m_symbol, c.symbol);
    applyPatch(a.m_currentPrice, c.currentPrice);
    if (c.currency)
        a.m_currency = *c.currency;
    if (c.currentBalance)
        a.m_currentBalance = *c.currentBalance;
    if (c.currentRate)
        a.m_currentRate = *c.currentRate;
    if (c.isClosed)
        a.m_isClosed = *c.isClosed;
    applyPatch(a.m_note, c.note);
    if (c.events)
        a.m_events = *c.events;
    return a;
}

void Account::applyInPlace(AccountEvent& e)
{
    using K = AccountEventType;
    const double amount = e.m_amount.value_or(0);
    double& b = m_currentBalance;
    switch (e.m_type) {
    case K::created:
        b = amount;
        if (e.m_rate)
            m_currentRate = *e.m_rate;
        if (e.m_price)
            m_currentPrice = e.m_price;
        break;
    case K::interest:
    case K::deposit:
        b = b + (amount + e.m_bonus.value_or(0));
        break;
    case K::rateChange:
        e.m_previous = m_currentRate;
        if (e.m_rate)
            m_currentRate = *e.m_rate;
        break;
    case K::balanceUpdate:
        e.m_previous = b;
        if (e.m_amount)
            b = *e.m_amount;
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
        break;
    case K::priceUpdate:
        e.m_previous = m_currentPrice;
        if (e.m_price)
            m_currentPrice = e.m_price;
        break;
    }
    e.m_balance = b;
}

double Account::balanceAfter(AccountEvent entry) const
{
    Account figures = *this; // the history is shared, not copied: only the figures change
    figures.applyInPlace(entry);
    return figures.m_currentBalance;
}

Account Account::applyEvent(const AccountEvent& entry) const
{
    Account a = *this;
    AccountEvent completed = entry;
    a.applyInPlace(completed);
    a.m_events.append(std::move(completed));
    return a;
}

template <class Step>
Account Account::replayFromZero(const QList<AccountEvent>& entries, Step&& step) const
{
    std::vector<qsizetype> order(size_t(entries.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype x, qsizetype y) { return entries[x].date() < entries[y].date(); });

    Account a = *this;
    a.m_currentBalance = 0;
    a.m_currentRate = 0;
    a.m_currentPrice.reset();
    for (qsizetype index : order) {
        AccountEvent e = entries[index];
        e.m_previous.reset();
        e.m_balance.reset();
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
    a.m_events = std::move(history);
    return a;
}

void Account::replay(const std::function<void(const AccountEvent& entry, const Account& after)>& step) const
{
    replayFromZero(m_events, [&](AccountEvent&& e, const Account& after) { step(e, after); });
}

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
    const AccountEvent* e = latestBefore(m_events, instant, [](const AccountEvent&) { return true; });
    return e ? e->balance().value_or(0) : 0;
}

std::optional<double> Account::priceAt(const DateTime& instant) const
{
    const AccountEvent* e = latestBefore(m_events, instant, [](const AccountEvent& x) {
        return (x.type() == AccountEventType::created || x.type() == AccountEventType::priceUpdate) && x.price();
    });
    return e ? e->price() : std::nullopt;
}

double Account::earned(const DateTime& from) const
{
    double sum = 0;
    for (const AccountEvent& e : m_events) {
        const auto t = e.type();
        if ((t == AccountEventType::interest || t == AccountEventType::dividend || t == AccountEventType::earnings)
            && !(e.date() < from))
            sum += e.amount().value_or(0) + e.bonus().value_or(0);
    }
    return sum;
}

DateTime Account::fyStart(const DateTime& day)
{
    const QDate d = day.date();
    return DateTime::localMidnight(QDate(d.month() <= 6 ? d.year() - 1 : d.year(), 7, 1));
}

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
    return std::any_of(m_events.cbegin(), m_events.cend(), [&](const AccountEvent& e) {
        return (e.type() == AccountEventType::priceUpdate || e.type() == AccountEventType::created) && e.price()
            && sameDay(e.date(), day);
    });
}

std::optional<DateTime> Account::lastEventDate() const
{
    std::optional<DateTime> latest;
    for (const AccountEvent& e : m_events)
        if (!latest || *latest < e.date())
            latest = e.date();
    return latest;
}

QString Account::balanceStr() const
{
    return money_format::formatCurrencyAmount(m_currency, m_currentBalance);
}

QString Account::holdingStr() const
{
    if (m_type != AccountType::shares)
        return balanceStr();
    const bool hasSymbol = m_symbol && !m_symbol->isEmpty();
    return money_format::formatUnits(m_currentBalance) + QLatin1Char(' ') + (hasSymbol ? *m_symbol : QStringLiteral("units"));
}

QString Account::rateStr() const
{
    return money_format::formatFixed(m_currentRate, 2) + QStringLiteral("% p.a.");
}

QString Account::interestFYStr(const DateTime& now) const
{
    return money_format::formatCurrencyAmount(m_currency, interestFY(now));
}

} // namespace tessary
