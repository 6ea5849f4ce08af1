#include "app/pages/event_edit_model.h"

#include "app/pages/entry_value_label.h"
#include "app/services/money_format.h"
#include "ui_kit/services/solid_write_failures.h"

#include <QLocale>

#include <exception>

namespace tessary {

using money_format::formatFixed;
using money_format::formatMoney;
using money_format::formatUnits;
using money_format::parseNum;

namespace {

bool blankOrNumber(const QString& text) { return text.trimmed().isEmpty() || parseNum(text).has_value(); }

QString initialValue(const AccountEvent& e, bool shares)
{
    switch (e.type()) {
    case AccountEventType::rateChange:
        return formatFixed(e.rate().value_or(0.0), 2);
    case AccountEventType::priceUpdate:
        return formatMoney(e.price().value_or(0.0));
    case AccountEventType::buy:
    case AccountEventType::sell:
        return formatUnits(e.amount().value_or(0.0));
    case AccountEventType::dividend:
        return formatMoney(e.amount().value_or(0.0));
    default:
        // Money figures are written as money; on a shares account the others count units.
        return shares ? formatUnits(e.amount().value_or(0.0)) : formatMoney(e.amount().value_or(0.0));
    }
}

} // namespace

EventEditModel::EventEditModel(AccountEvent entry, Account account, SaveAction save, DeleteAction remove, QObject* parent)
    : QObject(parent)
    , _entry(std::move(entry))
    , _account(std::move(account))
    , _saveAction(std::move(save))
    , _deleteAction(std::move(remove))
    , _types(isCreated() ? QList<AccountEventType>() : kindsOffered(_account.type()))
    , _type(_entry.type())
    , _date(_entry.date())
{
    _value = initialValue(_entry, isShares());
    _price = _entry.price() ? formatMoney(*_entry.price()) : QString();
    _bonus = _entry.bonus() ? formatMoney(*_entry.bonus()) : QString();
    _rate = formatFixed(_entry.rate().value_or(0.0), 2);
    _note = _entry.note().value_or(QString());
    _initValue = _value;
    _initPrice = _price;
    _initBonus = _bonus;
    _initRate = _rate;
    _initNote = _note;
}

QStringList EventEditModel::kindLabels() const
{
    QStringList labels;
    for (auto kind : _types)
        labels << label(kind);
    return labels;
}

QString EventEditModel::typeTip() const
{
    return QStringLiteral(
        "\n**Entry type**\n\nChanging the type changes how the value is applied when the history\nis replayed: "
        "buys, deposits, contributions and earnings add, sells\nand fees subtract, a rate change sets the rate, a "
        "price update sets\nthe share price, a dividend leaves the holding unchanged, and a\nbalance update sets "
        "the figure outright.\n\n");
}

void EventEditModel::setKindIndex(int index)
{
    if (index < 0 || index >= _types.size() || _types[index] == _type)
        return;
    _type = _types[index];
    Q_EMIT changed();
}

void EventEditModel::setText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void EventEditModel::setDate(const DateTime& date)
{
    if (date == _date)
        return;
    _date = date;
    Q_EMIT changed();
}

QString EventEditModel::dateText() const
{
    return QLocale(QLocale::English).toString(_date.toQDateTime().date(), QStringLiteral("d MMM yyyy"));
}

QString EventEditModel::valueLabel() const
{
    return entryValueLabel(_type, isShares());
}

QString EventEditModel::moneyPrefix() const { return money_format::currencySymbol(_account.currency()) + QLatin1Char(' '); }

bool EventEditModel::isUnits() const
{
    return _type == AccountEventType::buy || _type == AccountEventType::sell ||
           (isShares() && (_type == AccountEventType::created || _type == AccountEventType::balanceUpdate));
}

QString EventEditModel::valuePrefix() const
{
    return (_type == AccountEventType::rateChange || isUnits()) ? QString() : moneyPrefix();
}

QString EventEditModel::priceTip() const
{
    return QStringLiteral("\n**Price paid**\n\nThe per-unit price for this trade, kept for the history. The holding\n"
                          "is always valued at the latest market price, not this one.\n\n");
}

QString EventEditModel::bonusTip() const
{
    return QStringLiteral("\n**Bonus interest**\n\nBonus interest credited together with the base interest. The base\n"
                          "and bonus are added together in the balance and interest totals.\nLeave empty when there "
                          "is no bonus.\n\n");
}

QString EventEditModel::deleteTip() const
{
    if (isCreated())
        return QStringLiteral("\n**Delete**\n\nThe opening entry cannot be deleted — it carries the account's\n"
                              "opening balance, which anchors the replayed history.\n\n");
    return QStringLiteral("\n**Delete**\n\nDelete this history entry. The account balance and rate are\nrecomputed "
                          "from the remaining history.\n\n");
}

QString EventEditModel::deleteQuestion() const
{
    return QStringLiteral("Delete \"") + _entry.describe() +
           QStringLiteral("\"? The account balance and rate will be recomputed from the remaining history.");
}

bool EventEditModel::valueInvalid() const { return !parseNum(_value).has_value(); }
bool EventEditModel::rateInvalid() const { return isCreated() && !parseNum(_rate).has_value(); }
bool EventEditModel::bonusInvalid() const { return showBonus() && !blankOrNumber(_bonus); }
bool EventEditModel::priceInvalid() const { return showPrice() && !blankOrNumber(_price); }

bool EventEditModel::valid() const { return !valueInvalid() && !rateInvalid() && !bonusInvalid() && !priceInvalid(); }

bool EventEditModel::hasChanges() const
{
    return _value != _initValue || _bonus != _initBonus || _price != _initPrice || _rate != _initRate ||
           _note != _initNote || _type != _entry.type() || !(_date == _entry.date());
}

AccountEvent EventEditModel::changedEntry() const
{
    const double v = *parseNum(_value);
    const QString trimmedNote = _note.trimmed();
    AccountEventChanges changes;
    changes.date = _date;
    changes.note = trimmedNote.isEmpty() ? Patch<QString>(std::in_place, std::nullopt) : Patch<QString>(std::in_place, trimmedNote);
    if (isCreated()) {
        changes.amount = Patch<double>(v);
        changes.rate = Patch<double>(std::in_place, parseNum(_rate));
        return _entry.copyWith(changes);
    }
    const auto absent = Patch<double>(std::in_place, std::nullopt);
    changes.type = _type;
    changes.amount = (_type == AccountEventType::rateChange || _type == AccountEventType::priceUpdate) ? absent : Patch<double>(v);
    changes.bonus = (showBonus() && !_bonus.trimmed().isEmpty()) ? Patch<double>(std::in_place, parseNum(_bonus)) : absent;
    if (_type == AccountEventType::priceUpdate)
        changes.price = Patch<double>(v);
    else if (showPrice() && !_price.trimmed().isEmpty())
        changes.price = Patch<double>(std::in_place, parseNum(_price));
    else
        changes.price = absent;
    changes.rate = _type == AccountEventType::rateChange ? Patch<double>(v) : absent;
    return _entry.copyWith(changes);
}

QCoro::Task<bool> EventEditModel::save()
{
    if (!valid()) {
        _showErrors = true;
        Q_EMIT changed();
        co_return false;
    }
    const AccountEvent changedOne = changedEntry();
    try {
        co_await _saveAction(changedOne);
    } catch (const std::exception& e) {
        ui::SolidWriteFailures::instance().report(QStringLiteral("Could not save the entry to your Pod.\n\n") +
                                                  QString::fromUtf8(e.what()));
        co_return false;
    }
    co_return true;
}

} // namespace tessary
