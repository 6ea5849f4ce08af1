/*
 * Builds, copies and words single account entries. The constructor takes over a bundle of fields
 * and makes an id if none came with it, copyWith applies a set of changes to a copy, and describe
 * turns an entry into one line of text. The helpers before them hold the wording that several
 * kinds would repeat and leave number formatting to money_format. No balance is worked out here:
 * describe shows the figures the entry already carries.
 */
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

// The minus goes before the symbol, so formatMoney is given the magnitude: -12 with "$" becomes
// the minus sign, "$", then 12 formatted.
QString signedMoney(const QString& symbol, double x)
{
    return x < 0 ? kMinus + symbol + formatMoney(-x) : symbol + formatMoney(x);
}

QString trade(const QString& word, const AccountEvent& e, const QString& symbol, const std::optional<QString>& ticker)
{
    // A missing amount reads as zero units and a missing ticker as the word "units".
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

// The bundle is taken by value so that the id and note can be moved out of it. A given id is kept
// as it is, even an empty one.
AccountEvent::AccountEvent(AccountEventFields f)
        : _id(f.id ? std::move(*f.id) : newUuid()), _date(f.date), _type(f.type), _amount(f.amount), _bonus(f.bonus),
          _price(f.price), _rate(f.rate), _previous(f.previous), _balance(f.balance), _note(std::move(f.note))
{
}

// The changes have no id, so the copy keeps this entry's identity. Date and type can't be absent
// from an entry, so for them an empty optional simply means keep.
AccountEvent AccountEvent::copyWith(const AccountEventChanges& c) const
{
    AccountEvent e = *this;
    if (c.date)
        e._date = *c.date;
    if (c.type)
        e._type = *c.type;
    applyPatch(e._amount, c.amount);
    applyPatch(e._bonus, c.bonus);
    applyPatch(e._price, c.price);
    applyPatch(e._rate, c.rate);
    applyPatch(e._previous, c.previous);
    applyPatch(e._balance, c.balance);
    applyPatch(e._note, c.note);
    return e;
}

QString AccountEvent::describe(const QString& symbol, const std::optional<QString>& ticker) const
{
    const double amount = _amount.value_or(0);
    using K = AccountEventType;
    switch (_type) {
    case K::created:
        if (ticker)
            return QStringLiteral("Opened with ") + formatUnits(amount) + QLatin1Char(' ') + *ticker;
        return QStringLiteral("Opened with ") + symbol + formatMoney(amount)
            + (_rate ? QStringLiteral(" at ") + rateText(*_rate) : QString());
    case K::interest:
        // Amount 10 with bonus 2 shows the sum 12, then 10 + 2 in brackets. A zero or negative
        // bonus falls through to the plain line, which shows the amount alone.
        if (_bonus && *_bonus > 0)
            return QStringLiteral("Interest ") + symbol + formatMoney(amount + *_bonus) + QStringLiteral(" (") + symbol
                + formatMoney(amount) + QStringLiteral(" + ") + symbol + formatMoney(*_bonus) + QLatin1Char(')');
        return QStringLiteral("Interest ") + symbol + formatMoney(amount);
    case K::deposit:
        return QStringLiteral("Deposit ") + symbol + formatMoney(amount);
    case K::rateChange:
        return QStringLiteral("Rate ") + (_previous ? rateText(*_previous) + kArrow : QString())
            + rateText(_rate.value_or(0));
    case K::balanceUpdate:
        // The ticker decides how the same figures read: as units when there is one, as money
        // otherwise.
        if (ticker)
            return QStringLiteral("Units ") + (_previous ? formatUnits(*_previous) + kArrow : QString())
                + formatUnits(amount) + QLatin1Char(' ') + *ticker;
        return QStringLiteral("Balance ") + (_previous ? symbol + formatMoney(*_previous) + kArrow : QString()) + symbol
            + formatMoney(amount);
    case K::buy:
        return trade(QStringLiteral("Buy"), *this, symbol, ticker);
    case K::sell:
        return trade(QStringLiteral("Sell"), *this, symbol, ticker);
    case K::dividend:
        return QStringLiteral("Dividend ") + symbol + formatMoney(amount);
    case K::priceUpdate:
        return QStringLiteral("Price ") + symbol + formatMoney(_price.value_or(0));
    case K::contribution:
        return QStringLiteral("Contribution ") + symbol + formatMoney(amount);
    case K::earnings:
        // Earnings can be a loss, so the sign is placed by signedMoney.
        return QStringLiteral("Earnings ") + signedMoney(symbol, amount);
    case K::fee:
        return QStringLiteral("Fee ") + symbol + formatMoney(amount);
    }
    // Reached only by a value outside the enum, since the switch names each declared kind.
    return QString();
}

} // namespace tessary
