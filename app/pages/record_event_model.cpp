/*
 * Turns what is typed on the record page into one or two account events and passes them to the
 * save action. When a figure changes, figuresChanged writes the resulting balance into the balance
 * field, until that field is touched by hand. entries then compares the field with the computed
 * balance and adds a balance update if they differ. save checks the form first, because entries
 * dereferences parsed numbers, and keeps the built entries for a repeated press.
 */
#include "app/pages/record_event_model.h"

#include "app/elements/pod_feedback.h"
#include "app/models/money_format.h"
#include "app/services/portfolio_service.h"

#include <QPointer>

#include <cmath>
#include <exception>

namespace tessary {

using money_format::formatCurrencyAmount;
using money_format::formatMoney;
using money_format::formatUnits;

// The account must not be moved into the base: kindsOffered reads its type in the same argument
// list, and C++ leaves the evaluation order open. The list of kinds must not be empty, since its
// first one is preselected.
RecordEventModel::RecordEventModel(Account account, SaveAction save, QObject* parent)
        : EntryFormModel(
            account, kindsOffered(account.type()), kindsOffered(account.type()).first(), DateTime::now(), parent),
          _saveAction(std::move(save))
{
    // Assigned directly, because setBalanceText would count the opening balance as an edit and
    // stop the sync.
    _balance = formatFigure(_account.currentBalance());
}

QString RecordEventModel::title() const
{
    return QStringLiteral("Record — ") + _account.name();
}

QString RecordEventModel::currentLine() const
{
    // A holding is units at a price, as its history shows it; every other account money at a rate.
    if (isShares()) {
        const auto price = PortfolioService::priceFor(_account);
        return QStringLiteral("Currently ") + _account.holdingStr()
            + (price ? QStringLiteral(" at ") + formatCurrencyAmount(_account.currency(), *price)
                        + QStringLiteral(" each")
                     : QStringLiteral(" with no price yet"));
    }
    return QStringLiteral("Currently ") + formatCurrencyAmount(_account.currency(), _account.currentBalance())
        + QStringLiteral(" at ") + _account.rateStr();
}

QString RecordEventModel::typeHelp() const
{
    switch (_account.type()) {
    case AccountType::shares:
        return tip(QStringLiteral("What to record"),
            QStringLiteral("- **Buy** — units acquired; added to the holding, with the price paid\n"
                           "  recorded for the history.\n- **Sell** — units disposed of; subtracted from the holding.\n"
                           "- **Dividend** — cash dividend received; counts as income earned and\n  leaves the units "
                           "unchanged.\n- **Price Update** — a newly observed share price; the old price is\n  kept in "
                           "the history. One is recorded automatically each day the\n  fetched price has moved.\n"
                           "- **Balance Update** — set the units held to match your broker; the\n  old figure is kept "
                           "in the history."));
    case AccountType::superannuation:
        return tip(QStringLiteral("What to record"),
            QStringLiteral("- **Contribution** — money paid into the fund by you or your\n  employer; added to the "
                           "balance.\n- **Earnings** — the investment return credited by the fund. Enter a\n  negative "
                           "amount for a loss. Counts as income earned.\n- **Fee** — an administration, investment or "
                           "insurance charge\n  deducted from the balance.\n- **Balance Update** — set the balance to "
                           "match your fund statement;\n  the old balance is kept in the history."));
    // Every type without its own case gets the bank wording, so a new account type lands here
    // until it has a case.
    default:
        return tip(QStringLiteral("What to record"),
            QStringLiteral(
                "- **Interest** — interest credited by the bank; added to the balance.\n- **Deposit** — "
                "money deposited into the account; added to the\n  balance.\n- **Fee** — an account or "
                "transaction charge; deducted from the\n  balance.\n- **Rate Change** — the bank changed the "
                "interest rate; the old rate is\n  kept in the history.\n- **Balance Update** — set the "
                "balance to match the bank; the old\n  balance is kept in the history."));
    }
}

void RecordEventModel::setBalanceText(const QString& text)
{
    if (text == _balance)
        return;
    _balance = text;
    // figuresChanged writes with _syncing set, so only a write from elsewhere counts as the user's
    // and ends the sync.
    if (!_syncing) {
        _balanceEdited = true;
        _touched = true;
    }
    Q_EMIT balanceTextChanged();
    Q_EMIT changed();
}

void RecordEventModel::balanceFieldChanged()
{
    // The field also reports the text the sync puts into it; without the _syncing test the first
    // computed balance would mark itself as edited.
    if (_syncing || _balanceEdited)
        return;
    _balanceEdited = true;
    Q_EMIT changed();
}

QString RecordEventModel::balanceLabel() const
{
    return isShares() ? QStringLiteral("Units after") : QStringLiteral("Balance after");
}

QString RecordEventModel::balancePrefix() const
{
    return isShares() ? QString() : moneyPrefix();
}

QString RecordEventModel::balanceTip() const
{
    return tip(balanceLabel(),
        QStringLiteral("The ") + (isShares() ? QStringLiteral("holding") : QStringLiteral("balance"))
            + QStringLiteral(
                " this entry will produce, filled in\nautomatically from the amount. Edit it to match your ")
            + (isShares() ? QStringLiteral("broker") : QStringLiteral("bank"))
            + QStringLiteral(" if untracked\ntransactions have moved it — the difference is recorded as a separate\n"
                             "balance update alongside this entry, keeping the history complete."));
}

QString RecordEventModel::priceTip() const
{
    return tip(QStringLiteral("Price paid"),
        QStringLiteral("The per-unit price for this trade, recorded for the history. Optional\n— the holding is "
                       "always valued at the latest market price, not this\none. Leave empty if you would rather "
                       "not record it."));
}

QString RecordEventModel::bonusTip() const
{
    return tip(QStringLiteral("Bonus interest"),
        QStringLiteral("Bonus interest credited together with the base interest — for\nexample when the account's "
                       "bonus rate conditions were met. The base\nand bonus are added together in the balance and "
                       "interest totals.\nLeave empty when there is no bonus."));
}

double RecordEventModel::computedBalance() const
{
    // Text such as "abc" on a balance of 1,000.00 therefore leaves 1,000.00.
    return balanceAfter(values(number(_value).value_or(0.0)));
}

void RecordEventModel::figuresChanged()
{
    // A balance update states the new balance as its value and hides this field, so there is
    // nothing to fill in.
    if (_balanceEdited || _type == AccountEventType::balanceUpdate)
        return;
    // The flag has to surround the write, because directly connected slots run inside it and may
    // call balanceFieldChanged before it returns.
    _syncing = true;
    setBalanceText(formatFigure(computedBalance()));
    _syncing = false;
}

QString RecordEventModel::formatFigure(double value) const
{
    return isShares() ? formatUnits(value) : formatMoney(value);
}

bool RecordEventModel::valid() const
{
    // balanceInvalid is false while the field is hidden, so leftover text there cannot block a
    // balance update.
    return EntryFormModel::valid() && !balanceInvalid();
}

QString RecordEventModel::saveBlockedReason() const
{
    // The other fields' reasons go first; the balance is named only once they have none.
    const QString field = EntryFormModel::saveBlockedReason();
    if (!field.isEmpty() || !balanceInvalid())
        return field;
    return number_text::needsNumber(balanceLabel());
}

bool RecordEventModel::hasChanges() const
{
    return !_value.isEmpty() || !_bonus.isEmpty() || !_price.isEmpty() || !_note.isEmpty() || _balanceEdited
        || _type != _initType || !(_date == _initDate);
}

QList<AccountEvent> RecordEventModel::entries() const
{
    // Needs a valid form: dereferencing an empty optional here, or for _balance below, is
    // undefined behaviour.
    const EntryValues v = values(*number(_value));
    AccountEventFields first;
    first.date = _date;
    first.type = _type;
    first.amount = v.amount;
    first.bonus = v.bonus;
    first.price = v.price;
    first.rate = v.rate;
    first.note = v.note;

    QList<AccountEvent> result{AccountEvent(first)};
    if (_type != AccountEventType::balanceUpdate) {
        const double typed = *number(_balance);
        const double diff = typed - balanceAfter(v);
        // The field holds rounded text, so a tiny gap is no correction. With 10 interest on 1,000,
        // typing 1010.004 differs by 0.004 and adds nothing, while 1,015.00 differs by 5 and adds
        // an update.
        if (diff != 0.0 && std::abs(diff) >= 0.005) {
            AccountEventFields adjustment;
            adjustment.date = _date;
            adjustment.type = AccountEventType::balanceUpdate;
            // The update carries the full typed balance, not the difference, and follows the first
            // entry so that replaying them in order ends on the typed figure.
            adjustment.amount = typed;
            adjustment.note = QStringLiteral("Adjusted with ") + label(_type);
            result.append(AccountEvent(adjustment));
        }
    }
    return result;
}

RecordEventModel::Form RecordEventModel::form() const
{
    // Must hold every input entries reads; one left out could change without new entries being
    // built.
    return Form{_type, _value, _bonus, _price, _note, _balance, _date};
}

QCoro::Task<bool> RecordEventModel::save()
{
    // The check comes first, so a refused form never enters the saving state. A press during a
    // running save stops at beginSaving and returns false.
    if (!checkBeforeSave() || !beginSaving())
        co_return false;
    QPointer<RecordEventModel> self(this);
    // Pressed again with the same figures (its save failed, the entry is already in memory): the
    // same entries again, which the state records once.
    if (!_handedOver || _handedOver->form != form())
        _handedOver = HandedOver{form(), entries()};
    // A local copy, which stays alive in the coroutine even if the page is destroyed during the
    // wait.
    const QList<AccountEvent> built = _handedOver->entries;
    bool saved = true;
    try {
        co_await _saveAction(built);
    } catch (const std::exception& e) {
        reportSaveFailure(QStringLiteral("Could not record the entry in your Pod."), e);
        saved = false;
    }
    // The pointer is null if the page was destroyed during the wait. A failed save also gets here,
    // so the page can be saved again.
    if (self)
        self->endSaving();
    co_return saved;
}

} // namespace tessary
