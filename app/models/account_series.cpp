#include "app/models/account_series.h"

#include <QHash>

#include <algorithm>

namespace tessary {
namespace {

bool earns(AccountEventType kind)
{
    return kind == AccountEventType::interest || kind == AccountEventType::dividend ||
           kind == AccountEventType::earnings;
}

} // namespace

AccountSeries AccountSeries::of(const Account& account, const RateOnDay& rates)
{
    AccountSeries s{account.id(), account.name(), account.type(), account.currency(), account.isClosed(), {}};
    s.points.reserve(account.events().size());
    const bool holding = account.type() == AccountType::shares;
    const bool aud = account.currency() == QLatin1String("AUD");
    // Entries of one day share its rate: look it up once per day, not once per entry.
    QDate rateDay;
    std::optional<double> rate = aud ? std::optional<double>(1.0) : std::nullopt;

    account.replay([&](const AccountEvent& e, const Account& after) {
        SeriesPoint p;
        p.date = e.date();
        p.entryId = e.id();
        p.kind = e.type();
        p.units = after.currentBalance();
        if (holding) {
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
            const QDate day = e.date().toLocal().date();
            if (day != rateDay) {
                rateDay = day;
                rate = rates ? rates(account.currency(), day) : std::nullopt;
            }
        }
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
    const QDate d = instant.toLocal().date();
    return d.month() >= 7 ? d.year() + 1 : d.year();
}

QString financialYearLabel(int year)
{
    return QStringLiteral("FY%1–%2").arg(year - 1).arg(year % 100, 2, 10, QLatin1Char('0'));
}

PortfolioTotals PortfolioTotals::of(const QList<AccountSeries>& series)
{
    struct Cursor {
        const AccountSeries* series;
        const SeriesPoint* point;
    };
    std::vector<Cursor> all;
    for (const AccountSeries& s : series) {
        if (s.closed)
            continue;
        for (const SeriesPoint& p : s.points)
            all.push_back({&s, &p});
    }
    // By instant; on one instant the accounts keep their list order and each its replay order.
    std::stable_sort(all.begin(), all.end(), [](const Cursor& x, const Cursor& y) { return x.point->date < y.point->date; });

    PortfolioTotals t;
    t.steps.reserve(qsizetype(all.size()));
    QHash<const AccountSeries*, std::optional<double>> current;
    double total = 0;
    int awaiting = 0;
    for (const Cursor& c : all) {
        const auto found = current.find(c.series);
        if (found == current.end()) {
            current.insert(c.series, c.point->valueAud);
        } else {
            if (*found)
                total -= **found;
            else
                --awaiting;
            *found = c.point->valueAud;
        }
        if (c.point->valueAud)
            total += *c.point->valueAud;
        else
            ++awaiting;
        t.steps.append({c.point->date, c.series->accountId, c.point->entryId, c.point->kind, total, awaiting});
    }
    return t;
}

std::optional<double> PortfolioTotals::totalAt(const DateTime& instant) const
{
    const auto after = std::upper_bound(steps.cbegin(), steps.cend(), instant,
                                        [](const DateTime& at, const Step& s) { return at < s.date; });
    if (after == steps.cbegin())
        return std::nullopt;
    return std::prev(after)->total;
}

IncomeByYear IncomeByYear::of(const QList<AccountSeries>& series)
{
    IncomeByYear income;
    for (const AccountSeries& s : series) {
        for (const SeriesPoint& p : s.points) {
            if (p.earned == 0)
                continue;
            if (!p.earnedAud) {
                ++income.withoutRate;
                continue;
            }
            income.amounts[financialYear(p.date)][s.type] += *p.earnedAud;
        }
    }
    return income;
}

} // namespace tessary
