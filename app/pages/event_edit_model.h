#pragma once

#include "app/pages/entry_form_model.h"

#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tessary {

// The entry edit page: changes or deletes one existing entry of an account.
class EventEditModel : public EntryFormModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that opens the page")

    Q_PROPERTY(bool isCreated READ isCreated CONSTANT)
    Q_PROPERTY(QString typeTip READ typeTip CONSTANT)
    Q_PROPERTY(QString rateText READ rateText WRITE setRateText NOTIFY changed)
    Q_PROPERTY(QString deleteTip READ deleteTip CONSTANT)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion CONSTANT)
    Q_PROPERTY(bool rateInvalid READ rateInvalid NOTIFY changed)
    Q_PROPERTY(QString rateMessage READ rateMessage NOTIFY changed)

public:
    // Puts the changed entry in the state and saves the pod; raises on failure.
    using SaveAction = std::function<QCoro::Task<void>(AccountEvent)>;
    // Removes the entry (and reports its own save failure).
    using DeleteAction = std::function<QCoro::Task<void>()>;

    EventEditModel(
        AccountEvent entry, Account account, SaveAction save, DeleteAction remove, QObject* parent = nullptr);

    bool isCreated() const { return _entry.type() == AccountEventType::created; }
    QString typeTip() const;
    // kindIndex is -1 when the entry's kind is not offered for the account's type (or for the
    // opening entry).

    QString rateText() const { return _rate; }
    void setRateText(const QString& text);

    bool isUnits() const override;
    QString priceTip() const override;
    QString bonusTip() const override;
    QString deleteTip() const;
    QString deleteQuestion() const;

    bool valid() const override;
    bool hasChanges() const override;
    bool rateInvalid() const { return isCreated() && !number(_rate); }
    QString rateMessage() const { return isCreated() ? requiredMessage(_rate) : QString(); }
    QString saveBlockedReason() const override;

    // The entry as Save would hand it over.
    AccountEvent changedEntry() const;
    QCoro::Task<bool> save();
    QCoro::Task<void> remove() { return _deleteAction(); }

    QCoro::Task<bool> saveChanges() override { return save(); }

private:
    bool noteRedraws() const override { return true; }

    AccountEvent _entry;
    SaveAction _saveAction;
    DeleteAction _deleteAction;
    QString _rate;
    QString _initValue, _initPrice, _initBonus, _initRate, _initNote;
};

} // namespace tessary
