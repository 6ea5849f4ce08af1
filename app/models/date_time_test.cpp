/*
 * Checks the text form of DateTime, the rejection of malformed text and the agreement of local
 * times with Qt. The expected values hold in the zone of the process, so the tests set no zone;
 * only the transitions of that zone are exercised.
 */
#include "app/models/date_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tessary;

// Each text is parsed, written and parsed again. The cases cover a missing time, missing seconds,
// a seventh decimal that is cut off, offsets that move the day, and the basic form.
TEST(DateTimeForm, WritesMillisecondsAndMicrosecondsOnlyWhenNotZero)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"2025-07-01T00:00:00.000", "2025-07-01T00:00:00.000"},
        {"2025-07-01", "2025-07-01T00:00:00.000"},
        {"2025-07-01T09:05", "2025-07-01T09:05:00.000"},
        {"2025-07-01T09:05:07.5", "2025-07-01T09:05:07.500"},
        {"2025-07-01T09:05:07.000001", "2025-07-01T09:05:07.000001"},
        {"2025-07-01T09:05:07.123456", "2025-07-01T09:05:07.123456"},
        {"2025-07-01T09:05:07.1234567", "2025-07-01T09:05:07.123456"},
        {"2025-07-01T09:05:07Z", "2025-07-01T09:05:07.000Z"},
        {"2025-07-01T09:05:07+10:00", "2025-06-30T23:05:07.000Z"},
        {"2025-07-01T09:05:07-0230", "2025-07-01T11:35:07.000Z"},
        {"20250701T090507", "2025-07-01T09:05:07.000"},
        {"2024-02-29 12:00:00", "2024-02-29T12:00:00.000"},
    };
    for (const Case& c : cases) {
        const auto parsed = DateTime::parse(QString::fromLatin1(c.in));
        ASSERT_TRUE(parsed) << c.in;
        EXPECT_EQ(parsed->toString(), QLatin1String(c.out)) << c.in;
        // Equality compares instants only. Whether the value is UTC is checked by the Z in the
        // expected text above.
        EXPECT_EQ(DateTime::parse(parsed->toString()), parsed) << c.in;
    }
}

TEST(DateTimeForm, RejectsWhatIsNotADate)
{
    // Some of these have the right shape and fail on range: 2025 is no leap year, and hour 24 is
    // refused. Others stop too early, such as a sign without offset digits or a point without
    // decimals.
    for (const char* bad : {"", "yesterday", "2025-13-01", "2025-02-29", "2025-07-01T24:00", "2025-07-01T10:00+",
             "2025-07-01X", "2025/07/01", "2025-07-01T10:00:00.", "2025-7-1"})
        EXPECT_FALSE(DateTime::parse(QString::fromLatin1(bad))) << bad;
}

TEST(DateTimeForm, LocalTimesAreTheLocalWallClock)
{
    // A local date-time names the wall clock of the process's zone, whatever zone that is.
    const auto parsed = DateTime::parse(QStringLiteral("2025-01-15T08:30:00.000"));
    ASSERT_TRUE(parsed);
    const QDateTime expected(QDate(2025, 1, 15), QTime(8, 30), Qt::LocalTime);
    // QDateTime counts milliseconds, hence the factor of 1000.
    EXPECT_EQ(parsed->usecsSinceEpoch(), expected.toMSecsSinceEpoch() * 1000);
    EXPECT_FALSE(parsed->isUtc());
    EXPECT_EQ(parsed->date(), QDate(2025, 1, 15));
    EXPECT_EQ(DateTime::fromLocal(QDate(2025, 1, 15), QTime(8, 30)), *parsed);
    // A UTC value keeps its UTC day as its calendar day.
    const auto utc = DateTime::parse(QStringLiteral("2025-01-15T23:30:00Z"));
    EXPECT_EQ(utc->date(), QDate(2025, 1, 15));
}

// Local times are written with Qt's offsets, also where they are looked up the quick way: every
// few hours over decades, across each transition of the zone under test.
TEST(DateTimeForm, LocalTimesFollowQtsOffsets)
{
    // Starting before 1970 covers negative instants and the days that wholeDayOffset leaves to the
    // quarter-hour lookup.
    const qint64 from = QDateTime(QDate(1965, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2045, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    int differ = 0;
    // The step of 15187 seconds is no multiple of a quarter hour or a day, so the samples drift
    // through the times of day.
    for (qint64 t = from; t < to; t += 4 * 3600 + 13 * 60 + 7) {
        const QString ours = DateTime::fromUsecsSinceEpoch(t * 1000000, false).toString();
        const QString qts
            = QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        // Counts every difference but prints only the first three, so a wrong offset does not
        // flood the log.
        if (ours != qts && ++differ <= 3)
            ADD_FAILURE() << t << ": " << ours.toStdString() << " vs " << qts.toStdString();
    }
    EXPECT_EQ(differ, 0);
}
