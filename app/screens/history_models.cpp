/*
 * Backs two views of history: the popup of one account and the searchable list of all accounts.
 * Both listen to AppProvider::changed and hand finished rows to an EventTileList. The popup
 * rebuilds within the signal, while the screen builds its rows in a coroutine and shows a result
 * only if nothing newer was asked for meanwhile. Their shared base looks up accounts and hands out
 * page models. The provider is held by a QPointer, so the code tests it before reading from it.
 */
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
#include "pod/core/off_loop.h"

#include <algorithm>

namespace tessary {

using money_format::currencySymbol;
using money_format::formatCurrencyAmount;
using money_format::formatFixed;
using money_format::formatMoney;

HistoryActions::HistoryActions(AppProvider* state, QObject* parent)
        : QObject(parent), _state(state), _pages(state, this)
{
}

// Returns a copy of the first account with this id, so the result stays valid when the provider's
// list changes.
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

RecordEventModel* HistoryActions::recordModelFor(const QString& accountId)
{
    return _pages.recordEntry(accountId);
}

AccountEditModel* HistoryActions::accountModelFor(const QString& accountId)
{
    return _pages.editAccount(accountId);
}

// Deletes only a model parented to this object; null and objects owned elsewhere are ignored.
// Deletion is deferred because the call may come from QML that is still using the model.
void HistoryActions::release(QObject* pageModel)
{
    if (pageModel && pageModel->parent() == this)
        pageModel->deleteLater();
}

AccountHistoryModel::AccountHistoryModel(AppProvider* state, QString accountId, QObject* parent)
        : HistoryActions(state, parent), _chart(new AccountChartModel(this)), _tiles(new EventTileList(this)),
          _accountId(std::move(accountId))
{
    connect(state, &AppProvider::changed, this, &AccountHistoryModel::rebuild);
    // The signal reports later changes only, so the first fill is done here, once _accountId is
    // set.
    rebuild();
}

QString AccountHistoryModel::summaryOf(const Account& a, const DateTime& now)
{
    const bool shares = a.type() == AccountType::shares;
    QString audNote;
    // The Australian dollar note is for shares and foreign currencies. With US$650 and a rate of
    // 0.65 it reads " (≈ A$1,000.00, A$1 = US$0.6500)"; shares held in AUD get the value without
    // the rate clause.
    if (shares || a.currency() != QLatin1String("AUD")) {
        if (const auto aud = PortfolioService::audValue(a)) {
            QString rateClause;
            const auto rate = ExchangeService::rateFromAud(a.currency());
            if (rate && a.currency() != QLatin1String("AUD"))
                rateClause = QStringLiteral(", A$1 = ") + currencySymbol(a.currency()) + formatFixed(*rate, 4);
            audNote = QStringLiteral(" (≈ A$") + formatMoney(*aud) + rateClause + QStringLiteral(")");
        }
    }
    // Stays empty only for superannuation at a zero rate, and the sentence below then drops the
    // space before it too. Other accounts that are not shares print their rate even at zero.
    QString rateOrPrice;
    if (shares) {
        const auto price = PortfolioService::priceFor(a);
        rateOrPrice = price
            ? QStringLiteral("at ") + formatCurrencyAmount(a.currency(), *price) + QStringLiteral(" each")
            : QStringLiteral("with no price yet");
    } else if (!(a.type() == AccountType::superannuation && a.currentRate() == 0.0)) {
        rateOrPrice = QStringLiteral("at ") + a.rateStr();
    }
    const QString income = shares
        ? QStringLiteral("dividends")
        : (a.type() == AccountType::superannuation ? QStringLiteral("earnings") : QStringLiteral("interest"));
    return QStringLiteral("Currently ") + a.holdingStr() + audNote
        + (rateOrPrice.isEmpty() ? QString() : QStringLiteral(" ") + rateOrPrice) + QStringLiteral(" — ")
        + formatCurrencyAmount(a.currency(), a.interestFY(now)) + QStringLiteral(" ") + income
        + QStringLiteral(" since 1 July. Click an entry to edit it.");
}

void AccountHistoryModel::rebuild()
{
    // Looked up afresh each time. Once the account is deleted this is empty, so no rows are
    // collected and the list empties as well.
    _account = find(_accountId);
    QList<Account> own; // an import may bring two accounts with one id
    if (_account && _state)
        for (const Account& a : _state->accounts())
            if (a.id() == _accountId)
                own.append(a);
    // In the order of the whole history, so that both lists read the same.
    _tiles->setRows(EventTileList::build(std::move(own), QString(), _accountId));
    _chart->setAccount(_account, latestRates());
    // Sent last, so that bindings reading name or summary find the account, rows and chart already
    // in step.
    Q_EMIT changed();
}

int AccountHistoryModel::tileIndexOf(const QString& entryId) const
{
    return _tiles->indexOf(entryId);
}

QString AccountHistoryModel::recordTip() const
{
    return tip(QStringLiteral("Record"),
        QStringLiteral("Record interest credited, a deposit, an interest rate change, or a\n"
                       "balance update for this account.\n\nKey: R"));
}

QString AccountHistoryModel::editTip() const
{
    return tip(QStringLiteral("Edit account"),
        QStringLiteral("Edit the account's details — name, institution, type, number and\n"
                       "note.\n\nKey: E"));
}

HistoryScreenModel::HistoryScreenModel(AppProvider* state, QObject* parent)
        : HistoryActions(state, parent), _tiles(new EventTileList(this))
{
    connect(state, &AppProvider::changed, this, &HistoryScreenModel::stateChanged);
    update();
}

void HistoryScreenModel::setQuery(const QString& query)
{
    if (query == _query)
        return;
    _query = query;
    Q_EMIT queryChanged();
    update();
}

void HistoryScreenModel::stateChanged()
{
    // Most changes of the state (its phase, a save) leave the accounts as they were.
    if (_state && !_state->accounts().isSharedWith(_source))
        update();
    // Sent even when the rows stay, because busy and phase are read from the state.
    Q_EMIT changed();
}

// Callers drop the returned task, so progress is tracked in members. _updating is set before the
// first suspension, which keeps a single pass running however often this is called.
QCoro::Task<void> HistoryScreenModel::update()
{
    QPointer<HistoryScreenModel> self(this);
    // Stored before the check for a running pass, so that the repeat of its loop picks up these
    // accounts.
    _source = _state ? _state->accounts() : QList<Account>();
    if (_updating) {
        _again = true; // the running pass sees the newest accounts and query when it ends
        co_return;
    }
    _updating = true;
    do {
        _again = false;
        // Captures copies, so that the work reads no members while the query or accounts change.
        const auto make = [accounts = _source, query = _query] { return EventTileList::build(accounts, query); };
        std::shared_ptr<const EventTileList::Rows> rows = co_await pod::offLoop(make);
        // The screen may be destroyed while the coroutine is suspended; no member may be touched
        // before this check.
        if (!self)
            co_return;
        // Rows that were overtaken are dropped and the loop runs again. If "ra" becomes "rain"
        // during a pass, the rows for "ra" are not shown.
        if (!_again) {
            _tiles->setRows(std::move(rows));
            _settled = true;
        }
    } while (_again);
    // Cleared before the signal, so that its handlers see the finished state; emptyMessage is read
    // again through changed.
    _updating = false;
    Q_EMIT changed();
}

QString HistoryScreenModel::emptyMessage() const
{
    // Until the first rows are in, an empty list means "not ready", so no message claims that
    // there is no history.
    if (!_settled || !_tiles->isEmpty())
        return {};
    return _query.isEmpty() ? QStringLiteral(
               "No history yet — record interest, deposits, rate changes or balance updates on your accounts.")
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
                       "old balance), and account openings. Click an entry to edit or delete\n"
                       "it. Search matches account name, change type and notes."));
}

} // namespace tessary
