/*
 * Gives QML one object for the accounts screen: the accounts from the provider, filtered by the
 * query, come out as open and closed tiles, one combined tile list and the texts of the totals
 * bar. The getters mostly hand back stored results, which share a single change signal, while
 * busy() asks the provider at call time. Models for the pages opened from here are kept by a
 * helper and go back through release().
 */
#pragma once

#include "app/pages/account_edit_model.h"
#include "app/pages/record_event_model.h"
#include "app/screens/account_tile_list.h"
#include "app/screens/account_total_bar_model.h"
#include "app/screens/history_models.h"
#include "app/screens/page_models.h"
#include "app/services/app_provider.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tessary {

// The accounts screen: the search, the filtered tiles, the totals bar and the screen's actions.
class AccountsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the application state")

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QList<QObject*> openTiles READ openTiles NOTIFY changed)
    Q_PROPERTY(QList<QObject*> closedTiles READ closedTiles NOTIFY changed)
    Q_PROPERTY(tessary::AccountTileList* tiles READ tiles CONSTANT) // open, then closed
    Q_PROPERTY(int openCount READ openCount NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString monthlyText READ monthlyText NOTIFY changed)
    Q_PROPERTY(QString fyText READ fyText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString totalsTip READ totalsTip NOTIFY changed)
    Q_PROPERTY(QString searchTip READ searchTip CONSTANT)
    Q_PROPERTY(QString addTip READ addTip CONSTANT)

public:
    explicit AccountsScreenModel(AppProvider* state, QObject* parent = nullptr);

    // The start-up overlay's name for a phase.
    static QString phaseName(StartupPhase phase);
    // Plain lower-case substring match on name, institution, note and type label.
    static QList<Account> filter(const QList<Account>& accounts, const QString& query);

    QString query() const { return _query; }
    void setQuery(const QString& query);
    QList<QObject*> openTiles() const { return _openTiles; }
    QList<QObject*> closedTiles() const { return _closedTiles; }
    AccountTileList* tiles() const { return _tiles; }
    // Counts the open tiles left by the search. As the combined list puts open tiles first, this
    // is also the index where its closed ones begin.
    int openCount() const { return int(_openTiles.size()); }
    QString emptyMessage() const;
    // Needs a live provider: the value is read from it at each call and not stored here.
    bool busy() const { return _state->busy(); }
    QString phase() const;
    QString countText() const { return _totals.countText(); }
    QString monthlyText() const { return _totals.monthlyText(); }
    QString fyText() const { return _totals.fyText(); }
    QString totalText() const { return _totals.totalText(); }
    QString totalsTip() const { return _totals.tip(); }
    QString searchTip() const;
    QString addTip() const;

    // Pages opened from here; the page hands its model back with release() when it closes.
    Q_INVOKABLE tessary::AccountEditModel* addAccountModel();
    Q_INVOKABLE tessary::RecordEventModel* recordModelFor(const QString& accountId);
    Q_INVOKABLE tessary::AccountHistoryModel* historyModelFor(const QString& accountId);
    Q_INVOKABLE tessary::StatementImportModel* statementImportModelFor(const QString& accountId)
    {
        return _pages.importStatement(accountId);
    }
    Q_INVOKABLE void release(QObject* pageModel);
    // Lets QML start the coroutine without waiting: the task is dropped, so the caller learns
    // nothing of its end.
    Q_INVOKABLE void confirmDelete(const QString& accountId, QQuickItem* context) { deleteAccount(accountId, context); }

    // The arguments are taken by value because the coroutine can outlive the caller's strings. The
    // QPointer turns null if the item is destroyed while the coroutine is suspended.
    QCoro::Task<void> deleteAccount(QString accountId, QPointer<QQuickItem> context);

Q_SIGNALS:
    void queryChanged();
    // Tiles and totals should both be up to date before this is emitted, since bindings on either
    // re-read them at once.
    void changed();

private:
    void rebuild();

    // What every tile is made from besides its account.
    struct TileInputs {
        QDate day;
        quint64 rates = 0;
        quint64 quotes = 0;
        QString ratesHost;
        // Compares all the fields, so a new day, rates number, quotes number or host makes two
        // sets of inputs differ.
        friend bool operator==(const TileInputs&, const TileInputs&) = default;
    };

    QPointer<AppProvider> _state;
    PageModels _pages;
    QString _query;
    QList<QObject*> _openTiles;
    QList<QObject*> _closedTiles;
    // Exposed to QML as a constant, so the object must stay the same while its contents change.
    AccountTileList* _tiles = nullptr;
    AccountTotals _totals;
    // Empty at first, and an empty optional equals no set of inputs.
    std::optional<TileInputs> _tileInputs;
};

} // namespace tessary
