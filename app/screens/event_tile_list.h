#pragma once

#include "app/screens/event_tile_model.h"
#include "app/services/app_provider.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace tessary {

// The rows of a history list. A row's tile is made when a view first asks for it, so that a long
// history costs a small index, not an object per entry, until someone scrolls through it.
class EventTileList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the history views")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Finished rows, shared as they are: the accounts they come from and each row's place there.
    struct Rows {
        QList<Account> accounts;
        std::vector<HistoryRef> order;
        bool withAccountName = true; // rows of the whole history name their account
    };

    // The rows of `accounts`' history (newest first) that match `query` (any case); only those of
    // `accountId` when it is given, then without the account's name. Safe on any thread.
    static std::shared_ptr<const Rows> build(
        QList<Account> accounts, const QString& query, const std::optional<QString>& accountId = std::nullopt);
    // Whether a row matches a lower-case query: account name, entry kind, description or note.
    static bool matches(const Account& account, const AccountEvent& entry, const QString& lowerQuery);

    explicit EventTileList(QObject* parent = nullptr);

    // Shows these rows instead of the ones before; the tiles of those go once the views let go.
    void setRows(std::shared_ptr<const Rows> rows);

    int count() const { return int(_rows->order.size()); }
    qsizetype size() const { return qsizetype(_rows->order.size()); }
    bool isEmpty() const { return _rows->order.empty(); }
    EventTileModel* at(qsizetype row) const;
    // The row of that entry, -1 when it has none; makes no tiles.
    int indexOf(const QString& entryId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    std::shared_ptr<const Rows> _rows;
    mutable std::vector<EventTileModel*> _tiles; // by row; null until asked for
};

} // namespace tessary
