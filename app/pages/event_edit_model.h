#pragma once

#include "app/models/account.h"
#include "ui_kit/guard/unsaved_changes_mixin.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>

namespace tessary {

// The entry edit page's state and rules: one existing entry of an account, changed or deleted.
// The page builds the changed entry; the caller replaces it and replays the account.
class EventEditModel : public QObject, public ui::UnsavedChangesPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view that opens the page")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool isCreated READ isCreated CONSTANT)
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(QString kindTip READ kindTip CONSTANT)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY changed)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
    Q_PROPERTY(QString valueText READ valueText WRITE setValueText NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY changed)
    Q_PROPERTY(QString bonusText READ bonusText WRITE setBonusText NOTIFY changed)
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
    Q_PROPERTY(QDateTime date READ qDate WRITE setQDate NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool valueInvalid READ valueInvalid NOTIFY changed)
    Q_PROPERTY(bool rateInvalid READ rateInvalid NOTIFY changed)
    Q_PROPERTY(bool bonusInvalid READ bonusInvalid NOTIFY changed)
    Q_PROPERTY(bool priceInvalid READ priceInvalid NOTIFY changed)

public:
    // Replaces the entry in the application state and saves the pod; raises on failure.
    using SaveAction = std::function<QCoro::Task<void>(AccountEvent)>;
    // Removes the entry and attempts the pod save, reporting its own failure.
    using DeleteAction = std::function<QCoro::Task<void>()>;

    EventEditModel(AccountEvent entry, Account account, SaveAction save, DeleteAction remove,
                   QObject* parent = nullptr);

    QString title() const { return QStringLiteral("Edit Entry"); }
    bool isCreated() const { return _entry.type() == AccountEventType::created; }
    QStringList kindLabels() const;
    QString kindTip() const;
    // -1 when the entry's kind is not among those offered for the account's type.
    int kindIndex() const { return static_cast<int>(_types.indexOf(_type)); }
    void setKindIndex(int index);
    QString kindLabel() const { return isCreated() ? QStringLiteral("Opened") : label(_type); }
    AccountEventType kind() const { return _type; }
    void setKind(AccountEventType kind);

    QString valueText() const { return _value; }
    void setValueText(const QString& text);
    QString priceText() const { return _price; }
    void setPriceText(const QString& text);
    QString bonusText() const { return _bonus; }
    void setBonusText(const QString& text);
    QString rateText() const { return _rate; }
    void setRateText(const QString& text);
    QString noteText() const { return _note; }
    void setNoteText(const QString& text);

    QString valueLabel() const;
    QString valuePrefix() const;
    QString moneyPrefix() const;
    bool isUnits() const;
    bool showPrice() const { return _type == AccountEventType::buy || _type == AccountEventType::sell; }
    bool showBonus() const { return _type == AccountEventType::interest; }
    QString priceTip() const;
    QString bonusTip() const;
    QString deleteTip() const;
    // "Delete \"…\"? …" for the confirmation.
    QString deleteQuestion() const;

    const DateTime& date() const { return _date; }
    void setDate(const DateTime& date);
    QDateTime qDate() const { return _date.toQDateTime(); }
    void setQDate(const QDateTime& date) { setDate(DateTime::fromQDateTime(date)); }
    QString dateText() const;

    bool valid() const;
    bool hasChanges() const;
    bool canSave() const { return valid() && hasChanges(); }
    bool valueInvalid() const;
    bool rateInvalid() const;
    bool bonusInvalid() const;
    bool priceInvalid() const;

    // The entry Save would hand over; only while valid.
    AccountEvent changedEntry() const;
    QCoro::Task<bool> save();

    // Asks over `context` (an item of the page); deletes and closes when confirmed.
    Q_INVOKABLE void requestDelete(QQuickItem* context) { deleteEntry(context); }
    QCoro::Task<void> deleteEntry(QPointer<QQuickItem> context);

    bool hasUnsavedChanges() const override { return hasChanges(); }
    bool isValid() const override { return valid(); }
    QCoro::Task<bool> saveChanges() override { return save(); }

Q_SIGNALS:
    void changed();
    // The page should close now (after a delete).
    void closeRequested();

private:
    bool isShares() const { return _account.type() == AccountType::shares; }
    void update(QString& field, const QString& text);

    AccountEvent _entry;
    Account _account;
    SaveAction _saveAction;
    DeleteAction _deleteAction;
    QList<AccountEventType> _types;
    AccountEventType _type;
    DateTime _date;
    QString _value, _price, _bonus, _rate, _note;
    AccountEventType _initType;
    DateTime _initDate;
    QString _initValue, _initPrice, _initBonus, _initRate, _initNote;
};

} // namespace tessary
