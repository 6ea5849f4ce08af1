#include "app/models/date_time.h"

#include <QTimeZone>

namespace tessary {
namespace {

constexpr qint64 kUsecPerMsec = 1000;

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// A small cursor over the text; every reader answers false when the expected form is not there.
struct Cursor {
    QStringView s;
    qsizetype i = 0;

    bool atEnd() const { return i >= s.size(); }
    QChar peek() const { return atEnd() ? QChar() : s[i]; }
    bool take(QChar c)
    {
        if (peek() == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool digits(int count, int& out)
    {
        int v = 0;
        for (int k = 0; k < count; ++k) {
            if (atEnd() || !s[i].isDigit() || s[i].unicode() > '9')
                return false;
            v = v * 10 + (s[i].unicode() - '0');
            ++i;
        }
        out = v;
        return true;
    }
    bool isDigitHere() const { return !atEnd() && s[i].unicode() >= '0' && s[i].unicode() <= '9'; }
};

} // namespace

DateTime DateTime::fromLocal(QDate date, QTime time, int microsecond)
{
    const QDateTime local(date, QTime(time.hour(), time.minute(), time.second(), 0), Qt::LocalTime);
    const qint64 secs = local.toSecsSinceEpoch();
    return DateTime(secs * 1000000 + qint64(time.msec()) * kUsecPerMsec + microsecond, false);
}

DateTime DateTime::fromUsecsSinceEpoch(qint64 usecs, bool utc)
{
    return DateTime(usecs, utc);
}

DateTime DateTime::fromQDateTime(const QDateTime& dt)
{
    return DateTime(dt.toMSecsSinceEpoch() * kUsecPerMsec, dt.timeSpec() == Qt::UTC);
}

DateTime DateTime::now()
{
    return DateTime(QDateTime::currentMSecsSinceEpoch() * kUsecPerMsec, false);
}

QDateTime DateTime::toQDateTime() const
{
    const qint64 ms = floorDiv(m_usecs, kUsecPerMsec);
    return m_utc ? QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
                 : QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QDate DateTime::date() const
{
    return toQDateTime().date();
}

QTime DateTime::time() const
{
    return toQDateTime().time();
}

int DateTime::microsecond() const
{
    return int(m_usecs - floorDiv(m_usecs, kUsecPerMsec) * kUsecPerMsec);
}

QString DateTime::toString() const
{
    const QDateTime dt = toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                      .arg(d.year(), 4, 10, QLatin1Char('0'))
                      .arg(d.month(), 2, 10, QLatin1Char('0'))
                      .arg(d.day(), 2, 10, QLatin1Char('0'))
                      .arg(t.hour(), 2, 10, QLatin1Char('0'))
                      .arg(t.minute(), 2, 10, QLatin1Char('0'))
                      .arg(t.second(), 2, 10, QLatin1Char('0'))
                      .arg(t.msec(), 3, 10, QLatin1Char('0'));
    if (const int us = microsecond(); us != 0)
        out += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
    if (m_utc)
        out += QLatin1Char('Z');
    return out;
}

std::optional<DateTime> DateTime::parse(QStringView text)
{
    Cursor c{text.trimmed()};
    int year = 0, month = 0, day = 0;
    if (!c.digits(4, year))
        return std::nullopt;
    const bool extended = c.take(QLatin1Char('-'));
    if (!c.digits(2, month))
        return std::nullopt;
    if (extended && !c.take(QLatin1Char('-')))
        return std::nullopt;
    if (!c.digits(2, day))
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (c.atEnd())
        return fromLocal(date);

    if (!c.take(QLatin1Char('T')) && !c.take(QLatin1Char('t')) && !c.take(QLatin1Char(' ')))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    qint64 fractionUs = 0;
    if (!c.digits(2, hour))
        return std::nullopt;
    const bool timeExtended = c.take(QLatin1Char(':'));
    if (!c.digits(2, minute))
        return std::nullopt;
    const bool hasSeconds = timeExtended ? c.take(QLatin1Char(':')) : c.isDigitHere();
    if (hasSeconds) {
        if (!c.digits(2, second))
            return std::nullopt;
        if (c.take(QLatin1Char('.')) || c.take(QLatin1Char(','))) {
            if (!c.isDigitHere())
                return std::nullopt;
            qint64 scale = 100000;
            while (c.isDigitHere()) {
                fractionUs += scale * (c.peek().unicode() - '0');
                scale /= 10;
                ++c.i;
            }
        }
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    const QTime time(hour, minute, second);
    if (c.atEnd()) {
        DateTime local = fromLocal(date, time);
        local.m_usecs += fractionUs;
        return local;
    }

    int offsetMinutes = 0;
    if (c.take(QLatin1Char('Z')) || c.take(QLatin1Char('z'))) {
        offsetMinutes = 0;
    } else {
        int sign = 0;
        if (c.take(QLatin1Char('+')))
            sign = 1;
        else if (c.take(QLatin1Char('-')))
            sign = -1;
        else
            return std::nullopt;
        int oh = 0, om = 0;
        if (!c.digits(2, oh))
            return std::nullopt;
        if (c.take(QLatin1Char(':'))) {
            if (!c.digits(2, om))
                return std::nullopt;
        } else if (c.isDigitHere() && !c.digits(2, om)) {
            return std::nullopt;
        }
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = sign * (oh * 60 + om);
    }
    if (!c.atEnd())
        return std::nullopt;
    const qint64 utcSecs = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch() - qint64(offsetMinutes) * 60;
    return DateTime(utcSecs * 1000000 + fractionUs, true);
}

} // namespace tessary
