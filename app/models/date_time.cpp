/*
 * Turns text, Qt values and local wall-clock fields into microseconds since 1970 and back, doing
 * the calendar arithmetic itself. Parsing checks the date, counts its days with daysFromCivil and,
 * when the text names no zone, goes through localWallToUtc. Reading runs the other way through
 * fieldsOf, which date, time and writeTo share. Both directions take local offsets from
 * localOffsetAtUtc, whose per-thread tables remember earlier answers. Instants are split with
 * floorDiv, so that times before 1970 still leave remainders of zero or more.
 */
#include "app/models/date_time.h"

#include <QTimeZone>

#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tessary {
namespace {

constexpr qint64 kUsecPerSec = 1000000;
constexpr qint64 kSecsPerDay = 86400;

// Rounds towards minus infinity, where C++ division rounds towards zero. Second -1 belongs to day
// -1: -1 / 86400 is 0, the remainder is not zero and the signs differ, so q drops to -1. b must
// not be zero.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Proleptic Gregorian day numbers (days since 1970-01-01), so that writing and reading 100,000
// entries costs no calendar library calls.
qint64 daysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // (153 * month + 2) / 5 is the number of days before a month counted from March as 0. For
    // 1970-01-01 the month is 10, which gives 306.
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, always 146097 days, and 719468 is the day count from 0000-03-01 to
    // 1970-01-01. For 1970-01-01: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + qint64(doe) - 719468;
}

// The inverse of daysFromCivil, with the same March-based years and the same constants; a change
// to one needs the matching change in the other. Day 0 gives era 4, day 135080 of the era, year
// 369 of it and day 306 of that year, which is 1970-01-01.
void civilFromDays(qint64 z, int& y, int& m, int& d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365, so the last day of a leap year is not
    // counted into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 yy = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year before, so they get their calendar year back
    // here.
    y = int(yy + (m <= 2));
}

// Qt's offset for local time, which every text form here follows. Qt asks the C library anew for
// each instant and, without TZ, looks at the zone file on disk each time (microseconds a call).
int qtLocalOffset(qint64 utcSecs)
{
    return QDateTime::fromSecsSinceEpoch(utcSecs, Qt::LocalTime).offsetFromUtc();
}

std::optional<long> systemLocalOffset(qint64 utcSecs)
{
    static std::once_flag zoneRead;
    // localtime_r is not required to read the zone settings itself, so tzset has to run before the
    // first call, once for all threads.
    std::call_once(zoneRead, [] { tzset(); });
    const time_t t = time_t(utcSecs);
    struct tm fields;
    if (!localtime_r(&t, &fields))
        return std::nullopt;
    return fields.tm_gmtoff;
}

// The offset all through the UTC day `day`, when it is one: the C library gives the same at the
// starts of the day before, of this day and of the two after. Checked against Qt for every zone,
// quarter hour by quarter hour, from 1970 to 2100: wherever that holds, Qt's offset is the same
// all day (the two part ways only near transitions). Other days go to Qt by the quarter hour.
std::optional<int> wholeDayOffset(qint64 day)
{
    constexpr qint64 kCheckedFrom = 0; // 1970-01-01
    constexpr qint64 kCheckedUntil = 4102444800 / kSecsPerDay; // 2100-01-01
    if (day < kCheckedFrom || day >= kCheckedUntil)
        return std::nullopt;
    const qint64 start = day * kSecsPerDay;
    const std::optional<long> offset = systemLocalOffset(start);
    // A neighbouring day whose lookup failed compares unequal to a known offset, so it also sends
    // the day to the quarter-hour path.
    if (!offset || systemLocalOffset(start - kSecsPerDay) != offset || systemLocalOffset(start + kSecsPerDay) != offset
        || systemLocalOffset(start + 2 * kSecsPerDay) != offset)
        return std::nullopt;
    return int(*offset);
}

// Per thread: the days seen, and for the days around a transition the quarter hours seen (local
// offsets change only at transitions, which fall on quarter hours). The two keys asked last come
// first: reading a local time asks for the same one or two in a row.
int localOffsetAtUtc(qint64 utcSecs)
{
    struct Recent {
        // No day number can equal this minimum, since days are seconds divided by 86400, so an
        // unused entry never matches.
        qint64 key = std::numeric_limits<qint64>::min();
        // Empty means that the day has no single offset and must be looked up by the quarter hour.
        // That answer is remembered as well.
        std::optional<int> offset;
    };
    struct Offsets {
        std::unordered_map<qint64, std::optional<int>> days;
        std::unordered_map<qint64, int> quarters;
        Recent recentDays[2];
    };
    // Each thread has its own tables, so lookups need no lock.
    thread_local Offsets offsets;
    Recent* const recent = offsets.recentDays;
    const qint64 day = floorDiv(utcSecs, kSecsPerDay);
    if (recent[0].key != day) {
        if (recent[1].key == day) {
            std::swap(recent[0], recent[1]);
        } else {
            auto it = offsets.days.find(day);
            if (it == offsets.days.end()) {
                // Bounds the memory by starting over. The recent entries hold copies, not
                // iterators, so clearing the map does not disturb them.
                if (offsets.days.size() > 100000)
                    offsets.days.clear();
                it = offsets.days.emplace(day, wholeDayOffset(day)).first;
            }
            // The newer entry moves back before it is overwritten; the other order would leave the
            // same day in both places.
            recent[1] = recent[0];
            recent[0] = Recent{day, it->second};
        }
    }
    if (recent[0].offset)
        return *recent[0].offset;
    // The offset is asked for the start of the quarter, so the stored answer does not depend on
    // which second came first: second 1000 is in quarter 1 and asks for second 900.
    const qint64 quarter = floorDiv(utcSecs, 900);
    auto it = offsets.quarters.find(quarter);
    if (it == offsets.quarters.end()) {
        if (offsets.quarters.size() > 100000)
            offsets.quarters.clear();
        it = offsets.quarters.emplace(quarter, qtLocalOffset(quarter * 900)).first;
    }
    return it->second;
}

// The offset depends on the instant, which is what is being sought, so the wall time is first
// taken as if it were UTC and the offset refined from there. In a zone at +10:00 all year, wall
// second 36000 finds 36000 and gives instant 0. If the offset at the guess equals the one used to
// make it, the guess reads back as the same wall time.
qint64 localWallToUtc(qint64 wallSecs)
{
    const int first = localOffsetAtUtc(wallSecs - localOffsetAtUtc(wallSecs));
    const qint64 guess = wallSecs - first;
    const int second = localOffsetAtUtc(guess);
    return second == first ? guess : wallSecs - second;
}

// A reading position in text that it does not own, so the characters must outlive it.
struct Cursor {
    std::string_view s;
    size_t i = 0;

    bool atEnd() const { return i >= s.size(); }
    // The end reads as a NUL character, so take() with a separator or letter fails there without a
    // check of its own.
    char peek() const { return atEnd() ? '\0' : s[i]; }
    bool take(char c)
    {
        if (peek() == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool isDigitHere() const { return !atEnd() && s[i] >= '0' && s[i] <= '9'; }
    // Reads exactly `count` digits. On failure `out` keeps its value but the position may have
    // moved, so callers give up rather than try another form.
    bool digits(int count, int& out)
    {
        int v = 0;
        for (int k = 0; k < count; ++k) {
            if (!isDigitHere())
                return false;
            v = v * 10 + (s[i] - '0');
            ++i;
        }
        out = v;
        return true;
    }
};

bool validDate(int y, int m, int d)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it is used as an index into kDays.
    if (m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Needs v from 0 to 99 and two free bytes at p, and moves p past them. It writes no terminator.
void put2(char*& p, int v)
{
    *p++ = char('0' + v / 10);
    *p++ = char('0' + v % 10);
}

void put3(char*& p, int v)
{
    *p++ = char('0' + v / 100);
    put2(p, v % 100);
}

} // namespace

// `microsecond` is the part below the millisecond, as microsecond() returns it: 123 ms and 456
// give a fraction of 123456.
DateTime DateTime::fromLocal(QDate date, QTime time, int microsecond)
{
    const qint64 wall = daysFromCivil(date.year(), date.month(), date.day()) * kSecsPerDay + time.hour() * 3600
        + time.minute() * 60 + time.second();
    return DateTime(localWallToUtc(wall) * kUsecPerSec + qint64(time.msec()) * 1000 + microsecond, false);
}

DateTime DateTime::fromUsecsSinceEpoch(qint64 usecs, bool utc)
{
    return DateTime(usecs, utc);
}

// A value with a fixed offset or a named zone keeps its instant but is held as local time.
DateTime DateTime::fromQDateTime(const QDateTime& dt)
{
    return DateTime(dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC);
}

// The clock is read in milliseconds, so microsecond() of the result is 0.
DateTime DateTime::now()
{
    return DateTime(QDateTime::currentMSecsSinceEpoch() * 1000, false);
}

QDateTime DateTime::toQDateTime() const
{
    // Rounded down, so an instant 1 microsecond before 1970 becomes millisecond -1 and not 0,
    // which would be later than the instant.
    const qint64 ms = floorDiv(_usecs, 1000);
    return _utc ? QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
                : QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

namespace {

struct Fields {
    int year, month, day, hour, minute, second, usec;
};

// Splits an instant into calendar fields, in UTC or local time. The fraction comes off first,
// since offsets are whole seconds and leave it alone. In UTC, -1 microsecond is second -1 with
// usec 999999, which is 1969-12-31T23:59:59.999999.
Fields fieldsOf(qint64 usecs, bool utc)
{
    qint64 secs = floorDiv(usecs, kUsecPerSec);
    const int usec = int(usecs - secs * kUsecPerSec);
    if (!utc)
        secs += localOffsetAtUtc(secs);
    const qint64 days = floorDiv(secs, kSecsPerDay);
    const int inDay = int(secs - days * kSecsPerDay);
    Fields f{};
    civilFromDays(days, f.year, f.month, f.day);
    f.hour = inDay / 3600;
    f.minute = (inDay / 60) % 60;
    f.second = inDay % 60;
    f.usec = usec;
    return f;
}

} // namespace

QDate DateTime::date() const
{
    const Fields f = fieldsOf(_usecs, _utc);
    return QDate(f.year, f.month, f.day);
}

QTime DateTime::time() const
{
    const Fields f = fieldsOf(_usecs, _utc);
    return QTime(f.hour, f.minute, f.second, f.usec / 1000);
}

// Needs no offset, as zones shift by whole seconds. For -1 the floor is -1, and -1 + 1000 gives
// 999.
int DateTime::microsecond() const
{
    return int(_usecs - floorDiv(_usecs, 1000) * 1000);
}

// Writes no terminator, so callers must use the returned length. The longest form has a minus
// sign, 26 characters of date and time with microseconds, and Z, which makes 28.
int DateTime::writeTo(char* out) const
{
    const Fields f = fieldsOf(_usecs, _utc);
    char* p = out;
    int year = f.year;
    if (year < 0) {
        *p++ = '-';
        year = -year;
    }
    put2(p, (year / 100) % 100);
    put2(p, year % 100);
    *p++ = '-';
    put2(p, f.month);
    *p++ = '-';
    put2(p, f.day);
    *p++ = 'T';
    put2(p, f.hour);
    *p++ = ':';
    put2(p, f.minute);
    *p++ = ':';
    put2(p, f.second);
    *p++ = '.';
    put3(p, f.usec / 1000);
    if (f.usec % 1000 != 0)
        put3(p, f.usec % 1000);
    if (_utc)
        *p++ = 'Z';
    return int(p - out);
}

QString DateTime::toString() const
{
    char buf[32];
    const int n = writeTo(buf);
    return QString::fromLatin1(buf, n);
}

std::optional<DateTime> DateTime::parse(QStringView text)
{
    // Holds the bytes that the view points into until parsing is done.
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

std::optional<DateTime> DateTime::parse(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    Cursor c{text};
    int year = 0, month = 0, day = 0;
    if (!c.digits(4, year))
        return std::nullopt;
    // The first dash decides the form: with it the second dash is required, without it a dash
    // before the day is refused.
    const bool extended = c.take('-');
    if (!c.digits(2, month))
        return std::nullopt;
    if (extended && !c.take('-'))
        return std::nullopt;
    if (!c.digits(2, day) || !validDate(year, month, day))
        return std::nullopt;
    const qint64 days = daysFromCivil(year, month, day);
    if (c.atEnd())
        return DateTime(localWallToUtc(days * kSecsPerDay) * kUsecPerSec, false);

    if (!c.take('T') && !c.take('t') && !c.take(' '))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    qint64 fraction = 0;
    if (!c.digits(2, hour))
        return std::nullopt;
    // The time chooses its form apart from the date, so 2025-07-01T0905 is accepted too.
    const bool timeExtended = c.take(':');
    if (!c.digits(2, minute))
        return std::nullopt;
    // The basic form has no separator before the seconds, so another digit is what announces them.
    const bool hasSeconds = timeExtended ? c.take(':') : c.isDigitHere();
    if (hasSeconds) {
        if (!c.digits(2, second))
            return std::nullopt;
        if (c.take('.') || c.take(',')) {
            if (!c.isDigitHere())
                return std::nullopt;
            // Worth of the first decimal in microseconds: .5 gives 500000. After six digits the
            // scale is 0, so further digits are read but cut off, not rounded.
            qint64 scale = 100000;
            while (c.isDigitHere()) {
                fraction += scale * (c.peek() - '0');
                scale /= 10;
                ++c.i;
            }
        }
    }
    // Refuses 24:00 and a leap second written as 60.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const qint64 wall = days * kSecsPerDay + hour * 3600 + minute * 60 + second;
    if (c.atEnd())
        return DateTime(localWallToUtc(wall) * kUsecPerSec + fraction, false);

    int offsetMinutes = 0;
    if (!c.take('Z') && !c.take('z')) {
        int sign = 0;
        if (c.take('+'))
            sign = 1;
        else if (c.take('-'))
            sign = -1;
        else
            return std::nullopt;
        int oh = 0, om = 0;
        if (!c.digits(2, oh))
            return std::nullopt;
        if (c.take(':')) {
            if (!c.digits(2, om))
                return std::nullopt;
        } else if (c.isDigitHere() && !c.digits(2, om)) {
            // Minutes may follow without a colon, as in -0230, or be left out, as in +10. A single
            // digit is refused.
            return std::nullopt;
        }
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetMinutes = sign * (oh * 60 + om);
    }
    if (!c.atEnd())
        return std::nullopt;
    // The offset is how far the wall clock is ahead of UTC, so it is subtracted: 09:05:07+10:00
    // becomes 23:05:07Z of the day before.
    return DateTime((wall - qint64(offsetMinutes) * 60) * kUsecPerSec + fraction, true);
}

} // namespace tessary
