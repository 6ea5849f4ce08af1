/*
 * Turns one history entry and a few facts about its account into the texts a list row shows. The
 * constructor stores its own values, which nothing here changes afterwards, so the getters can
 * work out their text on demand and still back CONSTANT properties. Whether a symbol is present
 * decides between a money balance and a number of units held.
 */
#include "app/screens/event_tile_model.h"

#include "app/models/money_format.h"

#include <QLocale>

namespace tessary {

using money_format::currencySymbol;
using money_format::formatCurrencyAmount;
using money_format::formatUnits;

EventTileModel::EventTileModel(AccountEvent entry, QString accountId, std::optional<QString> accountName,
    QString currency, std::optional<QString> symbol, QObject* parent)
        : QObject(parent), _entry(std::move(entry)), _accountId(std::move(accountId)),
          _accountName(std::move(accountName)), _currency(std::move(currency)), _symbol(std::move(symbol))
{
}

QString EventTileModel::icon() const
{
    switch (_entry.type()) {
    case AccountEventType::created:
        return QStringLiteral("fiber_new");
    case AccountEventType::interest:
        return QStringLiteral("savings");
    case AccountEventType::deposit:
        return QStringLiteral("attach_money");
    case AccountEventType::rateChange:
        return QStringLiteral("percent");
    case AccountEventType::balanceUpdate:
        return QStringLiteral("edit");
    case AccountEventType::buy:
        return QStringLiteral("add_shopping_cart");
    case AccountEventType::sell:
        return QStringLiteral("sell");
    case AccountEventType::dividend:
        return QStringLiteral("payments");
    case AccountEventType::priceUpdate:
        return QStringLiteral("show_chart");
    case AccountEventType::contribution:
        return QStringLiteral("move_to_inbox");
    case AccountEventType::earnings:
        return QStringLiteral("trending_up");
    // Fees share the return after the switch, which also gives a value outside the listed types an
    // icon.
    case AccountEventType::fee:
        break;
    }
    return QStringLiteral("money_off");
}

QString EventTileModel::title() const
{
    const QString text = _entry.describe(currencySymbol(_currency), _symbol);
    return _accountName ? *_accountName + QStringLiteral(" — ") + text : text;
}

QString EventTileModel::balanceCell() const
{
    if (!_entry.balance())
        return {};
    if (_symbol)
        return QStringLiteral("Held ") + formatUnits(*_entry.balance());
    return QStringLiteral("Bal ") + formatCurrencyAmount(_currency, *_entry.balance());
}

// Price times units held: 10 units at 100.00 give "$1,000.00". hasValueCell() looks at the symbol
// alone, so an entry with a symbol but no price has the cell, left empty.
QString EventTileModel::valueCell() const
{
    if (!_symbol || !_entry.price() || !_entry.balance())
        return {};
    return formatCurrencyAmount(_currency, *_entry.price() * *_entry.balance());
}

QString EventTileModel::dateCell() const
{
    // The fixed English locale keeps month names the same whatever the system language, as in "5
    // Jul 2025".
    return QLocale(QLocale::English).toString(_entry.date().toQDateTime().date(), QStringLiteral("d MMM yyyy"));
}

} // namespace tessary
