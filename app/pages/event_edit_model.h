#pragma once

#include "app/models/account.h"
#include "ui_kit/guard/unsaved_changes_mixin.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>

namespace tessary {

// The entry edit page's state and rules: changes or deletes one existing entry of an account.
class EventEditModel : public QObject, public ui::UnsavedChangesPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that opens the page")

    Q_PROPERTY(bool isCreated READ isCreated CONSTANT)
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(QString typeTip READ typeTip CONSTANT)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY changed)
    Q_PROPERTY(QString valueText READ valueText WRITE setValueText NOTIFY changed)
    Q_PROPERTY(QString bonusText READ bonusText WRITE setBonusText NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY changed)
    Q_PROPERTY(QString rateText READ rateText WRITE setRateText NOTIFY changed)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY changed)
    Q_PROPERTY(QString valueLabel READ valueLabel NOTIFY changed)
    Q_PROPERTY(QString valuePrefix READ valuePrefix NOTIFY changed)
    Q_PROPERTY(QString moneyPrefix READ moneyPrefix CONSTANT)
    Q_PROPERTY(bool showPrice READ showPrice NOTIFY changed)
    Q_PROPERTY(bool showBonus READ showBonus NOTIFY changed)
    Q_PROPERTY(QString priceTip READ priceTip CONSTANT)
    Q_PROPERTY(QString bonusTip READ bonusTip CONSTANT)
    Q_PROPERTY(QString deleteTip READ deleteTip CONSTANT)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion CONSTANT)
    Q_PROPERTY(QDateTime date READ qDate WRITE setQDate NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(bool showErrors READ showErrors NOTIFY changed)
    Q_PROPERTY(bool valueInvalid READ valueInvalid NOTIFY changed)
    Q_PROPERTY(bool rateInvalid READ rateInvalid NOTIFY changed)
    Q_PROPERTY(bool bonusInvalid READ bonusInvalid NOTIFY changed)
    Q_PROPERTY(bool priceInvalid READ priceInvalid NOTIFY changed)

public:
    // Puts the changed entry in the state and saves the pod; raises on failure.
    using SaveAction = std::function<QCoro::Task<void>(AccountEvent)>;
    // Removes the entry (and reports its own save failure).
    using DeleteAction = std::function<QCoro::Task<void>()>;

    EventEditModel(AccountEvent entry, Account account, SaveAction save, DeleteAction remove, QObject* parent = nullptr);

    bool isCreated() const { return _entry.type() == AccountEventType::created; }
    QStringList kindLabels() const;
    QString typeTip() const;
    // -1 when the entry's kind is not offered for the account's type (or for the opening entry).
    int kindIndex() const { return static_cast<int>(_types.indexOf(_type)); }
    void setKindIndex(int index);
    AccountEventType kind() const { return _type; }

    QString valueText() const { return _value; }
    void setValueText(const QString& text) { setText(_value, text); }
    QString bonusText() const { return _bonus; }
    void setBonusText(const QString& text) { setText(_bonus, text); }
    QString priceText() const { return _price; }
    void setPriceText(const QString& text) { setText(_price, text); }
    QString rateText() const { return _rate; }
    void setRateText(const QString& text) { setText(_rate, text); }
    QString noteText() const { return _note; }
    void setNoteText(const QString& text) { setText(_note, text); }

    QString valueLabel() const;
    QString valuePrefix() const;
    QString moneyPrefix() const;
    bool isUnits() const;
    bool showPrice() const { return _type == AccountEventType::buy || _type == AccountEventType::sell; }
    bool showBonus() const { return _type == AccountEventType::interest; }
    QString priceTip() const;
    QString bonusTip() const;
    QString deleteTip() const;
    QString deleteQuestion() const;

    const DateTime& date() const { return _date; }
    void setDate(const DateTime& date);
    QDateTime qDate() const { return _date.toQDateTime(); }
    void setQDate(const QDateTime& date) { setDate(DateTime::fromQDateTime(date)); }
    QString dateText() const;

    bool valid() const;
    bool hasChanges() const;
    bool showErrors() const { return _showErrors; }
    bool valueInvalid() const;
    bool rateInvalid() const;
    bool bonusInvalid() const;
    bool priceInvalid() const;

    // The entry as Save would hand it over.
    AccountEvent changedEntry() const;
    QCoro::Task<bool> save();
    QCoro::Task<void> remove() { return _deleteAction(); }

    bool hasUnsavedChanges() const override { return hasChanges(); }
    bool isValid() const override { return valid(); }
    QCoro::Task<bool> saveChanges() override { return save(); }

Q_SIGNALS:
    void changed();

private:
    void setText(QString& field, const QString& text);
    bool isShares() const { return _account.type() == AccountType::shares; }

    AccountEvent _entry;
    Account _account;
    SaveAction _saveAction;
    DeleteAction _deleteAction;
    QList<AccountEventType> _types;
    AccountEventType _type;
    DateTime _date;
    QString _value, _price, _bonus, _rate, _note;
    QString _initValue, _initPrice, _initBonus, _initRate, _initNote;
    bool _showErrors = false;
};

} // namespace tessary
