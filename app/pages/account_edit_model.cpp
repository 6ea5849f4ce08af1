/*
 * Holds an account form as text, whether it adds an account or edits one. Setters that change
 * something emit one shared signal, and labels, checks and the reason Save is blocked are worked
 * out afresh from the text. The constructor fills the fields and then snapshots them, and
 * isEdited() compares the two. save() checks the figures, builds the account through
 * builtAccount() and awaits the injected save action. It remembers what it handed over, so a retry
 * with an unchanged form sends the same account.
 */
#include "app/pages/account_edit_model.h"

#include "app/elements/pod_feedback.h"
#include "app/models/money_format.h"
#include "app/pages/tip.h"

#include <QLocale>
#include <QPointer>

#include <exception>

namespace tessary {

using money_format::formatFixed;
using money_format::formatMoney;
using money_format::formatUnits;
using money_format::parseNum;

namespace {

std::optional<QString> trimmedOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Replaces an optional text, clearing it when absent.
Patch<QString> setOrClear(const std::optional<QString>& value)
{
    // The in-place form wraps even an absent value as a change, so copyWith() clears the field
    // instead of leaving the old text.
    return Patch<QString>(std::in_place, value);
}

} // namespace

// A position in this list is the index setCurrencyIndex() takes. The model stores the code itself,
// so an account in a currency not listed here reads as index -1 and keeps its currency.
const QStringList& AccountEditModel::currencyCodes()
{
    static const QStringList codes{"AUD", "USD", "SGD", "EUR", "GBP", "NZD", "JPY", "CHF", "CNY", "HKD"};
    return codes;
}

AccountEditModel::AccountEditModel(std::optional<Account> account, SaveAction save, QObject* parent)
        : QObject(parent), _account(std::move(account)), _saveAction(std::move(save)), _opened(DateTime::now())
{
    if (_account) {
        const Account& a = *_account;
        _name = a.name();
        _institution = a.institution().value_or(QString());
        _number = a.number().value_or(QString());
        _symbol = a.symbol().value_or(QString());
        const auto price = a.currentPrice() ? a.currentPrice() : a.manualPrice();
        _price = price ? formatMoney(*price) : QString();
        // Asks the account for its type because _type still holds its default at this point. Units
        // print as 312.5, money as 2,500.00.
        _balance = a.type() == AccountType::shares ? formatUnits(a.currentBalance()) : formatMoney(a.currentBalance());
        _rate = formatFixed(a.currentRate(), 2);
        _note = a.note().value_or(QString());
        _type = a.type();
        _currency = a.currency();
        _isClosed = a.isClosed();
    }
    // Taken after the fields are filled and formatted; taken earlier, an untouched existing
    // account would count as edited.
    _initName = _name;
    _initInstitution = _institution;
    _initNumber = _number;
    _initSymbol = _symbol;
    _initPrice = _price;
    _initBalance = _balance;
    _initRate = _rate;
    _initNote = _note;
    _initType = _type;
    _initCurrency = _currency;
    _initIsClosed = _isClosed;
    _initOpened = _opened;
}

QStringList AccountEditModel::typeLabels() const
{
    QStringList labels;
    for (auto type : kAllAccountTypes)
        labels << label(type);
    return labels;
}

QString AccountEditModel::currencyTip() const
{
    return tip(QStringLiteral("Currency"),
        QStringLiteral("The currency this account is held in. Balances and interest display\n"
                       "in this currency and are normalised to AUD wherever accounts are\n"
                       "shown together, using the ECB daily reference rates."));
}

QString AccountEditModel::symbolTip() const
{
    return tip(QStringLiteral("Ticker symbol"),
        QStringLiteral("The market symbol used to look up the share price, for example\n"
                       "`MSFT` for Microsoft or `CBA.AX` for an ASX listing. Set the currency\n"
                       "above to the one the shares trade in."));
}

void AccountEditModel::setText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

int AccountEditModel::typeIndex() const
{
    for (size_t i = 0; i < kAllAccountTypes.size(); ++i)
        if (kAllAccountTypes[i] == _type)
            return static_cast<int>(i);
    return -1;
}

void AccountEditModel::setTypeIndex(int index)
{
    // The range tests must come before the lookup, which would otherwise read outside the array.
    // An index of -1 is ignored.
    if (index < 0 || index >= int(kAllAccountTypes.size()) || kAllAccountTypes[size_t(index)] == _type)
        return;
    _type = kAllAccountTypes[size_t(index)];
    Q_EMIT changed();
}

void AccountEditModel::setCurrencyIndex(int index)
{
    if (index < 0 || index >= currencyCodes().size() || currencyCodes()[index] == _currency)
        return;
    _currency = currencyCodes()[index];
    Q_EMIT changed();
}

void AccountEditModel::setClosed(bool closed)
{
    if (closed == _isClosed)
        return;
    _isClosed = closed;
    Q_EMIT changed();
}

void AccountEditModel::setOpened(const DateTime& date)
{
    if (date == _opened)
        return;
    _opened = date;
    Q_EMIT changed();
}

QString AccountEditModel::openedText() const
{
    return QLocale(QLocale::English).toString(_opened.toQDateTime().date(), QStringLiteral("d MMM yyyy"));
}

QString AccountEditModel::numberLabel() const
{
    if (isShares())
        return QStringLiteral("Ticker symbol");
    if (isSuper())
        return QStringLiteral("Member number");
    return QStringLiteral("BSB / Account number");
}

QString AccountEditModel::balanceLabel() const
{
    if (isNew())
        return isShares() ? QStringLiteral("Units held") : QStringLiteral("Opening balance");
    return isShares() ? QStringLiteral("Units") : QStringLiteral("Balance");
}

QString AccountEditModel::balanceTip() const
{
    // Depends on isNew() alone, which is fixed for the model's life. The property is declared
    // CONSTANT, so a text that followed the type would not refresh.
    if (isNew())
        return tip(QStringLiteral("Opening balance"),
            QStringLiteral("The opening balance of the account — for a superannuation fund, the\n"
                           "balance on your latest statement — recorded as the first history\n"
                           "entry."));
    return tip(QStringLiteral("Balance"),
        QStringLiteral("The current balance changes only through recorded events so the\n"
                       "history stays complete. Use the Record button on the account to\n"
                       "update it."));
}

QString AccountEditModel::priceTip() const
{
    if (isNew())
        return tip(QStringLiteral("Opening price"),
            QStringLiteral("The share price to start from, recorded as part of the opening entry.\n"
                           "It values the holding until a market price is fetched, so it is worth\n"
                           "setting when working offline."));
    return tip(QStringLiteral("Share price"),
        QStringLiteral("The price the holding is currently marked at. It changes through\n"
                       "recorded Price Update entries — once a day when the fetched price has\n"
                       "moved, or by hand from the Record button — so the history keeps the\n"
                       "price series."));
}

QString AccountEditModel::rateTip() const
{
    if (isNew())
        return tip(
            QStringLiteral("Interest rate"), QStringLiteral("The current interest rate of the account (% per annum)."));
    return tip(QStringLiteral("Interest rate"),
        QStringLiteral("The rate changes only through recorded events so the history stays\n"
                       "complete. Use the Record button on the account to record a rate\n"
                       "change."));
}

// Compares text, not numbers: on a new account an opening balance of "0" differs from a blank one,
// though both would be saved as 0.
bool AccountEditModel::isEdited() const
{
    if (isNew() && (_balance != _initBalance || _rate != _initRate || !(_opened == _initOpened)))
        return true;
    return _name != _initName || _institution != _initInstitution || _number != _initNumber || _symbol != _initSymbol
        || _price != _initPrice || _note != _initNote || _type != _initType || _currency != _initCurrency
        || _isClosed != _initIsClosed;
}

// The first obstacle wins, in the order balance, price, rate, then no changes. Shares with
// unreadable units and an unreadable price name only the units. A blank name is not reported here;
// save() turns on that message.
QString AccountEditModel::saveBlockedReason() const
{
    if (balanceInvalid())
        return number_text::numberOrEmpty(balanceLabel());
    if (priceInvalid())
        return number_text::numberOrEmpty(priceLabel());
    if (rateInvalid())
        return number_text::numberOrEmpty(QStringLiteral("Rate % p.a."));
    if (!hasChanges())
        return QStringLiteral("Nothing has changed yet.");
    return {};
}

std::optional<QString> AccountEditModel::symbolOrNull() const
{
    const QString t = _symbol.trimmed().toUpper();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// For a new account each call opens another one with an id of its own, so save() has to keep the
// first result for retries.
std::optional<Account> AccountEditModel::builtAccount() const
{
    if (_name.trimmed().isEmpty())
        return std::nullopt;
    if (isNew()) {
        OpenAccountArgs args;
        args.currency = _currency;
        args.date = _opened;
        args.institution = trimmedOrNull(_institution);
        args.name = _name.trimmed();
        args.note = trimmedOrNull(_note);
        args.number = trimmedOrNull(_number);
        // Save waits while a figure does not read, so only a blank one counts as 0.
        args.openingBalance = parseNum(_balance).value_or(0.0);
        // A rate hidden for the chosen type is not checked, so unreadable text there also ends up
        // as 0.
        args.openingRate = parseNum(_rate).value_or(0.0);
        // Kept optional, unlike the two above: blank means no price, not a price of 0.
        args.openingPrice = parseNum(_price);
        args.symbol = symbolOrNull();
        args.type = _type;
        return Account::open(args);
    }
    AccountChanges changes;
    changes.name = _name.trimmed();
    changes.institution = setOrClear(trimmedOrNull(_institution));
    changes.type = _type;
    changes.currency = _currency;
    changes.number = setOrClear(trimmedOrNull(_number));
    changes.symbol = setOrClear(symbolOrNull());
    changes.isClosed = _isClosed;
    changes.note = setOrClear(trimmedOrNull(_note));
    return _account->copyWith(changes);
}

// Has to list every field builtAccount() reads: if one were left out, changing it after a failed
// save would send the old account again. The date goes in as microseconds because its displayed
// text shows only the day.
QStringList AccountEditModel::form() const
{
    return {_name, _institution, _number, _symbol, _price, _balance, _rate, _note, label(_type), _currency,
        _isClosed ? QStringLiteral("closed") : QStringLiteral("open"), QString::number(_opened.usecsSinceEpoch())};
}

// Gives true only when the save action completes without throwing. A call during a running save,
// an unreadable figure, a blank name or a failed save gives false.
QCoro::Task<bool> AccountEditModel::save()
{
    if (_saving)
        co_return false;
    // valid() goes first because builtAccount() turns unreadable figures into 0.
    const auto account = valid() ? builtAccount() : std::nullopt;
    if (!account) {
        _showErrors = true;
        Q_EMIT changed();
        co_return false;
    }
    // An unchanged form keeps the account from the last attempt, id included; a changed one
    // replaces it.
    if (!_handedOver || _handedOver->first != form())
        _handedOver.emplace(form(), *account);
    // The coroutine holds its own copy and a guarded pointer because the model may be destroyed
    // while the save is pending. After the await, members are touched only through that pointer.
    const Account handed = _handedOver->second;
    QPointer<AccountEditModel> self(this);
    // Set before the await, so a second press returns at the guard above.
    _saving = true;
    Q_EMIT changed();
    bool saved = true;
    try {
        co_await _saveAction(handed);
    } catch (const std::exception& e) {
        reportSaveFailure(QStringLiteral("Could not save the account to your Pod."), e);
        saved = false;
    }
    if (self) {
        self->_saving = false;
        Q_EMIT self->changed();
    }
    co_return saved;
}

} // namespace tessary
