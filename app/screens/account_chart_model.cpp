/*
 * Turns one account's dated points into step lines, axis ticks and a summary sentence for a plot
 * of a given size. A new account and a new size both end in layout(), which rebuilds every shape
 * and text from the stored series, so nothing drawn is patched piece by piece. The frame that
 * layout() leaves behind is also what entryAt() uses to turn an x back into a time, so a hit
 * matches the last drawing.
 */
#include "app/screens/account_chart_model.h"

#include "app/models/money_format.h"

namespace tessary {

using money_format::formatCurrencyAmount;

AccountChartModel::AccountChartModel(QObject* parent) : QObject(parent) { }

void AccountChartModel::setAccount(const std::optional<Account>& account, const RateOnDay& rates, const DateTime& now)
{
    _series = account ? AccountSeries::of(*account, rates) : AccountSeries{};
    _now = now;
    // The shapes are rebuilt before accountChanged() goes out, so its handlers already read the
    // new account's lines and summary.
    layout();
    Q_EMIT accountChanged();
}

void AccountChartModel::setPlotSize(const QSizeF& size)
{
    // A size without area is ignored and the last usable one kept, so the frame has a width and
    // height above zero.
    if (size == _size || size.width() <= 0 || size.height() <= 0)
        return;
    _size = size;
    layout();
}

QString AccountChartModel::name() const
{
    return (holding() ? QStringLiteral("Value of ") : QStringLiteral("Balance of ")) + _series.accountName
        + QStringLiteral(" over time");
}

void AccountChartModel::layout()
{
    _valueLines.clear();
    _priceLines.clear();
    _valueTicks.clear();
    _priceTicks.clear();
    _timeTicks.clear();
    _summary.clear();
    const auto& points = _series.points;
    if (points.isEmpty()) {
        Q_EMIT changed();
        return;
    }
    const qint64 from = points.first().date.usecsSinceEpoch();
    // The right edge is the latest of now, the last point and one microsecond after the first. An
    // entry dated ahead of now stays inside the plot, and a lone entry dated now still leaves a
    // span above zero. The range 0 to 1 only stands in until the ticks are known.
    _frame = chart::Frame{from, std::max({_now.usecsSinceEpoch(), points.last().date.usecsSinceEpoch(), from + 1}), 0,
        1, _size.width(), _size.height()};
    const std::vector<qint64> at = chart::columns(_frame);
    const auto dateOf = [](const SeriesPoint& p) { return p.date.usecsSinceEpoch(); };
    const auto values = chart::sample(points, at, dateOf, [](const SeriesPoint& p) { return p.value; });
    // Starting both ends at 0 keeps zero on the axis: values from 200 to 500 ask for ticks over 0
    // to 500, and values from -300 to -100 for ticks over -300 to 0.
    double lo = 0;
    double hi = 0;
    for (const auto& v : values)
        if (v) {
            lo = std::min(lo, *v);
            hi = std::max(hi, *v);
        }
    const chart::Ticks ticks = chart::niceTicks(lo, hi, 3);
    _frame.lo = ticks.lo;
    _frame.hi = ticks.hi;
    const QString symbol = money_format::currencySymbol(_series.currency);
    const auto label = [symbol](double v) { return chart::compactMoney(symbol, v); };
    _valueLines = chart::stepLines(_frame, at, values);
    _valueTicks = chart::valueTicks(_frame, ticks, label);
    _timeTicks = chart::timeTicks(_frame, _size.width() < 420 ? 2 : 3);

    const SeriesPoint& last = points.last();
    if (holding()) {
        const auto prices = chart::sample(points, at, dateOf, [](const SeriesPoint& p) { return p.price; });
        double top = 0;
        for (const auto& p : prices)
            top = std::max(top, p.value_or(0.0));
        const chart::Ticks priceTicks = chart::niceTicks(0, top, 3);
        // Prices share the time axis and the plot size but get their own vertical range, or a
        // price of 12 would lie flat beside a value of 12,000.
        chart::Frame priceFrame = _frame;
        priceFrame.lo = priceTicks.lo;
        priceFrame.hi = priceTicks.hi;
        _priceLines = chart::stepLines(priceFrame, at, prices);
        // A price axis that ends at 5 is labelled with cents, one that ends at 50 in whole units.
        const int decimals = priceTicks.hi < 10 ? 2 : 0;
        _priceTicks = chart::valueTicks(priceFrame, priceTicks,
            [symbol, decimals](double v) { return symbol + money_format::formatFixed(v, decimals); });
    }

    // The value now and its move since the financial year began.
    const DateTime fyStart = Account::fyStart(_now.toLocal());
    // With no point before the year, the start counts as 0 and the whole value is the change.
    // Otherwise the last earlier point wins, which relies on the points running from oldest to
    // newest; if that point has no value, the change is left out of the summary.
    std::optional<double> atStart = 0.0;
    for (const SeriesPoint& p : points)
        if (p.date < fyStart)
            atStart = p.value;
    _summary = (holding() ? QStringLiteral("Value ") : QStringLiteral("Balance "));
    if (!last.value) {
        _summary += QStringLiteral("unknown: no price yet");
    } else {
        _summary += formatCurrencyAmount(_series.currency, *last.value);
        if (atStart) {
            const double change = *last.value - *atStart;
            _summary += change > 0 ? QStringLiteral(", up ") + formatCurrencyAmount(_series.currency, change)
                : change < 0       ? QStringLiteral(", down ") + formatCurrencyAmount(_series.currency, -change)
                                   : QStringLiteral(", unchanged");
            _summary += QStringLiteral(" since 1 July");
        }
    }
    if (holding() && last.price)
        _summary += QStringLiteral("; price ") + formatCurrencyAmount(_series.currency, *last.price);
    Q_EMIT changed();
}

QString AccountChartModel::entryAt(qreal x) const
{
    const auto& points = _series.points;
    if (points.isEmpty())
        return {};
    const qint64 at = _frame.usecsAt(x);
    // The strict comparison lets the earlier point win a tie: with points at 10 and 20, a time of
    // 15 gives the one at 10.
    qsizetype found = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        if (std::abs(points[i].date.usecsSinceEpoch() - at) < std::abs(points[found].date.usecsSinceEpoch() - at))
            found = i;
    return points[found].entryId;
}

} // namespace tessary
