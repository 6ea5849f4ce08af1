#pragma once

#include "app/models/account_series.h"
#include "app/screens/chart_geometry.h"
#include "app/services/app_provider.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessary {

// The Charts page: the open accounts' total in AUD over a chosen period (stacked bands or one
// line per account under the total's step line) and interest, dividends and earnings per
// financial year by account type. QML sets the plot sizes and draws the shapes given here.
class ChartsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the application state")
    Q_PROPERTY(QStringList periodOptions READ periodOptions CONSTANT)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY viewChanged)
    Q_PROPERTY(QStringList layoutOptions READ layoutOptions CONSTANT)
    Q_PROPERTY(bool stacked READ stacked WRITE setStacked NOTIFY viewChanged)
    Q_PROPERTY(QSizeF plotSize READ plotSize WRITE setPlotSize NOTIFY viewChanged)
    Q_PROPERTY(QSizeF barsSize READ barsSize WRITE setBarsSize NOTIFY viewChanged)
    // True while the page is on screen; changes of the accounts wait until it is.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY viewChanged)

    Q_PROPERTY(bool hasData READ hasData NOTIFY viewChanged)
    // The series are computed off the UI thread; true until the first result is in.
    Q_PROPERTY(bool computing READ computing NOTIFY viewChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
    Q_PROPERTY(QString totalName READ totalName CONSTANT)
    Q_PROPERTY(QString totalSummary READ totalSummary NOTIFY viewChanged)
    Q_PROPERTY(QVariantList totalLines READ totalLines NOTIFY viewChanged)
    // [{paths: [QPolygonF…], filled, color: type index, shade}]: one or two per account type; the
    // colours are ChartPalette's

    Q_PROPERTY(QVariantList accountShapes READ accountShapes NOTIFY viewChanged)
    Q_PROPERTY(QVariantList valueTicks READ valueTicks NOTIFY viewChanged)
    Q_PROPERTY(QVariantList timeTicks READ timeTicks NOTIFY viewChanged)
    Q_PROPERTY(QVariantList legend READ legend NOTIFY viewChanged) // [{name, color, shades}]

    Q_PROPERTY(bool focusVisible READ focusVisible NOTIFY focusChanged)
    Q_PROPERTY(QPointF focusPoint READ focusPoint NOTIFY focusChanged)
    Q_PROPERTY(QString focusText READ focusText NOTIFY focusChanged)

    Q_PROPERTY(QString incomeName READ incomeName CONSTANT)
    Q_PROPERTY(QString incomeSummary READ incomeSummary NOTIFY viewChanged)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY viewChanged) // [{x, y, w, h, color, text}]
    Q_PROPERTY(QVariantList barYears READ barYears NOTIFY viewChanged) // [{pos, label}]
    Q_PROPERTY(QVariantList barTicks READ barTicks NOTIFY viewChanged)
    Q_PROPERTY(QString helpTip READ helpTip CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY viewChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY viewChanged)

public:
    enum Period { oneYear, financialYearToDate, fiveYears, all };
    Q_ENUM(Period)

    explicit ChartsScreenModel(AppProvider* state, QObject* parent = nullptr);

    void setNow(const DateTime& now); // tests; the page uses the clock
    // Tests: rates of every day; the page takes the exchange service's table when it computes.
    // The lookup runs on a worker thread.
    void setRates(RateOnDay rates);

    static QStringList periodOptions();
    int period() const { return _period; }
    void setPeriod(int period);
    static QStringList layoutOptions();
    bool stacked() const { return _stacked; }
    void setStacked(bool stacked);
    QSizeF plotSize() const { return _plotSize; }
    void setPlotSize(const QSizeF& size);
    QSizeF barsSize() const { return _barsSize; }
    void setBarsSize(const QSizeF& size);
    bool active() const { return _active; }
    void setActive(bool active);

    bool hasData() const { return !_totals.steps.isEmpty(); }
    bool computing() const { return _running != nullptr; }
    static QString emptyMessage();
    static QString totalName() { return QStringLiteral("Portfolio total in AUD"); }
    QString totalSummary() const { return _totalSummary; }
    QVariantList totalLines() const { return _totalLines; }
    QVariantList accountShapes() const { return _accountShapes; }
    QVariantList valueTicks() const { return _valueTicks; }
    QVariantList timeTicks() const { return _timeTicks; }
    QVariantList legend() const { return _legend; }

    bool focusVisible() const { return _focus >= 0; }
    QPointF focusPoint() const;
    QString focusText() const;
    // Hover: the step in force at that x. Keys: the previous or next step of the period.
    Q_INVOKABLE void focusAt(qreal x);
    Q_INVOKABLE void moveFocus(int delta);
    Q_INVOKABLE void clearFocus();

    static QString incomeName() { return QStringLiteral("Interest and dividends by financial year, in AUD"); }
    QString incomeSummary() const { return _incomeSummary; }
    QVariantList bars() const { return _bars; }
    QVariantList barYears() const { return _barYears; }
    QVariantList barTicks() const { return _barTicks; }
    QString helpTip() const;
    bool busy() const { return _state && _state->busy(); }
    QString phase() const;

    const QList<AccountSeries>& series() const { return _series; }
    const PortfolioTotals& totals() const { return _totals; }
    // The period's first instant for `now`.
    static DateTime periodStart(Period period, const DateTime& now, const PortfolioTotals& totals);
    static QString sinceText(Period period, const DateTime& start);

Q_SIGNALS:
    void viewChanged();
    void focusChanged();

private:
    struct Computed {
        QList<AccountSeries> series;
        PortfolioTotals totals;
        IncomeByYear income;
    };
    static Computed compute(const QList<Account>& accounts, const RateOnDay& rates);
    void reload();
    void computed();
    void stateChanged();
    void layout();
    void scheduleLayout(); // sizes come in pairs and several at once: lay out once after them
    void layoutTotal();
    void layoutIncome();
    DateTime now() const;

    QPointer<AppProvider> _state;
    bool _active = true;
    bool _stale = false;
    bool _layoutPending = false;
    QFutureWatcher<Computed>* _running = nullptr;
    bool _again = false; // the accounts changed while computing
    std::optional<DateTime> _now;
    RateOnDay _rates;
    int _period = financialYearToDate;
    bool _stacked = true;
    QSizeF _plotSize{600, 240};
    QSizeF _barsSize{600, 200};

    QList<AccountSeries> _series;
    PortfolioTotals _totals;
    int _awaiting = 0; // open accounts awaiting prices/rates, by the Accounts bar's rule
    IncomeByYear _income;

    chart::Frame _frame;
    qsizetype _firstStep = 0; // the period's steps: [_firstStep, _endStep)
    qsizetype _endStep = 0;
    qsizetype _focus = -1;
    QString _totalSummary;
    QVariantList _totalLines;
    QVariantList _accountShapes;
    QVariantList _valueTicks;
    QVariantList _timeTicks;
    QVariantList _legend;
    QString _incomeSummary;
    QVariantList _bars;
    QVariantList _barYears;
    QVariantList _barTicks;
};

} // namespace tessary
