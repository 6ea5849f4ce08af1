/*
 * Turns the accounts into the shapes, ticks, legend and sentences of the charts screen. reload()
 * copies the accounts and computes their series on a worker thread; computed() stores the result
 * on the model's own thread and calls layout(), which derives all drawn data from it. Changes of
 * period, stacking or size go straight to layout(), as the stored series stay valid. The focus is
 * an index into the total's steps, so layout() resets it before anything is rebuilt.
 */
#include "app/screens/charts_screen_model.h"

#include "app/models/money_format.h"
#include "app/pages/tip.h"
#include "app/screens/accounts_screen_model.h"
#include "app/services/series_rates.h"

#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace tessary {

using money_format::formatMoney;

namespace {

QString aud(double amount)
{
    // The sign goes ahead of the currency and the amount is formatted without one, so the minus
    // does not end up between the two.
    return (amount < 0 ? QStringLiteral("−A$") : QStringLiteral("A$")) + formatMoney(std::abs(amount));
}

// The position in kAllAccountTypes, not the enum's number, because the legend uses it to get back
// to the type. A type missing from that list would give one past its end.
int typeIndex(AccountType type)
{
    return int(std::find(kAllAccountTypes.begin(), kAllAccountTypes.end(), type) - kAllAccountTypes.begin());
}

} // namespace

ChartsScreenModel::ChartsScreenModel(AppProvider* state, QObject* parent) : QObject(parent), _state(state)
{
    if (state)
        connect(state, &AppProvider::changed, this, &ChartsScreenModel::stateChanged);
    // Also run without a provider: the account list is then empty and the charts show their empty
    // messages.
    reload();
}

// Needs no new computation, since compute() takes no time; only the period and the texts depend on
// it.
void ChartsScreenModel::setNow(const DateTime& now)
{
    _now = now;
    layout();
}

// An empty function is allowed and makes reload() go back to a snapshot of the current rates.
void ChartsScreenModel::setRates(RateOnDay rates)
{
    _rates = std::move(rates);
    reload();
}

DateTime ChartsScreenModel::now() const
{
    return _now.value_or(DateTime::now());
}

QStringList ChartsScreenModel::periodOptions()
{
    return {QStringLiteral("1 year"), QStringLiteral("Financial year to date"), QStringLiteral("5 years"),
        QStringLiteral("All")};
}

QStringList ChartsScreenModel::layoutOptions()
{
    return {QStringLiteral("Stacked"), QStringLiteral("Separate lines")};
}

void ChartsScreenModel::setPeriod(int period)
{
    // Numbers out of range are ignored, which lets layoutTotal() cast the stored number to a
    // period. An unchanged period returns early, as a new layout would drop the focus.
    if (period == _period || period < oneYear || period > all)
        return;
    _period = period;
    layout();
}

void ChartsScreenModel::setStacked(bool stacked)
{
    if (stacked == _stacked)
        return;
    _stacked = stacked;
    layout();
}

void ChartsScreenModel::setPlotSize(const QSizeF& size)
{
    // Empty sizes are ignored and the last usable one is kept, because the layout and the frame
    // divide by the width.
    if (size == _plotSize || size.width() <= 0 || size.height() <= 0)
        return;
    _plotSize = size;
    // Queued instead of run at once, so that several size changes in a row cost one layout.
    scheduleLayout();
}

void ChartsScreenModel::setBarsSize(const QSizeF& size)
{
    if (size == _barsSize || size.width() <= 0 || size.height() <= 0)
        return;
    _barsSize = size;
    scheduleLayout();
}

void ChartsScreenModel::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    // Catches up on changes that arrived while the screen was inactive. Without any, the stored
    // shapes still hold and announcing the view is enough.
    if (_active && _stale)
        reload();
    else
        Q_EMIT viewChanged();
}

// An inactive screen only notes that it is out of date, which spares a computation for each change
// nobody sees.
void ChartsScreenModel::stateChanged()
{
    if (_active)
        reload();
    else
        _stale = true;
}

void ChartsScreenModel::scheduleLayout()
{
    if (_layoutPending)
        return;
    _layoutPending = true;
    // Runs when control returns to the event loop, and is discarded if this object is destroyed
    // first. If another layout() has run in the meantime, it has cleared the flag and the queued
    // call does nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (_layoutPending)
                layout();
        },
        Qt::QueuedConnection);
}

QString ChartsScreenModel::emptyMessage()
{
    return QStringLiteral("No history to chart yet — open an account and record its entries.");
}

// Runs on a worker thread, so it works from its arguments alone and must not touch the model or
// the provider. The totals and the income are both built from the finished series, which therefore
// come first.
ChartsScreenModel::Computed ChartsScreenModel::compute(const QList<Account>& accounts, const RateOnDay& rates)
{
    Computed c;
    c.series.reserve(accounts.size());
    for (const Account& a : accounts)
        c.series.append(AccountSeries::of(a, rates));
    c.totals = PortfolioTotals::of(c.series);
    c.income = IncomeByYear::of(c.series);
    return c;
}

void ChartsScreenModel::reload()
{
    _stale = false;
    // One computation at a time. Further requests set a flag, so ten changes during a run lead to
    // one more run, not ten.
    if (_running) {
        _again = true;
        return;
    }
    // Taken on the model's thread, so the worker has its own list and does not reach into the
    // provider while it changes. The old shapes stay in place until computed() replaces them.
    const QList<Account> accounts = _state ? _state->accounts() : QList<Account>();
    const RateOnDay rates = _rates ? _rates : snapshotRates();
    _running = new QFutureWatcher<Computed>(this);
    // Connected before the future is set, so that a run which finishes quickly is not missed.
    connect(_running, &QFutureWatcherBase::finished, this, &ChartsScreenModel::computed);
    _running->setFuture(QtConcurrent::run([accounts, rates] { return compute(accounts, rates); }));
    Q_EMIT viewChanged();
}

void ChartsScreenModel::computed()
{
    Computed c = _running->result();
    // Deleted later because this slot is called from the watcher's own signal. The pointer has to
    // be null before reload() below, which would otherwise take the run for unfinished and just
    // set the flag again.
    _running->deleteLater();
    _running = nullptr;
    // Something changed during the run, so its result is dropped without being shown and a new run
    // starts from the present accounts.
    if (_again) {
        _again = false;
        reload();
        return;
    }
    _series = std::move(c.series);
    _totals = std::move(c.totals);
    // Counted here from the provider, as the worker has no access to it.
    _awaiting = AccountTotals::awaitingCount(_state ? _state->openAccounts() : QList<Account>());
    _income = std::move(c.income);
    layout();
}

DateTime ChartsScreenModel::periodStart(Period period, const DateTime& now, const PortfolioTotals& totals)
{
    const QDate today = now.toLocal().date();
    // For 1 October 2025 one year starts on 1 October 2024 and the financial year on 1 July 2025.
    // The whole history starts at the first step, or now when there is none.
    switch (period) {
    case oneYear:
        return DateTime::localMidnight(today.addYears(-1));
    case financialYearToDate:
        return Account::fyStart(now.toLocal());
    case fiveYears:
        return DateTime::localMidnight(today.addYears(-5));
    case all:
        break;
    }
    return totals.steps.isEmpty() ? now : totals.steps.first().date;
}

QString ChartsScreenModel::sinceText(Period period, const DateTime& start)
{
    if (period == financialYearToDate)
        return QStringLiteral("since 1 July");
    return QStringLiteral("since ") + chart::dayText(start);
}

void ChartsScreenModel::layout()
{
    // Cleared first, so that a layout still waiting in the queue finds nothing left to do.
    _layoutPending = false;
    const qsizetype oldFocus = _focus;
    // The old index may point at another step, or past the end, once new totals are in. Listeners
    // hear of it after the view has changed, and only if there was a focus to lose.
    _focus = -1;
    layoutTotal();
    layoutIncome();
    Q_EMIT viewChanged();
    if (oldFocus != -1)
        Q_EMIT focusChanged();
}

void ChartsScreenModel::layoutTotal()
{
    _totalLines.clear();
    _accountShapes.clear();
    _valueTicks.clear();
    _timeTicks.clear();
    _legend.clear();
    _totalSummary = emptyMessage();
    // Everything is emptied before the check below, so an account list without history leaves a
    // blank chart with its message. Equal step bounds also make focusAt() and moveFocus() do
    // nothing.
    _firstStep = _endStep = 0;
    if (_totals.steps.isEmpty())
        return;

    const Period period = Period(_period);
    // An entry dated after now stretches the axis to reach it. The start is held at or before the
    // end, so the axis cannot run backwards.
    const DateTime end = std::max(now(), _totals.steps.last().date);
    const DateTime start = std::min(periodStart(period, now(), _totals), end);
    const auto& steps = _totals.steps;
    const auto byDate = [](const PortfolioTotals::Step& s, const DateTime& d) { return s.date < d; };
    // The first step on or after the start, found by binary search, which needs the steps in date
    // order. If all steps are older, it equals the end bound and there is nothing to focus.
    _firstStep = std::lower_bound(steps.cbegin(), steps.cend(), start, byDate) - steps.cbegin();
    _endStep = steps.size();

    // The open accounts, sampled once per column; the stack and the value range follow from them.
    _frame = chart::Frame{start.usecsSinceEpoch(), std::max(end.usecsSinceEpoch(), start.usecsSinceEpoch() + 1), 0, 1,
        _plotSize.width(), _plotSize.height()};
    const std::vector<qint64> at = chart::columns(_frame);
    struct Line {
        const AccountSeries* series;
        std::vector<std::optional<double>> values;
    };
    std::vector<Line> lines;
    // Both bounds begin at 0, so the zero line is part of the range whatever the values are.
    double lo = 0;
    double hi = 0;
    std::vector<double> stackTop(at.size(), 0.0);
    for (const AccountSeries& s : _series) {
        if (s.closed || s.points.isEmpty())
            continue;
        Line line{&s,
            chart::sample(
                s.points, at, [](const SeriesPoint& p) { return p.date.usecsSinceEpoch(); },
                [](const SeriesPoint& p) { return p.valueAud; })};
        for (size_t i = 0; i < at.size(); ++i) {
            if (!line.values[i])
                continue;
            // The range covers the single values as well as the running stack, so switching
            // between stacked and separate lines keeps the scale. Values of 100 and then −30 stack
            // to 100 and 70, yet the lower bound must still reach −30.
            stackTop[i] += *line.values[i];
            lo = std::min({lo, *line.values[i], stackTop[i]});
            hi = std::max({hi, *line.values[i], stackTop[i]});
        }
        lines.push_back(std::move(line));
    }
    // The total comes from the portfolio's own steps, not from adding up the columns. The values
    // are wrapped as optionals because stepLines() takes those.
    const std::vector<std::optional<double>> total = chart::sample(
        steps, at, [](const PortfolioTotals::Step& s) { return s.date.usecsSinceEpoch(); },
        [](const PortfolioTotals::Step& s) { return std::optional<double>(s.total); });
    for (const auto& v : total)
        if (v) {
            lo = std::min(lo, *v);
            hi = std::max(hi, *v);
        }
    const chart::Ticks ticks = chart::niceTicks(lo, hi, 5);
    // Sampling needed just the time axis. The value range has to be set here, before the first y
    // position is asked for.
    _frame.lo = ticks.lo;
    _frame.hi = ticks.hi;

    // One shape per account type and shade: a few shapes for any number of accounts. The stack
    // runs type by type; in every column the bands shown alternate in shade from the bottom up, so
    // that neighbours differ in lightness as well as in hue. A band changes shade where a band
    // below it begins or ends.
    std::stable_sort(lines.begin(), lines.end(),
        [](const Line& x, const Line& y) { return typeIndex(x.series->type) < typeIndex(y.series->type); });
    std::vector<double> bottom(at.size(), 0.0);
    std::vector<double> top(at.size(), 0.0);
    std::vector<int> shadeBelow(at.size(), -1); // of the topmost band shown in each column; -1: the page
    QMap<int, QVariantList> groups; // type index × 2 + shade → paths
    QMap<int, QList<int>> shadesOfType; // what the legend shows
    // Two pixels expressed as an amount: a range of 15,000 over a height of 300 gives 100.
    const double minBand = 2 * (_frame.hi - _frame.lo) / std::max(1.0, _plotSize.height()); // two pixels
    double thickest = 0; // of the band being gathered
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const int type = typeIndex(line.series->type);
        if (!_stacked) {
            // Separate lines of one type are gathered in one group and all use shade 0, as there
            // are no neighbouring bands to tell apart.
            groups[type * 2] += chart::stepLines(_frame, at, line.values);
            if (std::any_of(line.values.begin(), line.values.end(), [](const auto& v) { return v.has_value(); }))
                shadesOfType[type] = {0};
            continue;
        }
        // A gap adds nothing to the stack: the band is empty there, not drawn at zero. Accounts
        // of one type too thin to see apart share a band until it is two pixels thick.
        for (size_t i = 0; i < at.size(); ++i) {
            // The top grows with each account while the bottom stays at the last band drawn, so
            // thin accounts pile up between them. With a minimum of 100, three accounts of 40 in
            // one type reach 40, 80 and then 120, and are drawn as one band.
            top[i] += line.values[i].value_or(0.0);
            thickest = std::max(thickest, std::abs(top[i] - bottom[i]));
        }
        // The last account of a type closes the band even if it is thin, so two types do not end
        // up in one band. A band with no thickness at all is skipped.
        const bool lastOfType = li + 1 == lines.size() || typeIndex(lines[li + 1].series->type) != type;
        if (thickest == 0 || (thickest < minBand && !lastOfType))
            continue;
        // The shade of each column; where the band is empty, the one before (or after) it.
        std::vector<int> shade(at.size(), -1);
        for (size_t i = 0; i < at.size(); ++i)
            if (top[i] != bottom[i]) {
                // Directly on the page the shade is 0; otherwise it is the opposite of the topmost
                // band in that column. Columns where this band is empty keep the shade recorded
                // below them, so the next band alternates with what is really shown there.
                shade[i] = shadeBelow[i] < 0 ? 0 : 1 - shadeBelow[i];
                shadeBelow[i] = shade[i];
            }
        // Columns before the first visible one take its shade and later gaps take the one before
        // them, so gaps do not split the band: −1, −1, 1, −1, 0 becomes 1, 1, 1, 1, 0.
        int fill = *std::find_if(shade.begin(), shade.end(), [](int v) { return v >= 0; });
        for (int& v : shade)
            fill = v = v >= 0 ? v : fill;
        // One piece per run of one shade, each from the last column of the piece before it.
        for (size_t from = 0, end = 0; from + 1 < at.size(); from = end - 1) {
            // Shades 0, 0, 1, 1 give one piece over columns 0 to 1 and another over 1 to 3.
            // Sharing column 1 leaves no gap between them, and is why the shade is read at from +
            // 1: the column at from belongs to the piece before.
            end = from + 1;
            while (end < at.size() && shade[end] == shade[from + 1])
                ++end;
            const auto piece = [&](const std::vector<double>& v) {
                return std::vector<double>(v.begin() + qsizetype(from), v.begin() + qsizetype(end));
            };
            const std::vector<qint64> pieceAt(at.begin() + qsizetype(from), at.begin() + qsizetype(end));
            const int s = shade[from + 1];
            groups[type * 2 + s].append(QVariant::fromValue(chart::band(_frame, pieceAt, piece(bottom), piece(top))));
            if (!shadesOfType[type].contains(s))
                shadesOfType[type].append(s);
        }
        // The next band rests on this one. This must wait until the pieces are built, as they are
        // cut from both edges.
        bottom = top;
        thickest = 0;
    }
    // Takes the combined key apart again: 9 is type index 4 in shade 1. The value stored under
    // "color" is thus a type index, not a colour.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        _accountShapes.append(
            QVariantMap{{QStringLiteral("color"), it.key() / 2}, {QStringLiteral("shade"), it.key() % 2},
                {QStringLiteral("filled"), _stacked}, {QStringLiteral("paths"), it.value()}});
    _totalLines = chart::stepLines(_frame, at, total);
    _valueTicks
        = chart::valueTicks(_frame, ticks, [](double v) { return chart::compactMoney(QStringLiteral("A$"), v); });
    // Below 420 pixels there is room for the start and the end of the axis; wider plots get two
    // more labels between them.
    _timeTicks = chart::timeTicks(_frame, _plotSize.width() < 420 ? 2 : 4);

    // The summary: the latest total and its move over the period.
    const PortfolioTotals::Step& last = steps.last();
    // What stood just before the period began (nothing, when it began before the first entry).
    const double before = _firstStep > 0 ? steps[_firstStep - 1].total : 0.0;
    // A total of 13,200 with 12,000 before the period reads as up 1,200. Anything that rounds to
    // zero cents reads as unchanged.
    const double change = std::round((last.total - before) * 100) / 100; // a running sum's dust is no move
    const QString since = sinceText(period, start);
    _totalSummary = QStringLiteral("Total ") + aud(last.total)
        + (change > 0        ? QStringLiteral(", up ") + aud(change) + QLatin1Char(' ') + since
                : change < 0 ? QStringLiteral(", down ") + aud(-change) + QLatin1Char(' ') + since
                             : QStringLiteral(", unchanged ") + since);
    if (_awaiting > 0)
        _totalSummary += QStringLiteral(" (%1 awaiting prices/rates left out)").arg(_awaiting);

    // The legend names what is drawn, in the shades drawn: a type whose accounts have no value in
    // AUD here has none.
    for (auto it = shadesOfType.cbegin(); it != shadesOfType.cend(); ++it) {
        QList<int> shades = it.value();
        // The shades were noted in the order the bands were drawn, so shade 1 may have come first.
        std::sort(shades.begin(), shades.end());
        _legend.append(QVariantMap{{QStringLiteral("name"), label(kAllAccountTypes[size_t(it.key())])},
            {QStringLiteral("color"), it.key()}, {QStringLiteral("shades"), QVariant::fromValue(shades)}});
    }
}

void ChartsScreenModel::layoutIncome()
{
    _bars.clear();
    _barYears.clear();
    _barTicks.clear();
    if (_income.amounts.isEmpty()) {
        _incomeSummary = QStringLiteral("No interest or dividends recorded yet.");
        return;
    }
    // The years need to be in ascending order: the groups run from left to right in this order,
    // and the label thinning and the summary both take the last one as the latest.
    const QList<int> years = _income.amounts.keys();
    // Gathered over all the years, so that a type keeps the same place within each group, even in
    // years where it earned nothing.
    QList<AccountType> types;
    double hi = 0;
    double lo = 0;
    for (const auto& byType : _income.amounts)
        for (auto it = byType.cbegin(); it != byType.cend(); ++it) {
            if (!types.contains(it.key()))
                types.append(it.key());
            hi = std::max(hi, it.value());
            lo = std::min(lo, it.value());
        }
    std::sort(types.begin(), types.end());
    const chart::Ticks ticks = chart::niceTicks(lo, hi);
    // Used just for heights, so its time range is a mere 0 to 1.
    const chart::Frame frame{0, 1, ticks.lo, ticks.hi, _barsSize.width(), _barsSize.height()};
    const double group = _barsSize.width() / double(years.size());
    // The bars share 80% of a group and are 1 to 40 pixels wide. At 600 pixels with three years
    // and two types a group is 200 wide, the bars are cut from 80 to 40, and the first group's
    // bars start at 60 and 100.
    const double barWidth = std::clamp(group * 0.8 / double(types.size()), 1.0, 40.0);
    const double zero = frame.y(0);
    for (qsizetype yi = 0; yi < years.size(); ++yi) {
        const double left = group * (double(yi) + 0.5) - barWidth * double(types.size()) / 2;
        const auto& byType = _income.amounts[years[yi]];
        for (qsizetype ti = 0; ti < types.size(); ++ti) {
            // A type without income in this year leaves its place empty, so the other bars do not
            // shift.
            if (!byType.contains(types[ti]))
                continue;
            const double amount = byType.value(types[ti]);
            const double y = frame.y(amount);
            _bars.append(QVariantMap{
                {QStringLiteral("x"), left + barWidth * double(ti)},
                {QStringLiteral("y"), std::min(y, zero)},
                {QStringLiteral("w"), std::max(1.0, barWidth - 2)}, // the page shows between bars
                {QStringLiteral("h"), std::max(1.0, std::abs(zero - y))},
                {QStringLiteral("color"), typeIndex(types[ti])},
                {QStringLiteral("text"),
                    financialYearLabel(years[yi]) + QStringLiteral(" · ") + label(types[ti]) + QStringLiteral(": ")
                        + aud(amount)},
            });
        }
        _barYears.append(QVariantMap{{QStringLiteral("pos"), group * (double(yi) + 0.5)},
            {QStringLiteral("label"), financialYearLabel(years[yi])}});
    }
    _barTicks = chart::valueTicks(frame, ticks, [](double v) { return chart::compactMoney(QStringLiteral("A$"), v); });
    // Thin out the year labels so that they do not run into each other.
    const int every = std::max(1, int(std::ceil(72.0 / group)));
    QVariantList shown;
    for (qsizetype i = 0; i < _barYears.size(); ++i)
        if ((_barYears.size() - 1 - i) % every == 0)
            shown.append(_barYears[i]);
    _barYears = shown;

    // The latest years first, as a sentence.
    QStringList parts;
    const int current = financialYear(now());
    // Walks back from the latest year and stops after three. Years without any income are not in
    // the list, so the three need not follow one another.
    for (qsizetype i = years.size(); i-- > 0 && parts.size() < 3;) {
        double sum = 0;
        for (double v : _income.amounts[years[i]])
            sum += v;
        // Only the financial year that contains now() is marked as still running.
        parts.append(financialYearLabel(years[i])
            + (years[i] == current ? QStringLiteral(" to date ") : QStringLiteral(" ")) + aud(sum));
    }
    _incomeSummary = QStringLiteral("Interest and dividends: ") + parts.join(QStringLiteral(", "));
    if (_income.withoutRate > 0)
        _incomeSummary += QStringLiteral(" (%1 amounts without a rate left out)").arg(_income.withoutRate);
}

QPointF ChartsScreenModel::focusPoint() const
{
    // The origin stands for no focus, but it is also a point of the plot, so callers should not
    // tell the two apart by the coordinates.
    if (_focus < 0)
        return {};
    const auto& s = _totals.steps[_focus];
    // Uses the frame left by layoutTotal(), which puts the marker on the scale of the drawn total.
    return {_frame.x(std::max(s.date.usecsSinceEpoch(), _frame.from)), _frame.y(s.total)};
}

QString ChartsScreenModel::focusText() const
{
    if (_focus < 0)
        return {};
    // The step names its series and point by index, so the totals and the series must come from
    // the same computation; computed() replaces them together.
    const auto& step = _totals.steps[_focus];
    QString moved;
    const AccountSeries& s = _series[step.series];
    const QString& entryId = s.points[step.point].entryId;
    // The entry is looked up by id among the provider's present accounts, which may have moved on
    // since the series were computed. If the entry or the provider is gone, the text is just the
    // day and the total.
    if (_state) {
        for (const Account& a : _state->accounts()) {
            if (a.id() != s.accountId)
                continue;
            for (const AccountEvent& e : a.events())
                if (e.id() == entryId)
                    moved = s.accountName + QStringLiteral(": ")
                        + e.describe(money_format::currencySymbol(a.currency()), a.symbol());
            break;
        }
    }
    return chart::dayText(step.date) + QStringLiteral(" — Total ") + aud(step.total)
        + (moved.isEmpty() ? QString() : QStringLiteral(" — ") + moved);
}

void ChartsScreenModel::focusAt(qreal x)
{
    // No step lies in the period, so there is nothing to focus.
    if (_endStep <= _firstStep)
        return;
    const DateTime at = DateTime::fromUsecsSinceEpoch(_frame.usecsAt(x), false);
    const auto& steps = _totals.steps;
    // Finds the first step after the pointer and goes back one, to the entry whose total holds
    // there. With steps on days 1, 5 and 9, a pointer on day 7 gives day 5, and one ahead of day 1
    // gives day 1. Of several steps at one instant, the last is taken.
    const auto after = std::upper_bound(steps.cbegin() + _firstStep, steps.cbegin() + _endStep, at,
        [](const DateTime& d, const PortfolioTotals::Step& s) { return d < s.date; });
    const qsizetype index = std::max(_firstStep, qsizetype(after - steps.cbegin()) - 1);
    // Pointer moves that stay on the same step send no signal.
    if (index == _focus)
        return;
    _focus = index;
    Q_EMIT focusChanged();
}

void ChartsScreenModel::moveFocus(int delta)
{
    if (_endStep <= _firstStep)
        return;
    // Without a focus, a move back starts at the latest step and a move forward at the earliest
    // one in the period. After that the index stops at either end instead of wrapping round.
    const qsizetype next
        = _focus < 0 ? (delta < 0 ? _endStep - 1 : _firstStep) : std::clamp(_focus + delta, _firstStep, _endStep - 1);
    if (next == _focus)
        return;
    _focus = next;
    Q_EMIT focusChanged();
}

void ChartsScreenModel::clearFocus()
{
    if (_focus < 0)
        return;
    _focus = -1;
    Q_EMIT focusChanged();
}

QString ChartsScreenModel::phase() const
{
    // Uses the accounts screen's names, so both screens report a phase in the same words; without
    // a provider it is "idle".
    return _state ? AccountsScreenModel::phaseName(_state->startupPhase()) : QStringLiteral("idle");
}

QString ChartsScreenModel::helpTip() const
{
    return tip(QStringLiteral("Charts"),
        QStringLiteral("The total of your open accounts in AUD after every entry, over the\n"
                       "period you choose, and the interest, dividends and earnings of each\n"
                       "financial year (1 July – 30 June) by account type. Point at the line,\n"
                       "or focus it and use the arrow keys, to see each entry. Foreign amounts\n"
                       "use the latest exchange rates; accounts without a rate are left out."));
}

} // namespace tessary
