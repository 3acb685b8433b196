// CmAgicTV: the reservation list, a snapshot of every reservation mAgicTV5
// holds, in time order, with what the schedule file keeps for each and a
// weekly one dated at its next occurrence.
#include "magictv/RecordWalk.h"
#include "magictv/VendorApi.h"
#include "magictv/mAgicTV.h"

#include <memory>

namespace
{

constexpr Time64 kDaySeconds = 86400;

// The list holds PROGRAMINFO records, which are no CObject: their pointers
// pass through the list's element type unchanged and come back as they went
// in. Nothing ever calls into them as a CObject.
CObject* ToElement(PROGRAMINFO* pProgram)
{
    return reinterpret_cast<CObject*>(pProgram);
}

PROGRAMINFO* ToProgram(CObject* pElement)
{
    return reinterpret_cast<PROGRAMINFO*>(pElement);
}

// Year, month and day of the record's time become those of tTime.
void SetDate(SYSTEMTIME& st, CTime tTime)
{
    struct tm fields = {};
    if (tTime.GetLocalTm(&fields) == nullptr)
    {
        st.wYear = 0;
        st.wMonth = 0;
        st.wDay = 0;
        return;
    }
    st.wYear = static_cast<WORD>(fields.tm_year + 1900);
    st.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    st.wDay = static_cast<WORD>(fields.tm_mday);
}

} // namespace

CObList* CmAgicTV::GetReserveList()
{
    _ClearReserve();
    m_pReserveList = new CObList(10);

    RESERVEINFO work;
    if (!m_bOpen)
    {
        return m_pReserveList;
    }
    auto pfnFirst = tv::GetEntry<tv::TvmGetFirstReservation>(m_hTvmCtl);
    auto pfnNext = tv::GetEntry<tv::TvmGetNextReservation>(m_hTvmCtl);
    DWORD dwPosition = 0;
    if (pfnFirst == nullptr || pfnFirst(m_hTvm, &dwPosition, &work.m_tvmReserve) != 0)
    {
        return m_pReserveList;
    }
    magictv::RecordWalk walk;
    do
    {
        if (!walk.Take(dwPosition))
        {
            break; // the list holds what was read up to the bound
        }
        _GetExSchedule(&work);
        _GetReservationDate(&work);
        // A date outside the calendar raises CAtlException here; the list
        // then keeps what was converted before, unsorted.
        std::unique_ptr<PROGRAMINFO> pProgram(new PROGRAMINFO);
        _SetProgramInfo(pProgram.get(), &work);
        m_pReserveList->AddTail(ToElement(pProgram.release()));
    } while (m_bOpen && pfnNext != nullptr && pfnNext(m_hTvm, &dwPosition, &work.m_tvmReserve) == 0);

    _SortReserve();
    return m_pReserveList;
}

bool CmAgicTV::_GetFirstReservation(DWORD* pdwPosition, RESERVEINFO* pInfo)
{
    if (!m_bOpen)
    {
        return false;
    }
    auto pfnFirst = tv::GetEntry<tv::TvmGetFirstReservation>(m_hTvmCtl);
    if (pfnFirst == nullptr || pfnFirst(m_hTvm, pdwPosition, &pInfo->m_tvmReserve) != 0)
    {
        return false;
    }
    _GetExSchedule(pInfo);
    return true;
}

bool CmAgicTV::_GetNextReservation(DWORD* pdwPosition, RESERVEINFO* pInfo)
{
    if (!m_bOpen)
    {
        return false;
    }
    auto pfnNext = tv::GetEntry<tv::TvmGetNextReservation>(m_hTvmCtl);
    if (pfnNext == nullptr || pfnNext(m_hTvm, pdwPosition, &pInfo->m_tvmReserve) != 0)
    {
        return false;
    }
    _GetExSchedule(pInfo);
    return true;
}

bool CmAgicTV::_GetReservationDate(RESERVEINFO* pInfo)
{
    tagTVMRESERVEINFO& record = pInfo->m_tvmReserve;
    const DWORD dwMask = record.dwContinue & 0xFF;
    if (dwMask == 0)
    {
        return true; // a one-off reservation keeps its dates
    }

    // The repeat counts as ended from the first second of its last date.
    const CTime tLast(static_cast<int>((record.dwContinue >> 8) & 0xFF) + 1970,
                      static_cast<int>((record.dwContinue >> 16) & 0xFF), static_cast<int>(record.dwContinue >> 24), 0,
                      0, 0);
    const CTime tNow = CTime::GetCurrentTime();
    if (tLast <= tNow)
    {
        return false;
    }

    struct tm today = {};
    int nBase = tNow.GetLocalTm(&today) != nullptr ? today.tm_wday : -1;
    // The mask names the day a programme starts on; one that runs past
    // midnight may have started yesterday and still be running. Yesterday of
    // a Sunday is the Saturday before: the index stays within the week.
    const bool bOvernight =
        record.stStart.wHour > record.stEnd.wHour ||
        (record.stStart.wHour == record.stEnd.wHour && record.stStart.wMinute > record.stEnd.wMinute);
    if (bOvernight)
    {
        nBase = nBase >= 0 ? (nBase + 6) % 7 : nBase - 1;
    }
    // The seven weekday bits repeated above themselves: indexes up to 13
    // reach into the next week.
    const DWORD dwWeek = (dwMask & 0x7F) * 0x81;
    int nOffset = 7;
    for (int i = 0; i < 7; ++i)
    {
        const int nIndex = nBase + i;
        if (nIndex < 0 || nIndex > 13 || ((dwWeek >> nIndex) & 1) == 0)
        {
            continue;
        }
        if (i > 0)
        {
            nOffset = i;
            break;
        }
        // Today's occurrence (yesterday's, for one past midnight) counts while
        // it has not finished.
        const CTime tEnd(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, record.stEnd.wHour,
                         record.stEnd.wMinute, 0);
        if (tEnd >= tNow)
        {
            nOffset = 0;
            break;
        }
    }
    if (bOvernight)
    {
        --nOffset;
    }

    CTime tDate = tNow + CTimeSpan(nOffset * kDaySeconds);
    SetDate(record.stStart, tDate);
    if (bOvernight)
    {
        tDate += CTimeSpan(kDaySeconds);
    }
    SetDate(record.stEnd, tDate);
    return true;
}

void CmAgicTV::_SortReserve()
{
    // A selection exchange by start, then end, that moves contents between
    // the records in place; m_bExtra5, which assignment skips, stays with its
    // place. Each record's display group flips between 2 and 3 with every new
    // weekday of the starts; Sunday's records are group 1.
    PROGRAMINFO temp;
    int nGroup = 2;
    int nPreviousWeekday = 1;
    for (POSITION posP = m_pReserveList->GetHeadPosition(); posP != nullptr;)
    {
        PROGRAMINFO* pP = ToProgram(m_pReserveList->GetNext(posP));
        for (POSITION posQ = posP; posQ != nullptr;)
        {
            PROGRAMINFO* pQ = ToProgram(m_pReserveList->GetNext(posQ));
            if (pP->m_tStart > pQ->m_tStart || (pP->m_tStart == pQ->m_tStart && pP->m_tEnd > pQ->m_tEnd))
            {
                temp = *pP;
                *pP = *pQ;
                *pQ = temp;
            }
        }
        int nWeekday = pP->m_tStart.GetDayOfWeek();
        if (nWeekday < 0)
        {
            nWeekday = 0; // a start that cannot be broken down
        }
        if (nWeekday != nPreviousWeekday)
        {
            nPreviousWeekday = nWeekday;
            nGroup = nGroup == 2 ? 3 : 2;
        }
        pP->m_nDayGroup = nWeekday == 1 ? 1 : nGroup;
    }
}

void CmAgicTV::_ClearReserve()
{
    if (m_pReserveList == nullptr)
    {
        return;
    }
    for (POSITION pos = m_pReserveList->GetHeadPosition(); pos != nullptr;)
    {
        delete ToProgram(m_pReserveList->GetNext(pos));
    }
    delete m_pReserveList;
    m_pReserveList = nullptr;
}
