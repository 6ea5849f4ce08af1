#pragma once

#include "app/models/account.h"
#include "app/pages/number_text.h"
#include "app/pages/tip.h"
#include "ui_kit/guard/unsaved_changes_mixin.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessary {

// The figures of one entry as a form gives them, by the rules both entry pages share.
struct EntryValues {
    std::optional<double> amount;
    std::optional<double> bonus;
    std::optional<double> price;
    std::optional<double> rate;
    std::optional<QString> note;
};

// One entry of one account as a form: the kind, the figures as typed, the date and the note, with
// the labels, prefixes, live field messages and the reason a Save is blocked. The record page and
// the entry edit page are this form with their own save.
class EntryFormModel : public QObject, public ui::UnsavedChangesPage {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY changed)
    Q_PROPERTY(QString valueText READ valueText WRITE setValueText NOTIFY changed)
    Q_PROPERTY(QString bonusText READ bonusText WRITE setBonusText NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY changed)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    Q_PROPERTY(QString valueLabel READ valueLabel NOTIFY changed)
    Q_PROPERTY(QString valuePrefix READ valuePrefix NOTIFY changed)
    Q_PROPERTY(QString moneyPrefix READ moneyPrefix CONSTANT)
    Q_PROPERTY(bool showPrice READ showPrice NOTIFY changed)
    Q_PROPERTY(bool showBonus READ showBonus NOTIFY changed)
    Q_PROPERTY(QString priceTip READ priceTip CONSTANT)
    Q_PROPERTY(QString bonusTip READ bonusTip CONSTANT)
    Q_PROPERTY(QDateTime date READ qDate WRITE setQDate NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(bool showErrors READ showErrors NOTIFY changed)
    Q_PROPERTY(bool valueInvalid READ valueInvalid NOTIFY changed)
    Q_PROPERTY(bool bonusInvalid READ bonusInvalid NOTIFY changed)
    Q_PROPERTY(bool priceInvalid READ priceInvalid NOTIFY changed)
    Q_PROPERTY(QString valueMessage READ valueMessage NOTIFY changed)
    Q_PROPERTY(QString bonusMessage READ bonusMessage NOTIFY changed)
    Q_PROPERTY(QString priceMessage READ priceMessage NOTIFY changed)
    Q_PROPERTY(QString saveBlockedReason READ saveBlockedReason NOTIFY changed)
    Q_PROPERTY(QString shownBlockedReason READ shownBlockedReason NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    // True while a save this page started runs; Save cannot be pressed again meanwhile.
    bool saving() const { return _saving; }

    QStringList kindLabels() const;
    int kindIndex() const { return static_cast<int>(_types.indexOf(_type)); }
    void setKindIndex(int index);
    AccountEventType kind() const { return _type; }
    void setKind(AccountEventType kind);

    QString valueText() const { return _value; }
    void setValueText(const QString& text);
    QString bonusText() const { return _bonus; }
    void setBonusText(const QString& text);
    QString priceText() const { return _price; }
    void setPriceText(const QString& text);
    QString noteText() const { return _note; }
    void setNoteText(const QString& text);

    QString valueLabel() const;
    QString valuePrefix() const;
    QString moneyPrefix() const;
    virtual bool isUnits() const;
    bool showPrice() const { return _type == AccountEventType::buy || _type == AccountEventType::sell; }
    bool showBonus() const { return _type == AccountEventType::interest; }
    virtual QString priceTip() const { return {}; }
    virtual QString bonusTip() const { return {}; }

    const DateTime& date() const { return _date; }
    void setDate(const DateTime& date);
    QDateTime qDate() const { return _date.toQDateTime(); }
    void setQDate(const QDateTime& date) { setDate(DateTime::fromQDateTime(date)); }
    QString dateText() const;

    virtual bool valid() const;
    virtual bool hasChanges() const { return false; }
    bool showErrors() const { return _showErrors; }
    bool valueInvalid() const { return !number(_value); }
    bool bonusInvalid() const { return showBonus() && !blankOrNumber(_bonus); }
    bool priceInvalid() const { return showPrice() && !blankOrNumber(_price); }
    // "Number" under a field as soon as its text does not read, and under an empty required
    // field once Save was tried; empty otherwise.
    QString valueMessage() const { return requiredMessage(_value); }
    QString bonusMessage() const { return showBonus() ? optionalMessage(_bonus) : QString(); }
    QString priceMessage() const { return showPrice() ? optionalMessage(_price) : QString(); }
    // Why Save is disabled, in words; empty while it is enabled.
    virtual QString saveBlockedReason() const;
    // The same once the user has typed a figure or tried to save: a page just opened says nothing.
    QString shownBlockedReason() const { return _touched || _showErrors ? saveBlockedReason() : QString(); }

    // The entry's figures for the main figure `v`, by kind: a rate change keeps it as the rate, a
    // price update as the price, every other kind as the amount; the bonus and price when given.
    EntryValues values(double v) const;

    bool hasUnsavedChanges() const override { return hasChanges(); }
    bool isValid() const override { return valid(); }

Q_SIGNALS:
    void changed();
    void noteTextChanged();

protected:
    // `types` empty: the kind is fixed (the opening entry).
    EntryFormModel(
        Account account, QList<AccountEventType> types, AccountEventType type, DateTime date, QObject* parent);

    static std::optional<double> number(const QString& text) { return number_text::read(text); }
    static bool blankOrNumber(const QString& text) { return number_text::blankOrNumber(text); }
    QString requiredMessage(const QString& text) const { return number_text::requiredMessage(text, _showErrors); }
    static QString optionalMessage(const QString& text) { return number_text::optionalMessage(text); }
    // Refuses a save the form does not allow: shows every field's message and answers false.
    bool checkBeforeSave();
    // What the account would show after this entry, by the account's own rule.
    double balanceAfter(const EntryValues& values) const;
    bool isShares() const { return _account.type() == AccountType::shares; }

    // Hooks for a page that follows the figures (the record page's balance after).
    virtual void figuresChanged() { }
    // Whether typing in the note redraws the page (it does where it enables Save).
    virtual bool noteRedraws() const { return false; }

    // False while a save already runs; otherwise the page is saving until endSaving().
    bool beginSaving();
    void endSaving();

    Account _account;
    QList<AccountEventType> _types;
    AccountEventType _type;
    AccountEventType _initType;
    QString _value, _bonus, _price, _note;
    DateTime _date;
    DateTime _initDate;
    bool _showErrors = false;
    bool _touched = false;

private:
    void setText(QString& field, const QString& text);

    bool _saving = false;
};

} // namespace tessary
