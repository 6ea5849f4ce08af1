/*
 * Opens an existing entry as form text and builds the changed copy that a save hands over. The
 * constructor keeps a second set of the opening texts, and hasChanges() compares the live fields
 * with it. save() must run checkBeforeSave() before changedEntry(), which reads the main figure
 * without testing it. The opening entry takes its own path: its kind is fixed, it has an editable
 * rate, and its bonus and price are left alone.
 */
#include "app/pages/event_edit_model.h"

#include "app/elements/pod_feedback.h"
#include "app/models/money_format.h"

#include <exception>

namespace tessary {

using money_format::formatFixed;
using money_format::formatMoney;
using money_format::formatUnits;

namespace {

// Picks the figure that the kind stores as its main one and writes it in that kind's format. An
// amount of 1200 becomes "1,200" for a balance update on shares but "1,200.00" on savings. An
// absent figure opens as zero.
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

// Replaces an optional figure, clearing it when absent.
template <class T> Patch<T> setOrClear(const std::optional<T>& value)
{
    // The patch holds the optional itself, so an empty value clears the field. A patch left unset
    // in AccountEventChanges keeps the old value instead.
    return Patch<T>(std::in_place, value);
}

} // namespace

// The base is built before the members, so it can still read the entry that _entry then takes by
// move. Account is copied, not moved, because its type is read in the same call.
EventEditModel::EventEditModel(
    AccountEvent entry, Account account, SaveAction save, DeleteAction remove, QObject* parent)
        : EntryFormModel(account,
            entry.type() == AccountEventType::created ? QList<AccountEventType>() : kindsOffered(account.type()),
            entry.type(), entry.date(), parent),
          _entry(std::move(entry)), _saveAction(std::move(save)), _deleteAction(std::move(remove))
{
    // Fields are assigned directly rather than through the setters, which would set _touched and
    // make a page just opened explain why Save is blocked.
    _value = initialValue(_entry, isShares());
    _price = _entry.price() ? formatMoney(*_entry.price()) : QString();
    _bonus = _entry.bonus() ? formatMoney(*_entry.bonus()) : QString();
    _rate = formatFixed(_entry.rate().value_or(0.0), 2);
    _note = _entry.note().value_or(QString());
    // The starting texts are copied from the formatted fields, so a figure that formatting rounds
    // does not look like an edit.
    _initValue = _value;
    _initPrice = _price;
    _initBonus = _bonus;
    _initRate = _rate;
    _initNote = _note;
}

QString EventEditModel::typeTip() const
{
    return tip(QStringLiteral("Entry type"),
        QStringLiteral("Changing the type changes how the value is applied when the history\nis replayed: buys, "
                       "deposits, contributions and earnings add, sells\nand fees subtract, a rate change sets the "
                       "rate, a price update sets\nthe share price, a dividend leaves the holding unchanged, and "
                       "a\nbalance update sets the figure outright."));
}

void EventEditModel::setRateText(const QString& text)
{
    if (text == _rate)
        return;
    _rate = text;
    _touched = true;
    Q_EMIT changed();
}

bool EventEditModel::isUnits() const
{
    // An opening entry on a shares account counts units, which also removes the currency prefix
    // from its value.
    return EntryFormModel::isUnits() || (isShares() && _type == AccountEventType::created);
}

QString EventEditModel::priceTip() const
{
    return tip(QStringLiteral("Price paid"),
        QStringLiteral("The per-unit price for this trade, kept for the history. The "
                       "holding\nis always valued at the latest market price, not "
                       "this one."));
}

QString EventEditModel::bonusTip() const
{
    return tip(QStringLiteral("Bonus interest"),
        QStringLiteral("Bonus interest credited together with the base interest. The base\nand bonus are added "
                       "together in the balance and interest totals.\nLeave empty when there is no bonus."));
}

QString EventEditModel::deleteTip() const
{
    if (isCreated())
        return tip(QStringLiteral("Delete"),
            QStringLiteral("The opening entry cannot be deleted — it carries the "
                           "account's\nopening balance, which anchors the replayed "
                           "history."));
    return tip(QStringLiteral("Delete"),
        QStringLiteral("Delete this history entry. The account balance and rate "
                       "are\nrecomputed from the remaining history."));
}

QString EventEditModel::deleteQuestion() const
{
    // Describes the stored entry, so edits not yet saved do not show in the question.
    return QStringLiteral("Delete \"") + _entry.describe()
        + QStringLiteral("\"? The account balance and rate will be recomputed from the remaining history.");
}

bool EventEditModel::valid() const
{
    return EntryFormModel::valid() && !rateInvalid();
}

bool EventEditModel::hasChanges() const
{
    // Text is compared, so "50" typed over "50.00" is a change, while typing the old text back
    // undoes it.
    return _value != _initValue || _bonus != _initBonus || _price != _initPrice || _rate != _initRate
        || _note != _initNote || _type != _initType || !(_date == _initDate);
}

QString EventEditModel::saveBlockedReason() const
{
    QString field = EntryFormModel::saveBlockedReason();
    if (field.isEmpty() && rateInvalid())
        field = number_text::needsNumber(QStringLiteral("Rate % p.a."));
    // Comes last, so a field that does not read is named first. An untouched form can be valid()
    // and still give this reason.
    if (field.isEmpty() && !hasChanges())
        field = QStringLiteral("Nothing has changed yet.");
    return field;
}

AccountEvent EventEditModel::changedEntry() const
{
    // Requires a value that reads as a number; dereferencing an empty optional is undefined.
    const double v = *number(_value);
    const EntryValues values = EntryFormModel::values(v);
    AccountEventChanges changes;
    changes.date = _date;
    changes.note = setOrClear(values.note);
    if (isCreated()) {
        // The opening entry keeps its kind, bonus and price.
        changes.amount = Patch<double>(v);
        changes.rate = setOrClear(number(_rate));
        return _entry.copyWith(changes);
    }
    // All four figures are patched, so those the new kind does not use are cleared. Interest of
    // 12.5 with bonus 0.75 turned into a rate change gives rate 12.5 and no amount or bonus.
    changes.type = _type;
    changes.amount = setOrClear(values.amount);
    changes.bonus = setOrClear(values.bonus);
    changes.price = setOrClear(values.price);
    changes.rate = setOrClear(values.rate);
    return _entry.copyWith(changes);
}

QCoro::Task<bool> EventEditModel::save()
{
    if (!checkBeforeSave())
        co_return false;
    const AccountEvent changedOne = changedEntry();
    try {
        co_await _saveAction(changedOne);
    } catch (const std::exception& e) {
        // A failed save is reported and answered with false; the form keeps its text, so the user
        // can try again.
        reportSaveFailure(QStringLiteral("Could not save the entry to your Pod."), e);
        co_return false;
    }
    co_return true;
}

} // namespace tessary
