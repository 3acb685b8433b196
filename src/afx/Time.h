// CTime and CTimeSpan: signed 64-bit seconds since 1970-01-01 00:00 UTC, built
// from and broken down into local time by the C run time's 64-bit functions.
#pragma once

#include "afx/Exception.h"
#include "afx/Types.h"

#include <ctime>

// winbase.h defines GetCurrentTime() as a macro for GetTickCount().
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

class CTimeSpan
{
public:
    CTimeSpan() = default;
    CTimeSpan(Time64 seconds) : m_span(seconds) {}
    CTimeSpan(long lDays, int nHours, int nMins, int nSecs)
        : m_span(((static_cast<Time64>(lDays) * 24 + nHours) * 60 + nMins) * 60 + nSecs)
    {
    }

    Time64 GetTimeSpan() const { return m_span; }
    Time64 GetTotalSeconds() const { return m_span; }
    Time64 GetTotalMinutes() const { return m_span / 60; }

    friend bool operator==(CTimeSpan a, CTimeSpan b) { return a.m_span == b.m_span; }
    friend bool operator!=(CTimeSpan a, CTimeSpan b) { return a.m_span != b.m_span; }
    friend bool operator<(CTimeSpan a, CTimeSpan b) { return a.m_span < b.m_span; }

private:
    Time64 m_span = 0;
};

class CTime
{
public:
    CTime() = default;
    CTime(Time64 time) : m_time(time) {}
    // Local time. Raises CAtlException(E_FAIL) for a field out of range (year
    // below 1900, month 1-12, day 1-31, hour 0-23, minute and second 0-59) and
    // CAtlException(E_INVALIDARG) when the calendar conversion refuses the
    // date. Daylight saving is left to the run time when nDST is -1. Day 31 of
    // a 30-day month rolls over into the next month.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);

    // The clock every "now" of the program reads. Tests may fix it.
    static CTime GetCurrentTime();
    static void SetFixedCurrentTime(Time64 time);
    static void ClearFixedCurrentTime();

    Time64 GetTime() const { return m_time; }

    // Local breakdown; null when the run time cannot convert the time (a
    // negative one, for instance).
    struct tm* GetLocalTm(struct tm* ptm) const;

    // Local fields; each gives -1 when the time cannot be broken down.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 for Sunday to 7 for Saturday.
    int GetDayOfWeek() const;

    CTime& operator+=(CTimeSpan span)
    {
        m_time += span.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan span)
    {
        m_time -= span.GetTimeSpan();
        return *this;
    }
    friend CTime operator+(CTime t, CTimeSpan span) { return CTime(t.m_time + span.GetTimeSpan()); }
    friend CTime operator-(CTime t, CTimeSpan span) { return CTime(t.m_time - span.GetTimeSpan()); }
    friend CTimeSpan operator-(CTime a, CTime b) { return CTimeSpan(a.m_time - b.m_time); }

    friend bool operator==(CTime a, CTime b) { return a.m_time == b.m_time; }
    friend bool operator!=(CTime a, CTime b) { return a.m_time != b.m_time; }
    friend bool operator<(CTime a, CTime b) { return a.m_time < b.m_time; }
    friend bool operator<=(CTime a, CTime b) { return a.m_time <= b.m_time; }
    friend bool operator>(CTime a, CTime b) { return a.m_time > b.m_time; }
    friend bool operator>=(CTime a, CTime b) { return a.m_time >= b.m_time; }

private:
    Time64 m_time = 0;
};
