/*
 * Converts between local calendar fields and 64-bit seconds, and supplies the current time.
 * Construction checks the fields and hands a tm to afx::MakeTime64; the getters go the other way,
 * breaking m_time down afresh on each call through Field and GetLocalTm. One atomic override,
 * shared by all threads, replaces the system clock while it is set.
 */
#include "afx/Time.h"

#include "afx/LocalTime.h"

#include <atomic>

namespace
{

// The fixed "now" of a test; kNoFixedTime when the system clock serves.
constexpr Time64 kNoFixedTime = -0x7FFFFFFFFFFFFFFFLL;
std::atomic<Time64> s_fixedNow{kNoFixedTime};

// Reads one tm member and adds the offset from tm's base to the caller's: tm_year 124 with offset
// 1900 gives 2024. A failed breakdown gives a bare -1, without the offset.
int Field(const CTime& t, int tm::*field, int offset)
{
    struct tm fields = {};
    return t.GetLocalTm(&fields) ? fields.*field + offset : -1;
}

} // namespace

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 || nMin < 0 ||
        nMin > 59 || nSec < 0 || nSec > 59)
    {
        AtlThrow(E_FAIL);
    }

    struct tm fields = {};
    fields.tm_year = nYear - 1900;
    fields.tm_mon = nMonth - 1;
    fields.tm_mday = nDay;
    fields.tm_hour = nHour;
    fields.tm_min = nMin;
    fields.tm_sec = nSec;
    fields.tm_isdst = nDST;
    if (!afx::MakeTime64(&fields, &m_time))
    {
        AtlThrow(E_INVALIDARG);
    }
}

CTime CTime::GetCurrentTime()
{
    // Loaded once, so the comparison and the result use the same value even if another thread
    // changes the override in between.
    const Time64 fixed = s_fixedNow.load();
    return CTime(fixed != kNoFixedTime ? fixed : afx::SystemTime64());
}

void CTime::SetFixedCurrentTime(Time64 time)
{
    s_fixedNow.store(time);
}

void CTime::ClearFixedCurrentTime()
{
    s_fixedNow.store(kNoFixedTime);
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    if (!ptm || !afx::LocalTime64(m_time, ptm))
    {
        return nullptr;
    }
    return ptm;
}

int CTime::GetYear() const
{
    return Field(*this, &tm::tm_year, 1900);
}

int CTime::GetMonth() const
{
    return Field(*this, &tm::tm_mon, 1);
}

int CTime::GetDay() const
{
    return Field(*this, &tm::tm_mday, 0);
}

int CTime::GetHour() const
{
    return Field(*this, &tm::tm_hour, 0);
}

int CTime::GetMinute() const
{
    return Field(*this, &tm::tm_min, 0);
}

int CTime::GetSecond() const
{
    return Field(*this, &tm::tm_sec, 0);
}

int CTime::GetDayOfWeek() const
{
    return Field(*this, &tm::tm_wday, 1);
}
