/*
 * Keeps the tiles and totals of the accounts screen in step with the app's state and the search
 * text. A change of either ends in rebuild(), which filters the accounts, reuses the tiles that
 * would come out the same, hands them all to the tile list and takes back the ones it really
 * shows. The models for adding, recording and history are handed out on request, and release()
 * disposes of those that are children of this object.
 */
#include "app/screens/accounts_screen_model.h"

#include "app/elements/pod_feedback.h"
#include "app/pages/tip.h"
#include "app/screens/account_tile_model.h"
#include "app/screens/history_models.h"
#include "app/services/exchange_service.h"
#include "app/services/price_service.h"
#include "ui_kit/elements/dialogs.h"

#include <QQmlEngine>

namespace tessary {

namespace {

bool contains(const std::optional<QString>& text, const QString& query)
{
    // The query must already be in lower case, since only the text is lowered here. A missing text
    // matches nothing.
    return text && text->toLower().contains(query);
}

} // namespace

AccountsScreenModel::AccountsScreenModel(AppProvider* state, QObject* parent)
        : QObject(parent), _state(state), _pages(state, this), _tiles(new AccountTileList(this))
{
    connect(state, &AppProvider::changed, this, &AccountsScreenModel::rebuild);
    // The signal only reports later changes, so the first fill has to be done by hand.
    rebuild();
}

QList<Account> AccountsScreenModel::filter(const QList<Account>& accounts, const QString& query)
{
    if (query.isEmpty())
        return accounts;
    const QString q = query.toLower();
    QList<Account> passed;
    for (const Account& a : accounts) {
        if (a.name().toLower().contains(q) || contains(a.institution(), q) || contains(a.note(), q)
            || label(a.type()).toLower().contains(q))
            passed.append(a);
    }
    return passed;
}

void AccountsScreenModel::setQuery(const QString& query)
{
    if (query == _query)
        return;
    _query = query;
    // Goes out before the rebuild, so its handlers still see the old tiles; changed() announces
    // the new ones.
    Q_EMIT queryChanged();
    rebuild();
}

void AccountsScreenModel::rebuild()
{
    const DateTime now = DateTime::now();
    // A tile reads its account, the date (the financial year), the rates, the quotes and the rate
    // service's name: with those the same, the tile of an unchanged account is kept, not made again.
    const TileInputs inputs{
        now.date(), ExchangeService::generation(), PriceService::generation(), AccountTileModel::ratesHost()};
    // Stays empty when an input differs, as on the first rebuild after midnight, and then every
    // tile is made anew.
    QHash<QString, AccountTileModel*> kept;
    if (inputs == _tileInputs)
        for (QObject* o : std::as_const(_openTiles) + std::as_const(_closedTiles)) {
            auto* tile = static_cast<AccountTileModel*>(o);
            kept.insert(tile->accountId(), tile);
        }
    _tileInputs = inputs;
    const QSet<QString> notSaved = _state->notSavedAccountIds();
    const auto tileFor = [&](const Account& a) {
        AccountTileModel* old = kept.value(a.id());
        const bool mark = notSaved.contains(a.id());
        // An unknown id gives a null tile, hence the test of old first. The mark for a failed save
        // is compared separately because it is handed to the tile beside the account. A new tile
        // has no parent until setTiles() takes it.
        return old && old->account() == a && old->notSaved() == mark ? old : new AccountTileModel(a, now, mark);
    };
    const auto open = filter(_state->openAccounts(), _query);
    QList<AccountTileModel*> made;
    for (const Account& a : open)
        made.append(tileFor(a));
    // Closed accounts must come after the open ones, because the split below goes by position
    // alone.
    for (const Account& a : filter(_state->closedAccounts(), _query))
        made.append(tileFor(a));
    // Work on with the returned list: where a new tile reads the same as the shown one, setTiles()
    // keeps the old tile and schedules the new one for deletion.
    const QList<AccountTileModel*> shown = _tiles->setTiles(std::move(made));
    _openTiles.clear();
    _closedTiles.clear();
    // The returned list has the order and length of the one given, so with 2 open and 3 closed
    // accounts, rows 0 and 1 are open and rows 2 to 4 closed.
    for (qsizetype i = 0; i < shown.size(); ++i)
        (i < open.size() ? _openTiles : _closedTiles).append(shown[i]);
    // Takes the filtered open accounts, so the totals follow the search and leave closed accounts
    // out.
    _totals = AccountTotals::of(open, now);
    Q_EMIT changed();
}

QString AccountsScreenModel::emptyMessage() const
{
    if (!_openTiles.isEmpty() || !_closedTiles.isEmpty())
        return {};
    return _query.isEmpty() ? QStringLiteral("No accounts yet — tap + to add your first account.")
                            : QStringLiteral("No accounts match your search.");
}

QString AccountsScreenModel::phase() const
{
    return phaseName(_state->startupPhase());
}

QString AccountsScreenModel::phaseName(StartupPhase phase)
{
    switch (phase) {
    case StartupPhase::idle:
        return QStringLiteral("idle");
    case StartupPhase::unlocking:
        return QStringLiteral("unlocking");
    case StartupPhase::loading:
        return QStringLiteral("loading");
    case StartupPhase::ready:
        break;
    }
    return QStringLiteral("ready");
}

QString AccountsScreenModel::searchTip() const
{
    return tip(QStringLiteral("Search tips"),
        QStringLiteral(
            "- Plain text — searches name, institution, type and note\n"
            "- Click an account for its transaction log, where entries can be\n"
            "  edited and the account's details changed\n- Use the Record button on an account to record inte"
            "rest, deposits,\n  rate changes and balance updates"));
}

QString AccountsScreenModel::addTip() const
{
    return QStringLiteral("**Add account**\n\nAdd a new bank account.");
}

AccountEditModel* AccountsScreenModel::addAccountModel()
{
    return _pages.addAccount();
}

RecordEventModel* AccountsScreenModel::recordModelFor(const QString& accountId)
{
    return _pages.recordEntry(accountId);
}

AccountHistoryModel* AccountsScreenModel::historyModelFor(const QString& accountId)
{
    auto* model = new AccountHistoryModel(_state, accountId, this);
    // The engine must not collect the model while C++ still holds it. It lives until release() or
    // until this object goes.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

void AccountsScreenModel::release(QObject* pageModel)
{
    // A null pointer or an object with another parent is left alone. Deleting later lets a handler
    // that is still running on the model finish first.
    if (pageModel && pageModel->parent() == this)
        pageModel->deleteLater();
}

// The id is taken by value because a reference could dangle once the coroutine is suspended.
QCoro::Task<void> AccountsScreenModel::deleteAccount(QString accountId, QPointer<QQuickItem> context)
{
    QPointer<AccountsScreenModel> self(this);
    QString name;
    for (const Account& a : _state->accounts())
        if (a.id() == accountId)
            name = a.name();
    const bool confirmed = co_await ui::showConfirmDialog(context, QStringLiteral("Delete account?"),
        QStringLiteral("Delete \"") + name
            + QStringLiteral("\" and its entire history? Consider marking it Closed instead to keep the history."),
        QStringLiteral("Delete"), true);
    // This object or the item may have gone while the dialog was open, so both are checked before
    // a member is used again.
    if (!confirmed || !self || !context)
        co_return;
    // The deletion is started through self before the last wait, and no member is touched after
    // it.
    QCoro::Task<void> deleting = self->_pages.actions().deleteAccount(accountId);
    co_await reportFailedSave(context, std::move(deleting));
}

} // namespace tessary
