#pragma once

#include "app/models/account.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessary {

// One history entry as a list row: its icon, title, note and the trailing cells.
class EventTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the history views")

    Q_PROPERTY(QString accountId READ accountId CONSTANT)
    Q_PROPERTY(QString eventId READ eventId CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString balanceCell READ balanceCell CONSTANT)
    Q_PROPERTY(bool hasValueCell READ hasValueCell CONSTANT)
    Q_PROPERTY(QString valueCell READ valueCell CONSTANT)
    Q_PROPERTY(QString dateCell READ dateCell CONSTANT)

public:
    // Below this row width the figure cells move to a second line under the title.
    static constexpr double oneLineWidth = 700;

    // `accountName` absent: the row belongs to the account's own history.
    EventTileModel(AccountEvent entry, QString accountId, std::optional<QString> accountName, QString currency,
        std::optional<QString> symbol, QObject* parent = nullptr);

    const AccountEvent& entry() const { return _entry; }
    QString accountId() const { return _accountId; }
    QString eventId() const { return _entry.id(); }
    QString icon() const;
    QString title() const;
    QString subtitle() const { return _entry.note().value_or(QString()); }
    QString balanceCell() const;
    bool hasValueCell() const { return _symbol.has_value(); }
    QString valueCell() const;
    QString dateCell() const;
    Q_INVOKABLE static bool figuresBelow(double rowWidth) { return rowWidth < oneLineWidth; }

private:
    AccountEvent _entry;
    QString _accountId;
    std::optional<QString> _accountName;
    QString _currency;
    std::optional<QString> _symbol;
};

} // namespace tessary
