/*
 * Turns instants and amounts into pixel positions, polylines, polygons and axis labels for the
 * charts. A frame maps time to x and value to y; the sampling columns are chosen from it, and the
 * line and band builders work on one value per column. The value vectors must therefore be as long
 * as the column vector. Tick values are rounded first, so that a caller can set the frame's value
 * range from them before asking for y positions.
 */
#include "app/screens/chart_geometry.h"

#include "app/models/money_format.h"

#include <QLocale>
#include <QVariantMap>

#include <cmath>

namespace tessary::chart {

double Frame::x(qint64 usecs) const
{
    // An empty time range gives 0 instead of dividing by zero. Instants outside the range are not
    // clamped and land outside the plot.
    return to == from ? 0 : double(usecs - from) / double(to - from) * width;
}

double Frame::y(double value) const
{
    // Flips the axis: the lowest value sits at the full height and the highest at 0. An empty
    // value range puts everything on the bottom edge.
    return hi == lo ? height : height - (value - lo) / (hi - lo) * height;
}

qint64 Frame::usecsAt(double px) const
{
    // The inverse of x(), but clamped, so a pointer beyond either edge gives the first or last
    // instant. The width must not be zero.
    return from + qint64(std::llround(std::clamp(px / width, 0.0, 1.0) * double(to - from)));
}

std::vector<qint64> columns(const Frame& frame, double step)
{
    // At least two columns, which keeps n - 1 below from being zero. A width of 300 with a step of
    // 3 gives 101 columns, the first and last exactly on the edges.
    const int n = std::max(2, int(frame.width / step) + 1);
    std::vector<qint64> at(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        at[size_t(i)] = frame.from + qint64(double(frame.to - frame.from) * i / (n - 1));
    return at;
}

QVariantList stepLines(
    const Frame& frame, const std::vector<qint64>& at, const std::vector<std::optional<double>>& values)
{
    QVariantList lines;
    QPolygonF run;
    for (size_t i = 0; i < at.size(); ++i) {
        if (!values[i]) {
            // A run of a single point is dropped, as it makes no line.
            if (run.size() > 1)
                lines.append(QVariant::fromValue(run));
            run.clear();
            continue;
        }
        const double x = frame.x(at[i]);
        const double y = frame.y(*values[i]);
        // A change of value first runs level to the new x and then jumps. Values 5, 5, 5, 8 at x
        // 0, 3, 6, 9 give points at 0, 6 and 9 for the 5 and one at 9 for the 8.
        if (!run.isEmpty() && run.last().y() != y)
            run.append(QPointF(x, run.last().y()));
        if (!run.isEmpty() && run.last().y() == y && run.size() > 1 && run[run.size() - 2].y() == y)
            run.last().setX(x); // a flat stretch stays one segment
        else
            run.append(QPointF(x, y));
    }
    if (run.size() > 1)
        lines.append(QVariant::fromValue(run));
    return lines;
}

QPolygonF band(const Frame& frame, const std::vector<qint64>& at, const std::vector<double>& bottom,
    const std::vector<double>& top)
{
    // Straight between columns: a few pixels apart, a step and a slope look the same, and the
    // fill needs half the corners.
    QPolygonF polygon;
    polygon.reserve(qsizetype(at.size()) * 2);
    for (size_t i = 0; i < at.size(); ++i)
        polygon.append(QPointF(frame.x(at[i]), frame.y(top[i])));
    for (size_t i = at.size(); i-- > 0;)
        polygon.append(QPointF(frame.x(at[i]), frame.y(bottom[i])));
    return polygon;
}

Ticks niceTicks(double lo, double hi, int count)
{
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    // With nothing but zeros the range becomes 0 to 1, as the logarithm below needs a positive
    // step.
    if (hi - lo <= 0)
        hi = lo + 1;
    const double rough = (hi - lo) / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    // Takes the first round step that is not below the rough one. For 0 to 13,200 and a count of 5
    // the rough step is 2,640, so 1,000, 2,000 and 2,500 are too small and 5,000 is used, with
    // ticks from 0 to 15,000.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = m * magnitude;
        if (step >= rough)
            break;
    }
    Ticks t;
    t.lo = std::floor(lo / step) * step;
    t.hi = std::ceil(hi / step) * step;
    // The half step of slack keeps the top tick when repeated adding overshoots it slightly, and a
    // value that is nearly zero becomes exactly 0.
    for (double v = t.lo; v <= t.hi + step / 2; v += step)
        t.values.push_back(std::abs(v) < step / 1e6 ? 0.0 : v);
    return t;
}

QVariantList valueTicks(const Frame& frame, const Ticks& ticks, const std::function<QString(double)>& label)
{
    QVariantList out;
    for (double v : ticks.values)
        out.append(QVariantMap{{QStringLiteral("pos"), frame.y(v)}, {QStringLiteral("label"), label(v)}});
    return out;
}

QVariantList timeTicks(const Frame& frame, int count)
{
    QVariantList out;
    const bool longRange = frame.to - frame.from > qint64(2) * 366 * 86400 * 1000000;
    for (int i = 0; i < count; ++i) {
        // The first and last ticks fall on the edges; a count of 1 gives just the start, without a
        // division by zero.
        const qint64 at = frame.from + qint64(double(frame.to - frame.from) * i / std::max(1, count - 1));
        const QDate day = DateTime::fromUsecsSinceEpoch(at, false).date();
        const QString text = QLocale(QLocale::English)
                                 .toString(day, longRange ? QStringLiteral("MMM yyyy") : QStringLiteral("d MMM yyyy"));
        out.append(QVariantMap{{QStringLiteral("pos"), frame.x(at)}, {QStringLiteral("label"), text}});
    }
    return out;
}

QString compactMoney(const QString& prefix, double amount)
{
    const QString sign = amount < 0 ? QStringLiteral("−") : QString();
    const double a = std::abs(amount);
    // One decimal, dropped when it is zero: 1,500 becomes "1.5k" and 250,000 becomes "250k".
    const auto trimmed = [](double v) {
        QString s = money_format::formatFixed(v, 1);
        return s.endsWith(QLatin1String(".0")) ? s.chopped(2) : s;
    };
    if (a >= 1e6)
        return sign + prefix + trimmed(a / 1e6) + QLatin1Char('M');
    if (a >= 1e3)
        return sign + prefix + trimmed(a / 1e3) + QLatin1Char('k');
    return sign + prefix + trimmed(a);
}

QString dayText(const DateTime& instant)
{
    return QLocale(QLocale::English).toString(instant.toLocal().date(), QStringLiteral("d MMM yyyy"));
}

} // namespace tessary::chart
