/*
 * Filters account history into an immutable set of rows, then serves those rows to views as a list
 * model. build() touches no model object, and its result shows once setRows() installs it. A
 * HistoryRef holds indices into the accounts kept in the same Rows, so the two must stay together.
 * _tiles runs parallel to the row order and is replaced with it inside one model reset.
 */
#include "app/screens/event_tile_list.h"

#include "app/models/account_type.h"

#include <QQmlEngine>

namespace tessary {

namespace {

constexpr int kTileRole = Qt::UserRole + 1;

} // namespace

std::shared_ptr<const EventTileList::Rows> EventTileList::build(
    QList<Account> accounts, const QString& query, const std::optional<QString>& accountId)
{
    auto rows = std::make_shared<Rows>();
    rows->withAccountName = !accountId.has_value();
    std::vector<HistoryRef> order = AppProvider::historyOrder(accounts);
    const QString q = query.toLower();
    if (accountId || !q.isEmpty()) {
        // The account's own part of a row's match, once per account.
        std::vector<char> keep(size_t(accounts.size()), 1);
        // An account whose name contains the query keeps its rows without a test of each entry:
        // "rainy" keeps the whole history of "Rainy day".
        std::vector<char> named(size_t(accounts.size()), 0);
        for (qsizetype i = 0; i < accounts.size(); ++i) {
            keep[size_t(i)] = !accountId || accounts[i].id() == *accountId;
            named[size_t(i)] = !q.isEmpty() && accounts[i].name().toLower().contains(q);
        }
        std::erase_if(order, [&](const HistoryRef& ref) {
            if (!keep[size_t(ref.account)])
                return true;
            if (q.isEmpty() || named[size_t(ref.account)])
                return false;
            const Account& a = accounts[ref.account];
            return !matches(a, a.events()[ref.event], q);
        });
    }
    // The moves wait until filtering is over, since the predicate reads accounts. The refs are
    // indices, so they still fit the moved list.
    rows->accounts = std::move(accounts);
    rows->order = std::move(order);
    return rows;
}

bool EventTileList::matches(const Account& account, const AccountEvent& entry, const QString& q)
{
    const auto& note = entry.note();
    return account.name().toLower().contains(q) || label(entry.type()).toLower().contains(q)
        || entry.describe().toLower().contains(q) || (note && note->toLower().contains(q));
}

EventTileList::EventTileList(QObject* parent) : QAbstractListModel(parent), _rows(std::make_shared<Rows>()) { }

void EventTileList::setRows(std::shared_ptr<const Rows> rows)
{
    // Compared before _rows is replaced, so that countChanged goes out only when the number of
    // rows differs. The new rows must not be null.
    const bool counted = rows->order.size() != _rows->order.size();
    std::vector<EventTileModel*> old;
    beginResetModel();
    _rows = std::move(rows);
    old.swap(_tiles);
    _tiles.assign(_rows->order.size(), nullptr);
    endResetModel();
    // Views may still hold old tiles while the reset runs, so these are deleted later, from the
    // event loop.
    for (EventTileModel* tile : old)
        if (tile)
            tile->deleteLater();
    if (counted)
        Q_EMIT countChanged();
}

EventTileModel* EventTileList::at(qsizetype row) const
{
    if (row < 0 || size_t(row) >= _rows->order.size())
        return nullptr;
    // A reference to the slot, so that the assignment below caches the tile for later calls.
    EventTileModel*& tile = _tiles[size_t(row)];
    if (!tile) {
        const HistoryRef ref = _rows->order[size_t(row)];
        const Account& a = _rows->accounts[ref.account];
        tile = new EventTileModel(a.events()[ref.event], a.id(),
            _rows->withAccountName ? std::optional<QString>(a.name()) : std::nullopt, a.currency(), a.symbol(),
            const_cast<EventTileList*>(this));
        // The list is the tile's parent and setRows() deletes it; the QML engine must not collect
        // it while _tiles points to it.
        QQmlEngine::setObjectOwnership(tile, QQmlEngine::CppOwnership);
    }
    return tile;
}

int EventTileList::indexOf(const QString& entryId) const
{
    for (size_t i = 0; i < _rows->order.size(); ++i) {
        const HistoryRef ref = _rows->order[i];
        if (_rows->accounts[ref.account].events()[ref.event].id() == entryId)
            return int(i);
    }
    return -1;
}

int EventTileList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant EventTileList::data(const QModelIndex& index, int role) const
{
    if (role != kTileRole || !index.isValid())
        return {};
    return QVariant::fromValue<QObject*>(at(index.row()));
}

QHash<int, QByteArray> EventTileList::roleNames() const
{
    // Delegates take the row's tile as `modelData`, as they would from a list of objects.
    return {{kTileRole, QByteArrayLiteral("modelData")}};
}

} // namespace tessary
