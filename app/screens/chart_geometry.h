#pragma once

#include "app/models/date_time.h"

#include <QList>
#include <QPolygonF>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace tessary::chart {

// Instants across the plot's width, values up its height (0 at the top, as Qt Quick draws).
struct Frame {
    qint64 from = 0; // microseconds since the epoch
    qint64 to = 1;
    double lo = 0;
    double hi = 1;
    double width = 1;
    double height = 1;

    double x(qint64 usecs) const;
    double y(double value) const;
    qint64 usecsAt(double x) const;
};

// The instants of the sampling columns: one every `step` pixels across the frame.
std::vector<qint64> columns(const Frame& frame, double step = 3);

// A step function known at some instants: the last value at or before each column; absent before
// the first and wherever the last value there was absent.
template <class Points, class DateOf, class ValueOf>
std::vector<std::optional<double>> sample(
    const Points& points, const std::vector<qint64>& at, DateOf dateOf, ValueOf valueOf)
{
    std::vector<std::optional<double>> out(at.size());
    qsizetype next = 0;
    std::optional<double> current;
    for (size_t i = 0; i < at.size(); ++i) {
        while (next < qsizetype(points.size()) && dateOf(points[next]) <= at[i])
            current = valueOf(points[next++]);
        out[i] = current;
    }
    return out;
}

// A step line through sampled values, broken where a value is absent: one polyline per run.
QVariantList stepLines(
    const Frame& frame, const std::vector<qint64>& at, const std::vector<std::optional<double>>& values);
// A band between two sampled edges, as one closed polygon (top forwards, bottom backwards).
QPolygonF band(const Frame& frame, const std::vector<qint64>& at, const std::vector<double>& bottom,
    const std::vector<double>& top);

// A rounded upper bound and its even ticks from 0 (or a rounded lower bound below 0).
struct Ticks {
    double lo = 0;
    double hi = 1;
    std::vector<double> values;
};
Ticks niceTicks(double lo, double hi, int count = 4);
// [{pos, label}] for the value axis and the time axis.
QVariantList valueTicks(const Frame& frame, const Ticks& ticks, const std::function<QString(double)>& label);
QVariantList timeTicks(const Frame& frame, int count);

// "A$1.5M", "A$250k", "A$900": the short form of an axis label.
QString compactMoney(const QString& prefix, double amount);
QString dayText(const DateTime& instant); // "1 Jul 2025", by the local day

} // namespace tessary::chart
