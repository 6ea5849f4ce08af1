/*
 * Keeps one entry's figures as typed text and turns them into numbers only when a question is
 * asked, so validity, messages and the blocked reason are worked out afresh on each read. Typing a
 * figure or choosing another kind stores it, runs the figuresChanged() hook and then emits
 * changed(), which most properties notify through. For a save, checkBeforeSave() comes first, and
 * values() then sorts the figures by kind.
 */
#include "app/pages/entry_form_model.h"

#include "app/models/money_format.h"
#include "app/pages/entry_value_label.h"

#include <QLocale>

namespace tessary {

EntryFormModel::EntryFormModel(
    Account account, QList<AccountEventType> types, AccountEventType type, DateTime date, QObject* parent)
        : QObject(parent), _account(std::move(account)), _types(std::move(types)), _type(type), _initType(type),
          _date(date), _initDate(date)
{
}

QStringList EntryFormModel::kindLabels() const
{
    QStringList labels;
    for (auto kind : _types)
        labels << label(kind);
    return labels;
}

void EntryFormModel::setKindIndex(int index)
{
    if (index >= 0 && index < _types.size())
        setKind(_types[index]);
}

void EntryFormModel::setKind(AccountEventType kind)
{
    // A kind outside the offered list is refused, so an empty list fixes the kind given at
    // construction.
    if (kind == _type || !_types.contains(kind))
        return;
    _type = kind;
    // The hook runs before the signal, so whatever a page derives from the figures is up to date
    // when bindings read again.
    figuresChanged();
    Q_EMIT changed();
}

void EntryFormModel::setText(QString& field, const QString& text)
{
    // Compares raw text, not numbers: "5" replaced by "5.0" counts as typing and sets _touched.
    if (field == text)
        return;
    field = text;
    _touched = true;
    figuresChanged();
    Q_EMIT changed();
}

void EntryFormModel::setValueText(const QString& text)
{
    setText(_value, text);
}
void EntryFormModel::setBonusText(const QString& text)
{
    setText(_bonus, text);
}
void EntryFormModel::setPriceText(const QString& text)
{
    setText(_price, text);
}

void EntryFormModel::setNoteText(const QString& text)
{
    if (text == _note)
        return;
    _note = text;
    Q_EMIT noteTextChanged();
    if (noteRedraws())
        Q_EMIT changed();
}

QString EntryFormModel::valueLabel() const
{
    return entryValueLabel(_type, isShares());
}

QString EntryFormModel::moneyPrefix() const
{
    return money_format::currencySymbol(_account.currency()) + QLatin1Char(' ');
}

bool EntryFormModel::isUnits() const
{
    return _type == AccountEventType::buy || _type == AccountEventType::sell
        || (_type == AccountEventType::balanceUpdate && isShares());
}

QString EntryFormModel::valuePrefix() const
{
    return (_type == AccountEventType::rateChange || isUnits()) ? QString() : moneyPrefix();
}

void EntryFormModel::setDate(const DateTime& date)
{
    if (date == _date)
        return;
    _date = date;
    Q_EMIT changed();
}

QString EntryFormModel::dateText() const
{
    return QLocale(QLocale::English).toString(_date.toQDateTime().date(), QStringLiteral("d MMM yyyy"));
}

bool EntryFormModel::valid() const
{
    return !valueInvalid() && !bonusInvalid() && !priceInvalid();
}

QString EntryFormModel::saveBlockedReason() const
{
    // Only the first problem is named. Price and bonus cannot both be invalid, since no kind shows
    // both fields.
    if (valueInvalid())
        return number_text::needsNumber(valueLabel());
    if (priceInvalid())
        return number_text::numberOrEmpty(QStringLiteral("Price each"));
    if (bonusInvalid())
        return number_text::numberOrEmpty(QStringLiteral("Bonus interest"));
    return {};
}

bool EntryFormModel::checkBeforeSave()
{
    if (valid())
        return true;
    // Stays set from here on, so an empty required field shows its message too.
    _showErrors = true;
    Q_EMIT changed();
    return false;
}

bool EntryFormModel::beginSaving()
{
    if (_saving)
        return false;
    _saving = true;
    Q_EMIT changed();
    return true;
}

void EntryFormModel::endSaving()
{
    _saving = false;
    Q_EMIT changed();
}

EntryValues EntryFormModel::values(double v) const
{
    using K = AccountEventType;
    EntryValues out;
    if (_type != K::rateChange && _type != K::priceUpdate)
        out.amount = v;
    if (_type == K::rateChange)
        out.rate = v;
    // The kind is checked as well as the text, because bonus or price text typed under an earlier
    // kind stays in the form and must not reach the entry.
    if (showBonus() && !_bonus.trimmed().isEmpty())
        out.bonus = number(_bonus);
    if (_type == K::priceUpdate)
        out.price = v;
    else if (showPrice() && !_price.trimmed().isEmpty())
        out.price = number(_price);
    const QString note = _note.trimmed();
    // A note of spaces only counts as no note.
    if (!note.isEmpty())
        out.note = note;
    return out;
}

double EntryFormModel::balanceAfter(const EntryValues& v) const
{
    AccountEventFields draft;
    // This event exists only for the calculation, so the id is a placeholder.
    draft.id = QStringLiteral("draft");
    draft.date = _date;
    draft.type = _type;
    draft.amount = v.amount;
    draft.bonus = v.bonus;
    draft.price = v.price;
    draft.rate = v.rate;
    return _account.balanceAfter(AccountEvent(draft));
}

} // namespace tessary
