#pragma once

#include "app/screens/account_tile_model.h"
#include "app/screens/tile_columns.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace tessary {

// The account tiles of the accounts screen as a list for its view. A new set of tiles that reads
// the same as the shown one in a row keeps the shown tile there, so that the view redraws only the
// rows that changed instead of making every tile again.
class AccountTileList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the accounts screen")
    Q_PROPERTY(tessary::TileColumns* columns READ columns CONSTANT)

public:
    explicit AccountTileList(QObject* parent = nullptr);

    // Shows these tiles (it takes them; a tile shown now may be given again); returns the ones
    // shown now, old tiles kept where unchanged.
    QList<AccountTileModel*> setTiles(QList<AccountTileModel*> tiles);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    TileColumns* columns() const { return _columns; }

private:
    QList<AccountTileModel*> _tiles;
    TileColumns* _columns = new TileColumns(this);
};

} // namespace tessary
