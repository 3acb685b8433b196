// CmAgicTV: the conversions between the program's view of a reservation (a
// PROGRAMINFO) and mAgicTV5's (the tagTVMRESERVEINFO inside a RESERVEINFO).
#include "magictv/FixedText.h"
#include "magictv/VendorApi.h"
#include "magictv/mAgicTV.h"

#include "moji/Moji.h"

namespace
{

// A fresh reservation starts this long after now and lasts this long; its
// repeat, should it be made weekly, runs for 365 days after its end.
constexpr Time64 kFreshStartDelay = 300;
constexpr Time64 kFreshLength = 1800;
constexpr Time64 kFreshRepeat = 31536000;

struct LocalDate
{
    WORD wYear, wMonth, wDay, wHour, wMinute;
};

// Local year, month, day, hour and minute. mAgicTV5 gets year, month and day
// 0 and hour and minute 0xFFFF for a time that cannot be broken down.
LocalDate ToLocalDate(CTime tTime)
{
    struct tm fields = {};
    if (tTime.GetLocalTm(&fields) == nullptr)
    {
        return {0, 0, 0, 0xFFFF, 0xFFFF};
    }
    return {static_cast<WORD>(fields.tm_year + 1900), static_cast<WORD>(fields.tm_mon + 1),
            static_cast<WORD>(fields.tm_mday), static_cast<WORD>(fields.tm_hour), static_cast<WORD>(fields.tm_min)};
}

// Only these five words: the day of the week, the second and the millisecond
// keep what the record held.
void SetDateTime(SYSTEMTIME& st, CTime tTime)
{
    const LocalDate date = ToLocalDate(tTime);
    st.wYear = date.wYear;
    st.wMonth = date.wMonth;
    st.wDay = date.wDay;
    st.wHour = date.wHour;
    st.wMinute = date.wMinute;
}

// Raises CAtlException as CTime does for fields outside the calendar. A year
// before 1900 stands for no time at all.
CTime FromSystemTime(const SYSTEMTIME& st)
{
    if (st.wYear < 1900)
    {
        return CTime(0);
    }
    return CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

} // namespace

void CmAgicTV::_ClerTvmReserveInfo(tagTVMRESERVEINFO* pInfo)
{
    pInfo->dwReserveID = 0;
    pInfo->dwReserved = 0;
    if (m_bOpen)
    {
        DWORD dwPosition = 0;
        _GetFirstExternalInput(&dwPosition, &pInfo->ChannelInfo);
    }

    CTime tTime = CTime::GetCurrentTime() + CTimeSpan(kFreshStartDelay);
    SetDateTime(pInfo->stStart, tTime);
    tTime += CTimeSpan(kFreshLength);
    SetDateTime(pInfo->stEnd, tTime);
    tTime += CTimeSpan(kFreshRepeat);
    const LocalDate last = ToLocalDate(tTime);
    pInfo->dwContinue = static_cast<DWORD>(static_cast<BYTE>(last.wYear - 1970)) << 8 |
                        static_cast<DWORD>(static_cast<BYTE>(last.wMonth)) << 16 |
                        static_cast<DWORD>(static_cast<BYTE>(last.wDay)) << 24;

    pInfo->dwMode = 2;
    pInfo->szTitle[0] = '\0';
    pInfo->szDescription[0] = '\0';
    pInfo->bReserved1 = 0;
    pInfo->bOption = 0;
    pInfo->bGenre = 0;
    pInfo->bReserved2 = 0;
}

bool CmAgicTV::_SetReserveInfo(RESERVEINFO* pInfo, PROGRAMINFO* pProgram)
{
    tagTVMRESERVEINFO& record = pInfo->m_tvmReserve;
    pInfo->m_strStation = pProgram->m_strStation;
    // The input that CheckReserve checked.
    const bool bInput = _GetStationInput(pProgram->m_strStation, &record.ChannelInfo);
    pInfo->m_dwKind = pProgram->m_bKindHigh ? kKindHigh : 0;

    // A text too long for its array is cut to fit.
    magictv::ToFixedAnsiCut(pProgram->m_strTitle, record.szTitle, sizeof record.szTitle);
    magictv::ToFixedAnsiCut(pProgram->m_strDescription, record.szDescription, sizeof record.szDescription);

    record.bGenre = static_cast<BYTE>(pProgram->m_dwGenre);
    SetDateTime(record.stStart, pProgram->m_tStart);
    SetDateTime(record.stEnd, pProgram->m_tEnd);
    record.dwContinue = pProgram->m_dwContinue;
    return bInput;
}

void CmAgicTV::_SetProgramInfo(PROGRAMINFO* pProgram, RESERVEINFO* pInfo)
{
    tagTVMRESERVEINFO& record = pInfo->m_tvmReserve;
    // Reservations are kept to the minute: the seconds go, in the source
    // record too.
    record.stStart.wSecond = 0;
    record.stEnd.wSecond = 0;
    pProgram->m_tStart = FromSystemTime(record.stStart);
    pProgram->m_tEnd = FromSystemTime(record.stEnd);

    CMoji moji;
    pProgram->m_strTitle = moji.SjisToUnicode(magictv::FixedText(record.szTitle).c_str());
    pProgram->m_strDescription = moji.SjisToUnicode(magictv::FixedText(record.szDescription).c_str());
    pProgram->m_strChannelName = moji.SjisToUnicode(magictv::FixedText(record.ChannelInfo.szName).c_str());

    pProgram->m_strStation = pInfo->m_strStation;
    pProgram->m_dwGenre = record.bGenre;
    pProgram->m_dwChannel = record.ChannelInfo.dwChannel;
    pProgram->m_dwContinue = record.dwContinue;
    pProgram->m_dwReserveID = record.dwReserveID;
    pProgram->m_bKindHigh = pInfo->m_dwKind >= kKindHigh;
}
