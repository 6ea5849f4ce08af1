#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>
#include <string_view>

namespace tessary {

// An instant with microsecond precision that remembers whether it is held as local time or UTC,
// which decides its text form. Comparisons are by instant.
class DateTime {
public:
    DateTime() = default;

    static DateTime fromLocal(QDate date, QTime time = QTime(0, 0), int microsecond = 0);
    static DateTime fromUsecsSinceEpoch(qint64 usecs, bool utc);
    static DateTime fromQDateTime(const QDateTime& dt); // keeps UTC when dt is UTC, else local
    static DateTime now(); // local
    static DateTime localMidnight(QDate date) { return fromLocal(date); }

    // ISO 8601 date or date-time, extended or basic form. A zone designator or offset gives that
    // instant held in UTC; none gives local time; a date alone is local midnight.
    static std::optional<DateTime> parse(QStringView text);
    static std::optional<DateTime> parse(std::string_view utf8);

    // 2025-07-01T00:00:00.000, microseconds appended only when not zero, Z when held in UTC.
    QString toString() const;
    // The same form as ASCII into `out`, which must hold 28 bytes; returns the length written.
    int writeTo(char* out) const;

    qint64 usecsSinceEpoch() const { return _usecs; }
    bool isUtc() const { return _utc; }
    DateTime toLocal() const { return fromUsecsSinceEpoch(_usecs, false); }
    QDateTime toQDateTime() const; // millisecond precision
    // The calendar day as held: the UTC day for a UTC value, the local day otherwise.
    QDate date() const;
    QTime time() const;
    int microsecond() const;

    DateTime addSecs(qint64 seconds) const { return fromUsecsSinceEpoch(_usecs + seconds * 1000000, _utc); }

    friend bool operator==(const DateTime& a, const DateTime& b) { return a._usecs == b._usecs; }
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a._usecs <=> b._usecs; }

private:
    DateTime(qint64 usecs, bool utc) : _usecs(usecs), _utc(utc) { }
    qint64 _usecs = 0;
    bool _utc = false;
};

} // namespace tessary
