#pragma once

#include <algorithm>

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// The days the date picker offers: 1 January 2000 up to a year (365 days of seconds) from now.
// Days come in as QDate so that the grid's UTC-midnight dates keep their calendar day.
class DatePickerRange : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate first READ first CONSTANT)
    Q_PROPERTY(QDate last READ last NOTIFY nowChanged)

public:
    static constexpr qint64 aheadSeconds = 31536000;

    using QObject::QObject;

    static QDate first() { return QDate(2000, 1, 1); }
    QDate last() const { return now().addSecs(aheadSeconds).date(); }

    Q_INVOKABLE bool selectable(QDate day) const { return day.isValid() && day >= first() && day <= last(); }
    // The local midnight of the picked day.
    Q_INVOKABLE QDateTime localMidnight(QDate day) const { return QDateTime(day, QTime(0, 0)); }
    // The month the picker opens on: the preselected day's, kept inside the range.
    Q_INVOKABLE QDate openingMonth(QDate preselected) const;
    // Whether the months next to `month` (1–12) of `year` hold choosable days.
    Q_INVOKABLE bool hasMonthBefore(int year, int month) const { return QDate(year, month, 1) > first(); }
    Q_INVOKABLE bool hasMonthAfter(int year, int month) const { return QDate(year, month, 1).addMonths(1) <= last(); }
    // The day kept inside the range.
    Q_INVOKABLE QDate clamped(QDate day) const { return std::clamp(day, first(), last()); }
    // Keyboard moves from `day`: by days (arrows) or months (page keys), stopping at the range's ends.
    Q_INVOKABLE QDate movedDays(QDate day, int days) const { return clamped(day.addDays(days)); }
    Q_INVOKABLE QDate movedMonths(QDate day, int months) const { return clamped(day.addMonths(months)); }
    // The years the year selector offers, oldest first.
    Q_INVOKABLE QVariantList years() const;
    // The day shown when a year is chosen: the same day and month, kept inside the range.
    Q_INVOKABLE QDate inYear(QDate day, int year) const;

    // Tests fix the moment; otherwise the current one.
    void setNow(const QDateTime& now)
    {
        _now = now;
        Q_EMIT nowChanged();
    }

Q_SIGNALS:
    void nowChanged();

private:
    QDateTime now() const { return _now.isValid() ? _now : QDateTime::currentDateTime(); }
    QDateTime _now;
};

} // namespace tessary::ui
