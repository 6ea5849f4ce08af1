/*
 * Turns account histories into points and sums them up in AUD. AccountSeries::of replays one
 * account and converts each point at its day's rate. PortfolioTotals::of merges the points of many
 * series by time into a running total, which totalAt searches, while IncomeByYear::of groups what
 * the points earned by financial year. Both work from finished series and handle a missing AUD
 * figure in their own way.
 */
#include "app/models/account_series.h"

#include <algorithm>

namespace tessary {
namespace {

// The local calendar day of instants that mostly fall on the same day as the one before:
// converting to local time is the costly part, so the last day's bounds are kept.
class LocalDays {
public:
    QDate of(const DateTime& instant)
    {
        const qint64 t = instant.usecsSinceEpoch();
        // The bounds are half-open, so an instant exactly at the next midnight belongs to the next
        // day. The invalid day at the start forces the first conversion.
        if (!_day.isValid() || t < _start || t >= _end) {
            _day = instant.toLocal().date();
            _start = DateTime::localMidnight(_day).usecsSinceEpoch();
            // The end is the next day's own midnight, not 24 hours on, because a day with a clock
            // change is shorter or longer.
            _end = DateTime::localMidnight(_day.addDays(1)).usecsSinceEpoch();
        }
        return _day;
    }

private:
    QDate _day;
    qint64 _start = 0;
    qint64 _end = 0;
};

int financialYearOf(QDate d)
{
    return d.month() >= 7 ? d.year() + 1 : d.year();
}

// Other kinds, such as deposit, contribution and fee, leave a point's earned figure at zero.
bool earns(AccountEventType kind)
{
    return kind == AccountEventType::interest || kind == AccountEventType::dividend
        || kind == AccountEventType::earnings;
}

} // namespace

AccountSeries AccountSeries::of(const Account& account, const RateOnDay& rates)
{
    AccountSeries s{account.id(), account.name(), account.type(), account.currency(), account.isClosed(), {}};
    s.points.reserve(account.events().size());
    const bool holding = account.type() == AccountType::shares;
    const bool aud = account.currency() == QLatin1String("AUD");
    // Entries of one day share its rate: look it up once per day, not once per entry.
    LocalDays days;
    // Starts invalid, so it differs from the first real day and triggers the first lookup.
    QDate rateDay;
    std::optional<double> rate = aud ? std::optional<double>(1.0) : std::nullopt;

    account.replay([&](const AccountEvent& e, const Account& after) {
        SeriesPoint p;
        p.date = e.date();
        p.entryId = e.id();
        p.kind = e.type();
        p.units = after.currentBalance();
        if (holding) {
            // The replayed price wins; the manual price only fills in while the replay has none.
            p.price = after.currentPrice() ? after.currentPrice() : account.manualPrice();
            if (p.price)
                p.value = p.units * *p.price;
            else if (p.units == 0)
                p.value = 0.0; // an empty holding needs no price
        } else {
            p.value = p.units;
        }
        if (earns(e.type()))
            p.earned = e.amount().value_or(0) + e.bonus().value_or(0);
        if (!aud) {
            const QDate day = days.of(e.date());
            // A day without a rate is remembered too, so it is not asked for again by the next
            // entry of that day.
            if (day != rateDay) {
                rateDay = day;
                rate = rates ? rates(account.currency(), day) : std::nullopt;
            }
        }
        // The rate is foreign units per AUD, hence the division: 210 at 0.8 gives 262.5. A zero
        // rate counts as missing.
        if (rate && *rate != 0) {
            if (p.value)
                p.valueAud = *p.value / *rate;
            p.earnedAud = p.earned / *rate;
        }
        s.points.append(std::move(p));
    });
    return s;
}

int financialYear(const DateTime& instant)
{
    return financialYearOf(instant.toLocal().date());
}

QString financialYearLabel(int year)
{
    return QStringLiteral("FY%1–%2").arg(year - 1).arg(year % 100, 2, 10, QLatin1Char('0'));
}

PortfolioTotals PortfolioTotals::of(const QList<AccountSeries>& series)
{
    // Only times and indices are sorted; the indices then go into the steps.
    struct Key {
        qint64 usecs;
        int series;
        int point;
    };
    std::vector<Key> all;
    for (qsizetype si = 0; si < series.size(); ++si) {
        // Skipped series still use up their index, so a step's index fits the caller's list.
        if (series[si].closed)
            continue;
        const auto& points = series[si].points;
        for (qsizetype pi = 0; pi < points.size(); ++pi)
            all.push_back({points[pi].date.usecsSinceEpoch(), int(si), int(pi)});
    }
    // By instant; on one instant the accounts keep their list order and each its replay order.
    std::stable_sort(all.begin(), all.end(), [](const Key& x, const Key& y) { return x.usecs < y.usecs; });

    PortfolioTotals t;
    t.steps.reserve(qsizetype(all.size()));
    std::vector<std::optional<double>> current(size_t(series.size()));
    double total = 0;
    for (const Key& k : all) {
        const SeriesPoint& p = series[k.series].points[k.point];
        std::optional<double>& was = current[size_t(k.series)];
        // The account's last contribution is swapped for the new one: going from 1000 to 1500
        // takes off 1000 and adds 1500. Without an AUD value the account drops out of the total
        // until a later point has one, but the step is still recorded.
        if (was)
            total -= *was;
        was = p.valueAud;
        if (p.valueAud)
            total += *p.valueAud;
        t.steps.append({p.date, k.series, k.point, total});
    }
    return t;
}

std::optional<double> PortfolioTotals::totalAt(const DateTime& instant) const
{
    // Finds the first step after the instant, so the one before it is the last of any that share
    // the instant. This needs the steps in time order, as `of` leaves them.
    const auto after = std::upper_bound(
        steps.cbegin(), steps.cend(), instant, [](const DateTime& at, const Step& s) { return at < s.date; });
    if (after == steps.cbegin())
        return std::nullopt;
    return std::prev(after)->total;
}

IncomeByYear IncomeByYear::of(const QList<AccountSeries>& series)
{
    IncomeByYear income;
    LocalDays days;
    for (const AccountSeries& s : series) {
        for (const SeriesPoint& p : s.points) {
            // Tested before the rate, so a deposit on a day without one is not counted as income
            // lacking a rate.
            if (p.earned == 0)
                continue;
            if (!p.earnedAud) {
                ++income.withoutRate;
                continue;
            }
            // Closed accounts count here, unlike in the totals.
            income.amounts[financialYearOf(days.of(p.date))][s.type] += *p.earnedAud;
        }
    }
    return income;
}

} // namespace tessary
