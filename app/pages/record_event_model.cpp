#include "app/pages/record_event_model.h"

#include "app/pages/entry_value_label.h"
#include "app/services/money_format.h"
#include "ui_kit/services/solid_write_failures.h"

#include <QLocale>

#include <cmath>
#include <exception>

namespace tessary {

using money_format::formatCurrencyAmount;
using money_format::formatMoney;
using money_format::formatUnits;
using money_format::parseNum;

namespace {

bool blankOrNumber(const QString& text) { return text.trimmed().isEmpty() || parseNum(text).has_value(); }

} // namespace

RecordEventModel::RecordEventModel(Account account, SaveAction save, QObject* parent)
    : QObject(parent)
    , _account(std::move(account))
    , _saveAction(std::move(save))
    , _types(kindsOffered(_account.type()))
    , _type(_types.first())
    , _initType(_type)
    , _date(DateTime::now())
    , _initDate(_date)
{
    _balance = formatFigure(_account.currentBalance());
}

QString RecordEventModel::title() const { return QStringLiteral("Record — ") + _account.name(); }

QString RecordEventModel::currentLine() const
{
    return QStringLiteral("Currently ") + formatCurrencyAmount(_account.currency(), _account.currentBalance()) +
           QStringLiteral(" at ") + _account.rateStr();
}

QStringList RecordEventModel::kindLabels() const
{
    QStringList labels;
    for (auto kind : _types)
        labels << label(kind);
    return labels;
}

QString RecordEventModel::typeHelp() const
{
    switch (_account.type()) {
    case AccountType::shares:
        return QStringLiteral(
            "\n**What to record**\n\n- **Buy** — units acquired; added to the holding, with the price paid\n"
            "  recorded for the history.\n- **Sell** — units disposed of; subtracted from the holding.\n"
            "- **Dividend** — cash dividend received; counts as income earned and\n  leaves the units unchanged.\n"
            "- **Price Update** — a newly observed share price; the old price is\n  kept in the history. One is "
            "recorded automatically each day the\n  fetched price has moved.\n- **Balance Update** — set the "
            "units held to match your broker; the\n  old figure is kept in the history.\n\n");
    case AccountType::superannuation:
        return QStringLiteral(
            "\n**What to record**\n\n- **Contribution** — money paid into the fund by you or your\n  employer; "
            "added to the balance.\n- **Earnings** — the investment return credited by the fund. Enter a\n  "
            "negative amount for a loss. Counts as income earned.\n- **Fee** — an administration, investment or "
            "insurance charge\n  deducted from the balance.\n- **Balance Update** — set the balance to match your "
            "fund statement;\n  the old balance is kept in the history.\n\n");
    default:
        return QStringLiteral(
            "\n**What to record**\n\n- **Interest** — interest credited by the bank; added to the balance.\n"
            "- **Deposit** — money deposited into the account; added to the\n  balance.\n- **Fee** — an account "
            "or transaction charge; deducted from the\n  balance.\n- **Rate Change** — the bank changed the "
            "interest rate; the old rate is\n  kept in the history.\n- **Balance Update** — set the balance to "
            "match the bank; the old\n  balance is kept in the history.\n\n");
    }
}

void RecordEventModel::setKindIndex(int index)
{
    if (index >= 0 && index < _types.size())
        setKind(_types[index]);
}

void RecordEventModel::setKind(AccountEventType kind)
{
    if (kind == _type || !_types.contains(kind))
        return;
    _type = kind;
    syncBalance();
    Q_EMIT changed();
}

void RecordEventModel::setValueText(const QString& text)
{
    if (text == _value)
        return;
    _value = text;
    syncBalance();
    Q_EMIT changed();
}

void RecordEventModel::setBonusText(const QString& text)
{
    if (text == _bonus)
        return;
    _bonus = text;
    syncBalance();
    Q_EMIT changed();
}

void RecordEventModel::setPriceText(const QString& text)
{
    if (text == _price)
        return;
    _price = text;
    Q_EMIT changed();
}

void RecordEventModel::setBalanceText(const QString& text)
{
    if (text == _balance)
        return;
    _balance = text;
    if (!_syncing)
        _balanceEdited = true;
    Q_EMIT balanceTextChanged();
    Q_EMIT changed();
}

// Typing in the note does not redraw the page.
void RecordEventModel::setNoteText(const QString& text)
{
    if (text == _note)
        return;
    _note = text;
    Q_EMIT noteTextChanged();
}

void RecordEventModel::balanceFieldChanged()
{
    if (_syncing || _balanceEdited)
        return;
    _balanceEdited = true;
    Q_EMIT changed();
}

QString RecordEventModel::valueLabel() const
{
    return entryValueLabel(_type, isShares());
}

QString RecordEventModel::moneyPrefix() const { return money_format::currencySymbol(_account.currency()) + QLatin1Char(' '); }

bool RecordEventModel::isUnits() const
{
    return _type == AccountEventType::buy || _type == AccountEventType::sell ||
           (_type == AccountEventType::balanceUpdate && isShares());
}

QString RecordEventModel::valuePrefix() const
{
    return (_type == AccountEventType::rateChange || isUnits()) ? QString() : moneyPrefix();
}

QString RecordEventModel::balanceLabel() const { return isShares() ? QStringLiteral("Units after") : QStringLiteral("Balance after"); }

QString RecordEventModel::balancePrefix() const { return isShares() ? QString() : moneyPrefix(); }

QString RecordEventModel::balanceTip() const
{
    return QStringLiteral("\n") + (isShares() ? QStringLiteral("**Units after**") : QStringLiteral("**Balance after**")) +
           QStringLiteral("\n\nThe ") + (isShares() ? QStringLiteral("holding") : QStringLiteral("balance")) +
           QStringLiteral(" this entry will produce, filled in\nautomatically from the amount. Edit it to match your ") +
           (isShares() ? QStringLiteral("broker") : QStringLiteral("bank")) +
           QStringLiteral(" if untracked\ntransactions have moved it — the difference is recorded as a separate\n"
                          "balance update alongside this entry, keeping the history complete.\n\n");
}

QString RecordEventModel::priceTip() const
{
    return QStringLiteral("\n**Price paid**\n\nThe per-unit price for this trade, recorded for the history. Optional\n"
                          "— the holding is always valued at the latest market price, not this\none. Leave empty if "
                          "you would rather not record it.\n\n");
}

QString RecordEventModel::bonusTip() const
{
    return QStringLiteral("\n**Bonus interest**\n\nBonus interest credited together with the base interest — for\n"
                          "example when the account's bonus rate conditions were met. The base\nand bonus are added "
                          "together in the balance and interest totals.\nLeave empty when there is no bonus.\n\n");
}

void RecordEventModel::setDate(const DateTime& date)
{
    if (date == _date)
        return;
    _date = date;
    Q_EMIT changed();
}

QString RecordEventModel::dateText() const
{
    return QLocale(QLocale::English).toString(_date.toQDateTime().date(), QStringLiteral("d MMM yyyy"));
}

double RecordEventModel::computedBalance() const
{
    const double a = parseNum(_value).value_or(0.0);
    const double b = _type == AccountEventType::interest ? parseNum(_bonus).value_or(0.0) : 0.0;
    const double c = _account.currentBalance();
    switch (_type) {
    case AccountEventType::interest:
    case AccountEventType::deposit:
        return c + a + b;
    case AccountEventType::buy:
    case AccountEventType::contribution:
    case AccountEventType::earnings:
        return c + a;
    case AccountEventType::sell:
    case AccountEventType::fee:
        return c - a;
    default:
        return c;
    }
}

void RecordEventModel::syncBalance()
{
    if (_balanceEdited || _type == AccountEventType::balanceUpdate)
        return;
    _syncing = true;
    setBalanceText(formatFigure(computedBalance()));
    _syncing = false;
}

QString RecordEventModel::formatFigure(double value) const { return isShares() ? formatUnits(value) : formatMoney(value); }

bool RecordEventModel::valueInvalid() const { return !parseNum(_value).has_value(); }
bool RecordEventModel::bonusInvalid() const { return showBonus() && !blankOrNumber(_bonus); }
bool RecordEventModel::priceInvalid() const { return showPrice() && !blankOrNumber(_price); }
bool RecordEventModel::balanceInvalid() const { return showBalance() && !parseNum(_balance).has_value(); }

bool RecordEventModel::valid() const { return !valueInvalid() && !balanceInvalid() && !bonusInvalid() && !priceInvalid(); }

bool RecordEventModel::hasChanges() const
{
    return !_value.isEmpty() || !_bonus.isEmpty() || !_price.isEmpty() || !_note.isEmpty() || _balanceEdited ||
           _type != _initType || !(_date == _initDate);
}

QList<AccountEvent> RecordEventModel::entries() const
{
    const double v = *parseNum(_value);
    AccountEventFields first;
    first.date = _date;
    first.type = _type;
    if (_type == AccountEventType::interest && !_bonus.trimmed().isEmpty())
        first.bonus = parseNum(_bonus);
    if (!_note.trimmed().isEmpty())
        first.note = _note.trimmed();
    if (_type == AccountEventType::priceUpdate)
        first.price = v;
    else if (showPrice() && !_price.trimmed().isEmpty())
        first.price = parseNum(_price);
    if (_type != AccountEventType::rateChange && _type != AccountEventType::priceUpdate)
        first.amount = v;
    if (_type == AccountEventType::rateChange)
        first.rate = v;

    QList<AccountEvent> result{AccountEvent(first)};
    if (_type != AccountEventType::balanceUpdate) {
        const double typed = *parseNum(_balance);
        const double diff = typed - computedBalance();
        if (diff != 0.0 && std::abs(diff) >= 0.005) {
            AccountEventFields adjustment;
            adjustment.date = _date;
            adjustment.type = AccountEventType::balanceUpdate;
            adjustment.amount = typed;
            adjustment.note = QStringLiteral("Adjusted with ") + label(_type);
            result.append(AccountEvent(adjustment));
        }
    }
    return result;
}

QCoro::Task<bool> RecordEventModel::save()
{
    if (!valid()) {
        _showErrors = true;
        Q_EMIT changed();
        co_return false;
    }
    const auto built = entries();
    try {
        co_await _saveAction(built);
    } catch (const std::exception& e) {
        ui::SolidWriteFailures::instance().report(QStringLiteral("Could not record the entry in your Pod.\n\n") +
                                                  QString::fromUtf8(e.what()));
        co_return false;
    }
    co_return true;
}

} // namespace tessary
