#include "app/screens/account_tile_list.h"

#include <QMetaProperty>
#include <QQmlEngine>
#include <QSet>

namespace tessary {

namespace {

constexpr int kTileRole = Qt::UserRole + 1;

// Whether two tiles show the same: every property they give the view.
bool readsTheSame(const AccountTileModel& a, const AccountTileModel& b)
{
    const QMetaObject& meta = AccountTileModel::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.read(&a) != property.read(&b))
            return false;
    }
    return true;
}

} // namespace

AccountTileList::AccountTileList(QObject* parent) : QAbstractListModel(parent) { }

QList<AccountTileModel*> AccountTileList::setTiles(QList<AccountTileModel*> tiles)
{
    for (AccountTileModel* tile : tiles) {
        tile->setParent(this);
        QQmlEngine::setObjectOwnership(tile, QQmlEngine::CppOwnership);
    }
    // A tile given again (kept by the caller) stays; the others not shown after this go.
    QSet<AccountTileModel*> offered(_tiles.cbegin(), _tiles.cend());
    offered.unite(QSet<AccountTileModel*>(tiles.cbegin(), tiles.cend()));
    if (tiles.size() == _tiles.size()) {
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            if (tiles[i] == _tiles[i] || readsTheSame(*tiles[i], *_tiles[i]))
                continue;
            _tiles[i] = tiles[i];
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at, {kTileRole});
        }
    } else {
        beginResetModel();
        _tiles = std::move(tiles);
        endResetModel();
    }
    // The views let go of the replaced tiles on the changes above.
    for (AccountTileModel* tile : _tiles)
        offered.remove(tile);
    for (AccountTileModel* tile : std::as_const(offered))
        tile->deleteLater();
    _columns->measure(_tiles);
    return _tiles;
}

int AccountTileList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_tiles.size());
}

QVariant AccountTileList::data(const QModelIndex& index, int role) const
{
    if (role != kTileRole || !index.isValid() || index.row() >= _tiles.size())
        return {};
    return QVariant::fromValue<QObject*>(_tiles[index.row()]);
}

QHash<int, QByteArray> AccountTileList::roleNames() const
{
    // Delegates take the row's tile as `modelData`, as they would from a list of objects.
    return {{kTileRole, QByteArrayLiteral("modelData")}};
}

} // namespace tessary
