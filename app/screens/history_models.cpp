#include "app/screens/history_models.h"

#include "app/models/money_format.h"
#include "app/pages/account_edit_model.h"
#include "app/pages/event_edit_model.h"
#include "app/pages/record_event_model.h"
#include "app/pages/tip.h"
#include "app/screens/accounts_screen_model.h"
#include "app/screens/event_tile_model.h"
#include "app/services/exchange_service.h"
#include "app/services/portfolio_service.h"
#include "app/services/series_rates.h"

#include <algorithm>

namespace tessary {

using money_format::currencySymbol;
using money_format::formatCurrencyAmount;
using money_format::formatFixed;
using money_format::formatMoney;

HistoryActions::HistoryActions(AppProvider* state, QObject* parent)
    : QObject(parent)
    , _state(state)
    , _pages(state, this)
{
}

std::optional<Account> HistoryActions::find(const QString& accountId) const
{
    if (!_state)
        return std::nullopt;
    for (const Account& a : _state->allAccounts())
        if (a.id() == accountId)
            return a;
    return std::nullopt;
}

EventEditModel* HistoryActions::editModelFor(const QString& accountId, const QString& eventId, QQuickItem* context)
{
    return _pages.editEntry(accountId, eventId, context);
}

RecordEventModel* HistoryActions::recordModelFor(const QString& accountId) { return _pages.recordEntry(accountId); }

AccountEditModel* HistoryActions::accountModelFor(const QString& accountId) { return _pages.editAccount(accountId); }

void HistoryActions::release(QObject* pageModel)
{
    if (pageModel && pageModel->parent() == this)
        pageModel->deleteLater();
}

AccountHistoryModel::AccountHistoryModel(AppProvider* state, QString accountId, QObject* parent)
    : HistoryActions(state, parent)
    , _chart(new AccountChartModel(this))
    , _accountId(std::move(accountId))
{
    connect(state, &AppProvider::changed, this, &AccountHistoryModel::rebuild);
    rebuild();
}

QString AccountHistoryModel::summaryOf(const Account& a, const DateTime& now)
{
    const bool shares = a.type() == AccountType::shares;
    QString audNote;
    if (shares || a.currency() != QLatin1String("AUD")) {
        if (const auto aud = PortfolioService::audValue(a)) {
            QString rateClause;
            const auto rate = ExchangeService::rateFromAud(a.currency());
            if (rate && a.currency() != QLatin1String("AUD"))
                rateClause = QStringLiteral(", A$1 = ") + currencySymbol(a.currency()) + formatFixed(*rate, 4);
            audNote = QStringLiteral(" (≈ A$") + formatMoney(*aud) + rateClause + QStringLiteral(")");
        }
    }
    QString rateOrPrice;
    if (shares) {
        const auto price = PortfolioService::priceFor(a);
        rateOrPrice = price ? QStringLiteral("at ") + formatCurrencyAmount(a.currency(), *price) + QStringLiteral(" each")
                            : QStringLiteral("with no price yet");
    } else if (!(a.type() == AccountType::superannuation && a.currentRate() == 0.0)) {
        rateOrPrice = QStringLiteral("at ") + a.rateStr();
    }
    const QString income = shares ? QStringLiteral("dividends")
                                  : (a.type() == AccountType::superannuation ? QStringLiteral("earnings")
                                                                             : QStringLiteral("interest"));
    return QStringLiteral("Currently ") + a.holdingStr() + audNote +
           (rateOrPrice.isEmpty() ? QString() : QStringLiteral(" ") + rateOrPrice) + QStringLiteral(" — ") +
           formatCurrencyAmount(a.currency(), a.interestFY(now)) + QStringLiteral(" ") + income +
           QStringLiteral(" since 1 July. Tap an entry to edit it.");
}

void AccountHistoryModel::rebuild()
{
    const auto old = _tiles;
    _tiles.clear();
    _account = find(_accountId);
    if (_account && _state) {
        // In the order of the whole history, so that both lists read the same.
        for (const HistoryItem& item : _state->history())
            if (item.account.id() == _accountId)
                _tiles.append(new EventTileModel(item.event, _accountId, std::nullopt, _account->currency(),
                                                 _account->symbol(), this));
    }
    _chart->setAccount(_account, latestRates());
    Q_EMIT changed();
    for (QObject* tile : old)
        tile->deleteLater();
}

int AccountHistoryModel::tileIndexOf(const QString& entryId) const
{
    for (qsizetype i = 0; i < _tiles.size(); ++i)
        if (const auto* tile = qobject_cast<const EventTileModel*>(_tiles[i]); tile && tile->eventId() == entryId)
            return int(i);
    return -1;
}

QString AccountHistoryModel::recordTip() const
{
    return tip(QStringLiteral("Record"),
               QStringLiteral("Record interest credited, a deposit, an interest rate change, or a\n"
                              "balance update for this account."));
}

QString AccountHistoryModel::editTip() const
{
    return tip(QStringLiteral("Edit account"),
               QStringLiteral("Edit the account's details — name, institution, type, number and\n"
                              "note."));
}

HistoryScreenModel::HistoryScreenModel(AppProvider* state, QObject* parent)
    : HistoryActions(state, parent)
{
    connect(state, &AppProvider::changed, this, &HistoryScreenModel::rebuild);
    rebuild();
}

QList<HistoryItem> HistoryScreenModel::filter(const QList<HistoryItem>& items, const QString& query)
{
    if (query.isEmpty())
        return items;
    const QString q = query.toLower();
    QList<HistoryItem> passed;
    for (const HistoryItem& item : items) {
        const auto& note = item.event.note();
        if (item.account.name().toLower().contains(q) || label(item.event.type()).toLower().contains(q) ||
            item.event.describe().toLower().contains(q) || (note && note->toLower().contains(q)))
            passed.append(item);
    }
    return passed;
}

void HistoryScreenModel::setQuery(const QString& query)
{
    if (query == _query)
        return;
    _query = query;
    Q_EMIT queryChanged();
    rebuild();
}

void HistoryScreenModel::rebuild()
{
    const auto old = _tiles;
    _tiles.clear();
    if (_state) {
        for (const HistoryItem& item : filter(_state->history(), _query))
            _tiles.append(new EventTileModel(item.event, item.account.id(), item.account.name(),
                                             item.account.currency(), item.account.symbol(), this));
    }
    Q_EMIT changed();
    for (QObject* tile : old)
        tile->deleteLater();
}

QString HistoryScreenModel::emptyMessage() const
{
    if (!_tiles.isEmpty())
        return {};
    return _query.isEmpty()
               ? QStringLiteral("No history yet — record interest, deposits, rate changes or balance updates on your accounts.")
               : QStringLiteral("No history matches your search.");
}

QString HistoryScreenModel::phase() const
{
    return _state ? AccountsScreenModel::phaseName(_state->startupPhase()) : QStringLiteral("idle");
}

QString HistoryScreenModel::helpTip() const
{
    return tip(QStringLiteral("History"),
               QStringLiteral("Every recorded change, most recent first: interest and deposits\n"
                              "credited, rate changes (with the old rate), balance updates (with the\n"
                              "old balance), and account openings. Tap an entry to edit or delete\n"
                              "it. Search matches account name, change type and notes."));
}

} // namespace tessary
