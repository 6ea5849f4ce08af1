#include "ui_kit/elements/date_picker_range.h"

#include <algorithm>

namespace tessary::ui {

QDate DatePickerRange::openingMonth(QDate preselected) const
{
    const QDate day = preselected.isValid() ? std::clamp(preselected, first(), last()) : now().date();
    return QDate(day.year(), day.month(), 1);
}

} // namespace tessary::ui
