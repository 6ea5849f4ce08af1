#include "app/screens/account_tile_list.h"

#include <QMetaProperty>
#include <QQmlEngine>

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

AccountTileList::AccountTileList(QObject* parent) : QAbstractListModel(parent) {}

QList<AccountTileModel*> AccountTileList::setTiles(QList<AccountTileModel*> tiles)
{
    for (AccountTileModel* tile : tiles) {
        tile->setParent(this);
        QQmlEngine::setObjectOwnership(tile, QQmlEngine::CppOwnership);
    }
    QList<AccountTileModel*> gone;
    if (tiles.size() == _tiles.size()) {
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            if (readsTheSame(*tiles[i], *_tiles[i])) {
                gone.append(tiles[i]);
                continue;
            }
            gone.append(_tiles[i]);
            _tiles[i] = tiles[i];
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at, {kTileRole});
        }
    } else {
        beginResetModel();
        gone = std::exchange(_tiles, std::move(tiles));
        endResetModel();
    }
    // The views let go of the replaced tiles on the changes above.
    for (AccountTileModel* tile : gone)
        tile->deleteLater();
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
