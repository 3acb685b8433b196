/*
 * Checks the path from local calendar fields to seconds since 1970 UTC and back, and the
 * arithmetic on those seconds. Fields that cannot form a time raise CAtlException in the
 * constructor, while a stored count that cannot be broken down gives null or -1 from the getters.
 * Two tests change shared settings, the time zone and the current time, which have to be back to
 * normal before other tests run.
 */
#include "afx/Time.h"

#include "support/TimeZone.h"

#include <gtest/gtest.h>

// The tests run with TZ=JST-9: Japan, no daylight saving.

TEST(TimeTest, BuildsLocalTimeFromFields)
{
    EXPECT_EQ(CTime(2009, 4, 5, 21, 0, 0).GetTime(), 1238932800); // 12:00 UTC
    // Day 31 of April rolls into May.
    EXPECT_EQ(CTime(2024, 4, 31, 12, 0, 0).GetTime(), 1714532400);
    EXPECT_EQ(CTime(2024, 4, 31, 12, 0, 0), CTime(2024, 5, 1, 12, 0, 0));
}

TEST(TimeTest, RefusesImpossibleFields)
{
    // The day is checked against 1 to 31 whatever the month: 32 is refused here, while 31 April is
    // accepted and rolls over.
    struct Case
    {
        int y, mo, d, h, mi, s;
        HRESULT want;
    } cases[] = {
        {1899, 12, 31, 23, 59, 59, E_FAIL},
        {2024, 0, 1, 0, 0, 0, E_FAIL},
        {2024, 13, 1, 0, 0, 0, E_FAIL},
        {2024, 1, 0, 0, 0, 0, E_FAIL},
        {2024, 1, 32, 0, 0, 0, E_FAIL},
        {2024, 1, 1, 24, 0, 0, E_FAIL},
        {2024, 1, 1, -1, 0, 0, E_FAIL},
        {2024, 1, 1, 0, 60, 0, E_FAIL},
        {2024, 1, 1, 0, 0, 60, E_FAIL},
        {2024, 1, 1, 0, -1, 0, E_FAIL},
        // Valid fields that the calendar conversion refuses: before 1970 UTC
        // (midnight of 1 January 1970 in Japan is still 1969 in UTC) and past
        // the year 3000.
        {1969, 12, 31, 0, 0, 0, E_INVALIDARG},
        {1970, 1, 1, 0, 0, 0, E_INVALIDARG},
        {1900, 1, 1, 0, 0, 0, E_INVALIDARG},
        {3001, 1, 1, 9, 0, 0, E_INVALIDARG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s);
        try
        {
            CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
            // Reached only when the constructor did not throw; without this line such a case would
            // pass unnoticed.
            ADD_FAILURE() << "built " << t.GetTime();
        }
        catch (const CAtlException& e)
        {
            EXPECT_EQ(static_cast<HRESULT>(e), c.want);
        }
    }
    EXPECT_NO_THROW(CTime(1970, 1, 1, 9, 0, 0)); // the first second of the epoch
}

TEST(TimeTest, BreaksDownIntoLocalFields)
{
    const CTime t(2011, 9, 2, 10, 0, 30);
    EXPECT_EQ(t.GetYear(), 2011);
    EXPECT_EQ(t.GetMonth(), 9);
    EXPECT_EQ(t.GetDay(), 2);
    EXPECT_EQ(t.GetHour(), 10);
    EXPECT_EQ(t.GetMinute(), 0);
    EXPECT_EQ(t.GetSecond(), 30);
    // Days count from 1 for Sunday, one more than tm_wday, which is 5 on a Friday.
    EXPECT_EQ(t.GetDayOfWeek(), 6); // Friday

    struct tm fields = {};
    EXPECT_EQ(CTime(0).GetLocalTm(&fields), &fields);
    EXPECT_EQ(fields.tm_hour, 9);
}

TEST(TimeTest, ReportsATimeItCannotBreakDown)
{
    struct tm fields = {};
    // Construction accepts any count here; the failure shows only when the time is broken down
    // into fields.
    const CTime negative(-1);
    EXPECT_EQ(negative.GetLocalTm(&fields), nullptr);
    EXPECT_EQ(negative.GetYear(), -1);
    EXPECT_EQ(negative.GetDayOfWeek(), -1);
}

TEST(TimeTest, LeavesDaylightSavingToTheRunTime)
{
    ScopedTimeZone zone("EST5EDT");
    EXPECT_EQ(CTime(2024, 7, 1, 12, 0, 0).GetTime(), 1719849600);  // EDT: 16:00 UTC
    EXPECT_EQ(CTime(2024, 1, 15, 12, 0, 0).GetTime(), 1705338000); // EST: 17:00 UTC
    // The way back applies the same four-hour summer offset, so 16:00 UTC reads as 12.
    EXPECT_EQ(CTime(1719849600).GetHour(), 12);
}

TEST(TimeTest, CountsInSeconds)
{
    const CTime start(2024, 3, 1, 23, 30, 0);
    const CTime end = start + CTimeSpan(3600);
    EXPECT_EQ(end.GetHour(), 0);
    EXPECT_EQ(end.GetDay(), 2);
    EXPECT_EQ((end - start).GetTotalSeconds(), 3600);
    // Days, hours, minutes, seconds: 86400 + 7200 + 180 + 4 = 93784.
    EXPECT_EQ(CTimeSpan(1, 2, 3, 4).GetTotalSeconds(), 93784);
    CTime t = start;
    t += CTimeSpan(86400);
    t -= CTimeSpan(60);
    EXPECT_EQ(t, CTime(2024, 3, 2, 23, 29, 0));
    EXPECT_LT(start, end);
    EXPECT_GE(end, start);
    EXPECT_NE(start, end);
}

TEST(TimeTest, CurrentTimeComesFromAClockTestsCanFix)
{
    CTime::SetFixedCurrentTime(1238932800);
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1238932800);
    // The fixed time is static state, so leaving it set would hold later callers of GetCurrentTime
    // in 2009.
    CTime::ClearFixedCurrentTime();
    // Back on the system clock: some time after this code was written.
    EXPECT_GT(CTime::GetCurrentTime().GetTime(), CTime(2026, 1, 1, 0, 0, 0).GetTime());
}
