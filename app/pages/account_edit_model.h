#pragma once

#include "app/models/account.h"
#include "app/pages/number_text.h"
#include "ui_kit/guard/unsaved_changes_mixin.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tessary {

// The account edit page's state and rules: adds an account with its opening figures, or edits the
// descriptive fields of an existing one (its figures change only through recorded entries).
class AccountEditModel : public QObject, public ui::UnsavedChangesPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that opens the page")

    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
    Q_PROPERTY(QStringList currencies READ currencies CONSTANT)
    Q_PROPERTY(QString currencyTip READ currencyTip CONSTANT)
    Q_PROPERTY(QString symbolTip READ symbolTip CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString institution READ institution WRITE setInstitution NOTIFY changed)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(QString price READ price WRITE setPrice NOTIFY changed)
    Q_PROPERTY(QString balance READ balance WRITE setBalance NOTIFY changed)
    Q_PROPERTY(QString rate READ rate WRITE setRate NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY changed)
    Q_PROPERTY(int currencyIndex READ currencyIndex WRITE setCurrencyIndex NOTIFY changed)
    Q_PROPERTY(bool isClosed READ isClosed WRITE setClosed NOTIFY changed)
    Q_PROPERTY(QDateTime opened READ qOpened WRITE setQOpened NOTIFY changed)
    Q_PROPERTY(QString openedText READ openedText NOTIFY changed)
    Q_PROPERTY(bool isShares READ isShares NOTIFY changed)
    Q_PROPERTY(bool isSuper READ isSuper NOTIFY changed)
    Q_PROPERTY(QString numberLabel READ numberLabel NOTIFY changed)
    Q_PROPERTY(QString balanceLabel READ balanceLabel NOTIFY changed)
    Q_PROPERTY(QString balancePrefix READ balancePrefix NOTIFY changed)
    Q_PROPERTY(QString balanceTip READ balanceTip CONSTANT)
    Q_PROPERTY(QString priceLabel READ priceLabel CONSTANT)
    Q_PROPERTY(QString priceTip READ priceTip CONSTANT)
    Q_PROPERTY(QString rateTip READ rateTip CONSTANT)
    Q_PROPERTY(bool showRate READ showRate NOTIFY changed)
    Q_PROPERTY(bool isEdited READ isEdited NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(bool nameMissing READ nameMissing NOTIFY changed)
    Q_PROPERTY(QString balanceMessage READ balanceMessage NOTIFY changed)
    Q_PROPERTY(QString priceMessage READ priceMessage NOTIFY changed)
    Q_PROPERTY(QString rateMessage READ rateMessage NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(QString saveBlockedReason READ saveBlockedReason NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    // Puts the account in the state and saves the pod; raises on failure.
    using SaveAction = std::function<QCoro::Task<void>(Account)>;

    static const QStringList& currencyCodes();

    // Without an account the page adds one.
    AccountEditModel(std::optional<Account> account, SaveAction save, QObject* parent = nullptr);

    // Decides between adding and editing throughout the class; it cannot change during the
    // object's life, because _account is set only in the constructor.
    bool isNew() const { return !_account.has_value(); }
    QString title() const { return isNew() ? QStringLiteral("Add Account") : QStringLiteral("Edit Account"); }
    QStringList typeLabels() const;
    QStringList currencies() const { return currencyCodes(); }
    QString currencyTip() const;
    QString symbolTip() const;

    QString name() const { return _name; }
    void setName(const QString& t) { setText(_name, t); }
    QString institution() const { return _institution; }
    void setInstitution(const QString& t) { setText(_institution, t); }
    QString number() const { return _number; }
    void setNumber(const QString& t) { setText(_number, t); }
    QString symbol() const { return _symbol; }
    void setSymbol(const QString& t) { setText(_symbol, t); }
    QString price() const { return _price; }
    void setPrice(const QString& t) { setText(_price, t); }
    QString balance() const { return _balance; }
    void setBalance(const QString& t) { setText(_balance, t); }
    QString rate() const { return _rate; }
    void setRate(const QString& t) { setText(_rate, t); }
    QString note() const { return _note; }
    void setNote(const QString& t) { setText(_note, t); }

    int typeIndex() const;
    void setTypeIndex(int index);
    AccountType type() const { return _type; }
    // Gives -1 when the account's currency is not in currencyCodes().
    int currencyIndex() const { return static_cast<int>(currencyCodes().indexOf(_currency)); }
    void setCurrencyIndex(int index);
    bool isClosed() const { return _isClosed; }
    void setClosed(bool closed);
    const DateTime& opened() const { return _opened; }
    void setOpened(const DateTime& date);
    QDateTime qOpened() const { return _opened.toQDateTime(); }
    // Goes through setOpened(), so an equal date emits nothing.
    void setQOpened(const QDateTime& date) { setOpened(DateTime::fromQDateTime(date)); }
    QString openedText() const;

    bool isShares() const { return _type == AccountType::shares; }
    bool isSuper() const { return _type == AccountType::superannuation; }
    QString numberLabel() const;
    QString balanceLabel() const;
    // The dollar sign stands for money as opposed to units; it does not follow the chosen
    // currency.
    QString balancePrefix() const { return isShares() ? QString() : QStringLiteral("$ "); }
    QString balanceTip() const;
    QString priceLabel() const { return isNew() ? QStringLiteral("Opening price") : QStringLiteral("Share price"); }
    QString priceTip() const;
    QString rateTip() const;
    // Also decides whether the rate is checked: text left in a hidden rate field must not block
    // Save.
    bool showRate() const { return !isShares() && !isSuper(); }

    bool isEdited() const;
    // A new account can be saved at once, even untouched, while for an existing one something must
    // differ from the baseline.
    bool hasChanges() const { return isNew() || isEdited(); }
    // Silent until a save has been refused, so a freshly opened page does not greet the user with
    // an error.
    bool nameMissing() const { return _showErrors && _name.trimmed().isEmpty(); }
    // The opening figures may be left empty, but what is typed there must read as a number
    // (only for a new account: an existing one shows them locked).
    bool balanceInvalid() const { return isNew() && !number_text::blankOrNumber(_balance); }
    // Checked only for shares, so an unreadable price typed before switching to savings no longer
    // counts.
    bool priceInvalid() const { return isNew() && isShares() && !number_text::blankOrNumber(_price); }
    bool rateInvalid() const { return isNew() && showRate() && !number_text::blankOrNumber(_rate); }
    QString balanceMessage() const { return balanceInvalid() ? number_text::kMessage : QString(); }
    QString priceMessage() const { return priceInvalid() ? number_text::kMessage : QString(); }
    QString rateMessage() const { return rateInvalid() ? number_text::kMessage : QString(); }
    // Covers the figures only. A blank name passes here and is caught in save(), where
    // builtAccount() returns nothing.
    bool valid() const { return !balanceInvalid() && !priceInvalid() && !rateInvalid(); }
    // Why Save is disabled, in words; empty while it is enabled.
    QString saveBlockedReason() const;

    // The account Save would hand over; absent while the name is blank.
    std::optional<Account> builtAccount() const;
    // Gives true only after the save action has finished without throwing. A refused save and a
    // failed one both give false, but only the failed one is reported to SolidWriteFailures.
    QCoro::Task<bool> save();

    bool hasUnsavedChanges() const override { return isEdited(); }
    bool isValid() const override { return valid(); }
    QCoro::Task<bool> saveChanges() override { return save(); }
    // True while a save this page started runs; Save cannot be pressed again meanwhile.
    bool saving() const { return _saving; }

Q_SIGNALS:
    // Emitted after the new value is stored, and also when save() is refused, since that can turn
    // on nameMissing().
    void changed();

private:
    void setText(QString& field, const QString& text);
    std::optional<QString> symbolOrNull() const;
    // The fields as typed: two equal forms build the same account but for its ids.
    QStringList form() const;

    std::optional<Account> _account;
    SaveAction _saveAction;
    QString _name, _institution, _number, _symbol, _price, _balance, _rate, _note;
    AccountType _type = AccountType::savings;
    QString _currency = QStringLiteral("AUD");
    bool _isClosed = false;
    DateTime _opened;
    QString _initName, _initInstitution, _initNumber, _initSymbol, _initPrice, _initBalance, _initRate, _initNote;
    AccountType _initType = AccountType::savings;
    QString _initCurrency;
    bool _initIsClosed = false;
    bool _saving = false;
    // The account the last Save handed over and the form it came from: pressed again unchanged,
    // the very same account (the state adds an account once).
    std::optional<std::pair<QStringList, Account>> _handedOver;
    DateTime _initOpened;
    bool _showErrors = false;
};

} // namespace tessary
