/*
 * Computes the month a date picker opens on, the years it lists and the day a change of year lands
 * on, all bounded by first() and last().
 */
#include "ui_kit/elements/date_picker_range.h"

#include <algorithm>

namespace tessary::ui {

QDate DatePickerRange::openingMonth(QDate preselected) const
{
    // An invalid date means no preselection and opens the current month; 1999-05-10 is clamped to
    // 2000-01-01 and opens January 2000.
    const QDate day = preselected.isValid() ? std::clamp(preselected, first(), last()) : now().date();
    return QDate(day.year(), day.month(), 1);
}

QVariantList DatePickerRange::years() const
{
    QVariantList years;
    for (int year = first().year(); year <= last().year(); ++year)
        years.append(year);
    return years;
}

QDate DatePickerRange::inYear(QDate day, int year) const
{
    // 29 February in a year without one becomes the 28th.
    const QDate start(year, day.month(), 1);
    return clamped(QDate(year, day.month(), std::min(day.day(), start.daysInMonth())));
}

} // namespace tessary::ui
