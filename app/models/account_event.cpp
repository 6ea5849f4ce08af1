#include "app/models/account_event.h"

#include "app/models/money_format.h"

#include <QUuid>

namespace tessary {

using money_format::formatMoney;
using money_format::formatUnits;

namespace {

const QString kArrow = QStringLiteral(" \u2192 ");
const QString kMinus = QStringLiteral("\u2212");

QString rateText(double rate)
{
    return money_format::formatFixed(rate, 2) + QLatin1Char('%');
}

QString signedMoney(const QString& symbol, double x)
{
    return x < 0 ? kMinus + symbol + formatMoney(-x) : symbol + formatMoney(x);
}

QString trade(const QString& word, const AccountEvent& e, const QString& symbol, const std::optional<QString>& ticker)
{
    QString out = word + QLatin1Char(' ') + formatUnits(e.amount().value_or(0)) + QLatin1Char(' ')
        + ticker.value_or(QStringLiteral("units"));
    if (e.price())
        out += QStringLiteral(" @ ") + symbol + formatMoney(*e.price());
    return out;
}

} // namespace

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

AccountEvent::AccountEvent(AccountEventFields f)
    : m_id(f.id ? std::move(*f.id) : newUuid())
    , m_date(f.date)
    , m_type(f.type)
    , m_amount(f.amount)
    , m_bonus(f.bonus)
    , m_price(f.price)
    , m_rate(f.rate)
    , m_previous(f.previous)
    , m_balance(f.balance)
    , m_note(std::move(f.note))
{
}

AccountEvent AccountEvent::copyWith(const AccountEventChanges& c) const
{
    AccountEvent e = *this;
    if (c.date)
        e.m_date = *c.date;
    if (c.type)
        e.m_type = *c.type;
    applyPatch(e.m_amount, c.amount);
    applyPatch(e.m_bonus, c.bonus);
    applyPatch(e.m_price, c.price);
    applyPatch(e.m_rate, c.rate);
    applyPatch(e.m_previous, c.previous);
    applyPatch(e.m_balance, c.balance);
    applyPatch(e.m_note, c.note);
    return e;
}

QString AccountEvent::describe(const QString& symbol, const std::optional<QString>& ticker) const
{
    const double amount = m_amount.value_or(0);
    using K = AccountEventType;
    switch (m_type) {
    case K::created:
        if (ticker)
            return QStringLiteral("Opened with ") + formatUnits(amount) + QLatin1Char(' ') + *ticker;
        return QStringLiteral("Opened with ") + symbol + formatMoney(amount)
            + (m_rate ? QStringLiteral(" at ") + rateText(*m_rate) : QString());
    case K::interest:
        if (m_bonus && *m_bonus > 0)
            return QStringLiteral("Interest ") + symbol + formatMoney(amount + *m_bonus) + QStringLiteral(" (") + symbol
                + formatMoney(amount) + QStringLiteral(" + ") + symbol + formatMoney(*m_bonus) + QLatin1Char(')');
        return QStringLiteral("Interest ") + symbol + formatMoney(amount);
    case K::deposit:
        return QStringLiteral("Deposit ") + symbol + formatMoney(amount);
    case K::rateChange:
        return QStringLiteral("Rate ") + (m_previous ? rateText(*m_previous) + kArrow : QString())
            + rateText(m_rate.value_or(0));
    case K::balanceUpdate:
        if (ticker)
            return QStringLiteral("Units ") + (m_previous ? formatUnits(*m_previous) + kArrow : QString())
                + formatUnits(amount) + QLatin1Char(' ') + *ticker;
        return QStringLiteral("Balance ") + (m_previous ? symbol + formatMoney(*m_previous) + kArrow : QString())
            + symbol + formatMoney(amount);
    case K::buy:
        return trade(QStringLiteral("Buy"), *this, symbol, ticker);
    case K::sell:
        return trade(QStringLiteral("Sell"), *this, symbol, ticker);
    case K::dividend:
        return QStringLiteral("Dividend ") + symbol + formatMoney(amount);
    case K::priceUpdate:
        return QStringLiteral("Price ") + symbol + formatMoney(m_price.value_or(0));
    case K::contribution:
        return QStringLiteral("Contribution ") + symbol + formatMoney(amount);
    case K::earnings:
        return QStringLiteral("Earnings ") + signedMoney(symbol, amount);
    case K::fee:
        return QStringLiteral("Fee ") + symbol + formatMoney(amount);
    }
    return QString();
}

} // namespace tessary
