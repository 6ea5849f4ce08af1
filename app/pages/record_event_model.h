#pragma once

#include "app/pages/entry_form_model.h"

#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tessary {

// The record-entry page: one new entry on one account, and a balance update beside it when the
// stated balance differs from the one the entry produces.
class RecordEventModel : public EntryFormModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that opens the page")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString currentLine READ currentLine CONSTANT)
    Q_PROPERTY(QString typeHelp READ typeHelp CONSTANT)
    Q_PROPERTY(QString balanceText READ balanceText WRITE setBalanceText NOTIFY balanceTextChanged)
    Q_PROPERTY(bool showBalance READ showBalance NOTIFY changed)
    Q_PROPERTY(QString balanceLabel READ balanceLabel CONSTANT)
    Q_PROPERTY(QString balancePrefix READ balancePrefix CONSTANT)
    Q_PROPERTY(QString balanceTip READ balanceTip CONSTANT)
    Q_PROPERTY(bool balanceEdited READ balanceEdited NOTIFY changed)
    Q_PROPERTY(bool balanceInvalid READ balanceInvalid NOTIFY balanceTextChanged)
    Q_PROPERTY(QString balanceMessage READ balanceMessage NOTIFY balanceTextChanged)

public:
    // Records the entries in the application state and saves the pod; raises on failure.
    using SaveAction = std::function<QCoro::Task<void>(QList<AccountEvent>)>;

    RecordEventModel(Account account, SaveAction save, QObject* parent = nullptr);

    QString title() const;
    QString currentLine() const;
    QString typeHelp() const;

    QString balanceText() const { return _balance; }
    void setBalanceText(const QString& text);
    bool showBalance() const { return _type != AccountEventType::balanceUpdate; }
    QString balanceLabel() const;
    QString balancePrefix() const;
    QString balanceTip() const;
    QString priceTip() const override;
    QString bonusTip() const override;

    // The balance field reports every change of its text, caret or selection.
    Q_INVOKABLE void balanceFieldChanged();
    bool balanceEdited() const { return _balanceEdited; }

    // What the entry as typed would leave on the account (a value that does not read counts as 0).
    double computedBalance() const;
    bool valid() const override;
    bool hasChanges() const override;
    bool balanceInvalid() const { return showBalance() && !number(_balance); }
    QString balanceMessage() const { return showBalance() ? requiredMessage(_balance) : QString(); }
    QString saveBlockedReason() const override;

    // The one or two entries Save would record (fresh ids each time).
    QList<AccountEvent> entries() const;
    // Hands over the entries unless a save runs; a second press with the same figures hands over
    // the very entries of the first.
    QCoro::Task<bool> save();

    QCoro::Task<bool> saveChanges() override { return save(); }

Q_SIGNALS:
    void balanceTextChanged();

private:
    // What the page holds as typed; two equal forms build the same entries but for their ids.
    struct Form {
        AccountEventType type;
        QString value, bonus, price, note, balance;
        DateTime date;
        friend bool operator==(const Form&, const Form&) = default;
    };
    struct HandedOver {
        Form form;
        QList<AccountEvent> entries;
    };
    Form form() const;
    void figuresChanged() override;
    QString formatFigure(double value) const;

    SaveAction _saveAction;
    QString _balance;
    bool _balanceEdited = false;
    bool _syncing = false;
    std::optional<HandedOver> _handedOver; // the entries of the last save pressed
};

} // namespace tessary
