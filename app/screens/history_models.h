#pragma once

#include "app/pages/account_edit_model.h"
#include "app/pages/event_edit_model.h"
#include "app/pages/record_event_model.h"
#include "app/screens/account_chart_model.h"
#include "app/screens/event_tile_list.h"
#include "app/screens/page_models.h"
#include "app/services/app_provider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tessary {

// Opens the pages the history views lead to, each saving through the application state.
class HistoryActions : public QObject {
    Q_OBJECT
public:
    explicit HistoryActions(AppProvider* state, QObject* parent = nullptr);

    Q_INVOKABLE tessary::EventEditModel* editModelFor(
        const QString& accountId, const QString& eventId, QQuickItem* context);
    Q_INVOKABLE tessary::RecordEventModel* recordModelFor(const QString& accountId);
    Q_INVOKABLE tessary::AccountEditModel* accountModelFor(const QString& accountId);
    Q_INVOKABLE void release(QObject* pageModel);

protected:
    std::optional<Account> find(const QString& accountId) const;
    QPointer<AppProvider> _state;
    PageModels _pages;
};

// One account's history popup: its summary and its entries, newest first.
class AccountHistoryModel : public HistoryActions {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the accounts screen")
    Q_PROPERTY(bool present READ present NOTIFY changed)
    Q_PROPERTY(QString accountId READ accountId CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(tessary::EventTileList* tiles READ tiles CONSTANT)
    Q_PROPERTY(QString recordTip READ recordTip CONSTANT)
    Q_PROPERTY(QString editTip READ editTip CONSTANT)
    Q_PROPERTY(tessary::AccountChartModel* chart READ chart CONSTANT)

public:
    AccountHistoryModel(AppProvider* state, QString accountId, QObject* parent = nullptr);

    static QString summaryOf(const Account& account, const DateTime& now = DateTime::now());

    bool present() const { return _account.has_value(); }
    QString accountId() const { return _accountId; }
    QString name() const { return _account ? _account->name() : QString(); }
    QString summary() const { return _account ? summaryOf(*_account) : QString(); }
    EventTileList* tiles() const { return _tiles; }
    QString recordTip() const;
    QString editTip() const;
    AccountChartModel* chart() const { return _chart; }
    // The row of that entry in `tiles`, -1 when it has none.
    Q_INVOKABLE int tileIndexOf(const QString& entryId) const;

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    AccountChartModel* _chart = nullptr;
    EventTileList* _tiles = nullptr;
    QString _accountId;
    std::optional<Account> _account;
};

// Every entry of every account, newest first, searchable. The rows are sorted and searched on the
// thread pool: a change shows once they are ready, the rows before it until then.
class HistoryScreenModel : public HistoryActions {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the application state")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(tessary::EventTileList* tiles READ tiles CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString helpTip READ helpTip CONSTANT)

public:
    explicit HistoryScreenModel(AppProvider* state, QObject* parent = nullptr);

    QString query() const { return _query; }
    void setQuery(const QString& query);
    EventTileList* tiles() const { return _tiles; }
    // True while rows for the latest accounts or query are being made.
    bool updating() const { return _updating; }
    QString emptyMessage() const;
    bool busy() const { return _state && _state->busy(); }
    QString phase() const;
    QString helpTip() const;

Q_SIGNALS:
    void queryChanged();
    void changed();

private:
    void stateChanged();
    QCoro::Task<void> update();

    EventTileList* _tiles = nullptr;
    QString _query;
    QList<Account> _source; // the accounts of the latest rows asked for
    bool _updating = false;
    bool _again = false; // asked for again while making rows
    bool _settled = false; // rows have been shown at least once
};

} // namespace tessary
