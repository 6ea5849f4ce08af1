#pragma once

#include "app/models/account.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

// Units of `currency` per one AUD on `day`, absent when none is known. AUD itself never asks.
using RateOnDay = std::function<std::optional<double>(const QString& currency, QDate day)>;

// One step of an account's history: the figures right after one entry.
struct SeriesPoint {
    DateTime date;
    QString entryId;
    AccountEventType kind = AccountEventType::created;
    // The balance, or for a holding units × price; absent for a holding with units and no price yet.
    std::optional<double> value;
    double units = 0; // the balance figure as replayed (units for a holding)
    std::optional<double> price; // holdings only
    // What the entry earned (interest, dividends, earnings, with any bonus), in the account's currency.
    double earned = 0;
    std::optional<double> valueAud; // absent when the value or the rate of that day is missing
    std::optional<double> earnedAud; // absent when the rate of that day is missing
};

// The points of one account, from a single replay of its history in replay order.
struct AccountSeries {
    QString accountId;
    QString accountName;
    AccountType type = AccountType::other;
    QString currency;
    bool closed = false;
    QList<SeriesPoint> points;

    // Without `rates` only AUD accounts get AUD values.
    static AccountSeries of(const Account& account, const RateOnDay& rates);
};

// The financial year an instant falls in, by its local calendar day: 1 July 2024 – 30 June 2025 is 2025.
int financialYear(const DateTime& instant);
QString financialYearLabel(int year); // "FY2024–25"

// The open accounts' total in AUD after every entry, and each account's own line on the same steps.
struct PortfolioTotals {
    struct Step {
        DateTime date;
        int series = 0; // the point that moved the total: its index in the list given to `of`
        int point = 0; // and in that series' points
        double total = 0; // of the accounts that have an AUD value at this step
    };
    QList<Step> steps;

    static PortfolioTotals of(const QList<AccountSeries>& series);
    // The total last known at or before `instant`; absent before the first step.
    std::optional<double> totalAt(const DateTime& instant) const;
};

// Interest, dividends and earnings per financial year and account type, in AUD at the rate of
// each entry's day; amounts with no rate are counted apart, not as zero.
struct IncomeByYear {
    QMap<int, QMap<AccountType, double>> amounts; // year → type → AUD
    int withoutRate = 0;

    static IncomeByYear of(const QList<AccountSeries>& series);
};

} // namespace tessary
