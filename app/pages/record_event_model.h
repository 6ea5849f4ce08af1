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

// The record-entry page's state and rules: one new entry on one account, and a balance update
// beside it when the stated balance differs from the computed one.
class RecordEventModel : public QObject, public ui::UnsavedChangesPage {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that opens the page")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString currentLine READ currentLine CONSTANT)
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(QString typeHelp READ typeHelp CONSTANT)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY changed)
    Q_PROPERTY(QString valueText READ valueText WRITE setValueText NOTIFY changed)
    Q_PROPERTY(QString bonusText READ bonusText WRITE setBonusText NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText WRITE setBalanceText NOTIFY balanceTextChanged)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    Q_PROPERTY(QString valueLabel READ valueLabel NOTIFY changed)
    Q_PROPERTY(QString valuePrefix READ valuePrefix NOTIFY changed)
    Q_PROPERTY(QString moneyPrefix READ moneyPrefix CONSTANT)
    Q_PROPERTY(bool showPrice READ showPrice NOTIFY changed)
    Q_PROPERTY(bool showBonus READ showBonus NOTIFY changed)
    Q_PROPERTY(bool showBalance READ showBalance NOTIFY changed)
    Q_PROPERTY(QString balanceLabel READ balanceLabel CONSTANT)
    Q_PROPERTY(QString balancePrefix READ balancePrefix CONSTANT)
    Q_PROPERTY(QString balanceTip READ balanceTip CONSTANT)
    Q_PROPERTY(QString priceTip READ priceTip CONSTANT)
    Q_PROPERTY(QString bonusTip READ bonusTip CONSTANT)
    Q_PROPERTY(QDateTime date READ qDate WRITE setQDate NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(bool balanceEdited READ balanceEdited NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(bool showErrors READ showErrors NOTIFY changed)
    Q_PROPERTY(bool valueInvalid READ valueInvalid NOTIFY changed)
    Q_PROPERTY(bool bonusInvalid READ bonusInvalid NOTIFY changed)
    Q_PROPERTY(bool priceInvalid READ priceInvalid NOTIFY changed)
    Q_PROPERTY(bool balanceInvalid READ balanceInvalid NOTIFY balanceTextChanged)

public:
    // Records the entries in the application state and saves the pod; raises on failure.
    using SaveAction = std::function<QCoro::Task<void>(QList<AccountEvent>)>;

    RecordEventModel(Account account, SaveAction save, QObject* parent = nullptr);

    QString title() const;
    QString currentLine() const;
    QStringList kindLabels() const;
    QString typeHelp() const;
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
    QString balanceText() const { return _balance; }
    void setBalanceText(const QString& text);
    QString noteText() const { return _note; }
    void setNoteText(const QString& text);

    QString valueLabel() const;
    QString valuePrefix() const;
    QString moneyPrefix() const;
    bool isUnits() const;
    bool showPrice() const { return _type == AccountEventType::buy || _type == AccountEventType::sell; }
    bool showBonus() const { return _type == AccountEventType::interest; }
    bool showBalance() const { return _type != AccountEventType::balanceUpdate; }
    QString balanceLabel() const;
    QString balancePrefix() const;
    QString balanceTip() const;
    QString priceTip() const;
    QString bonusTip() const;

    const DateTime& date() const { return _date; }
    void setDate(const DateTime& date);
    QDateTime qDate() const { return _date.toQDateTime(); }
    void setQDate(const QDateTime& date) { setDate(DateTime::fromQDateTime(date)); }
    QString dateText() const;

    // The balance field reports every change of its text, caret or selection.
    Q_INVOKABLE void balanceFieldChanged();
    bool balanceEdited() const { return _balanceEdited; }

    double computedBalance() const;
    bool valid() const;
    bool hasChanges() const;
    bool showErrors() const { return _showErrors; }
    bool valueInvalid() const;
    bool bonusInvalid() const;
    bool priceInvalid() const;
    bool balanceInvalid() const;

    // The one or two entries Save would record (fresh ids each time).
    QList<AccountEvent> entries() const;
    QCoro::Task<bool> save();

    bool hasUnsavedChanges() const override { return hasChanges(); }
    bool isValid() const override { return valid(); }
    QCoro::Task<bool> saveChanges() override { return save(); }

Q_SIGNALS:
    void changed();
    void balanceTextChanged();
    void noteTextChanged();

private:
    void syncBalance();
    QString formatFigure(double value) const;
    bool isShares() const { return _account.type() == AccountType::shares; }

    Account _account;
    SaveAction _saveAction;
    QList<AccountEventType> _types;
    AccountEventType _type;
    AccountEventType _initType;
    QString _value, _bonus, _price, _balance, _note;
    DateTime _date;
    DateTime _initDate;
    bool _balanceEdited = false;
    bool _syncing = false;
    bool _showErrors = false;
};

} // namespace tessary
