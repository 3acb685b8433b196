// CmAgicTV: matching a programme against the reservation list, and direct
// lookups of one reservation in mAgicTV5.
#include "magictv/mAgicTV.h"

#include "magictv/ProgramList.h"
#include "magictv/Repeat.h"

#include "afx/Exception.h"

#include <algorithm>
#include <cstring>

namespace
{

// Whether a programme from S to E overlaps a reservation from s to e: it
// starts inside it, ends inside it, or encloses it. For programmes of positive
// length this is the half-open overlap, so back-to-back programmes do not
// collide; a programme of no length at a reservation's end does.
bool Overlaps(CTime S, CTime E, CTime s, CTime e)
{
    return (s <= S && S < e) || (s < E && E <= e) || (S < s && e < E);
}

// Whether visit answers true for an occurrence of a listed reservation near a
// programme from tFrom to tTo: the one the list dates, then, for a weekly
// reservation, every later one that starts on one of its weekdays before its
// last date (the repeat counts as ended from that date's first second) and
// could meet the programme. An occurrence keeps the listed one's clock times
// and length; its weekday is the day it starts on.
template <typename Visit> bool AnyOccurrence(const PROGRAMINFO& reserve, CTime tFrom, CTime tTo, Visit visit)
{
    if (visit(reserve.m_tStart, reserve.m_tEnd))
    {
        return true;
    }
    const DWORD dwContinue = reserve.m_dwContinue;
    if ((dwContinue & 0xFF) == 0)
    {
        return false;
    }
    CTime tLast;
    try
    {
        tLast = magictv::RepeatLastDate(dwContinue);
    }
    catch (const CAtlException&)
    {
        return false; // no last date: no later occurrence can be told
    }
    const Time64 length = (reserve.m_tEnd - reserve.m_tStart).GetTotalSeconds();
    // Only the days whose occurrence could reach into the programme.
    const Time64 firstDay = ((tFrom - reserve.m_tStart).GetTotalSeconds() - length) / magictv::kDaySeconds;
    const Time64 lastDay = (tTo - reserve.m_tStart).GetTotalSeconds() / magictv::kDaySeconds + 1;
    for (Time64 day = std::max<Time64>(1, firstDay); day <= lastDay; ++day)
    {
        const CTime tStart = reserve.m_tStart + CTimeSpan(day * magictv::kDaySeconds);
        if (tStart >= tLast)
        {
            break;
        }
        const int nWeekday = tStart.GetDayOfWeek() - 1; // 0 for Sunday
        if (nWeekday >= 0 && ((dwContinue >> nWeekday) & 1) != 0 && visit(tStart, tStart + CTimeSpan(length)))
        {
            return true;
        }
    }
    return false;
}

} // namespace

unsigned int CmAgicTV::FindReserve(PROGRAMINFO* pProgram)
{
    if (!m_bOpen)
    {
        return kReserveNotOpen;
    }
    if (pProgram->m_tEnd <= CTime::GetCurrentTime())
    {
        return kReserveOver;
    }

    // The whole list is walked: the last identical reservation wins.
    unsigned int nVerdict = kReserveFree;
    const CTime tStart = pProgram->m_tStart;
    const CTime tEnd = pProgram->m_tEnd;
    for (const PROGRAMINFO* pReserve : magictv::ListedPrograms(m_pReserveList))
    {
        if (pReserve->m_strStation == pProgram->m_strStation &&
            AnyOccurrence(*pReserve, tStart, tEnd, [&](CTime s, CTime e) { return s == tStart && e == tEnd; }))
        {
            *pProgram = *pReserve;
            nVerdict = (pReserve->m_dwContinue & 0xFF) != 0 ? kReservedWeekly : kReservedOnce;
        }
    }
    if (nVerdict != kReserveFree)
    {
        return nVerdict;
    }
    return CheckReserve(pProgram, pProgram) ? kReserveFree : kReserveCollides;
}

bool CmAgicTV::CheckReserve(PROGRAMINFO* pProgram, PROGRAMINFO* pCollision)
{
    if (!m_bOpen)
    {
        return false;
    }
    tagTVCHANNELINFO channel = {};
    _GetStationInput(pProgram->m_strStation, &channel);
    pProgram->m_dwChannel = channel.dwChannel;

    for (const PROGRAMINFO* pReserve : magictv::ListedPrograms(m_pReserveList))
    {
        const CTime tStart = pProgram->m_tStart;
        const CTime tEnd = pProgram->m_tEnd;
        if (pReserve->m_dwChannel == pProgram->m_dwChannel &&
            AnyOccurrence(*pReserve, tStart, tEnd, [&](CTime s, CTime e) { return Overlaps(tStart, tEnd, s, e); }))
        {
            if (pCollision != nullptr)
            {
                *pCollision = *pReserve;
            }
            return false;
        }
    }
    return true;
}

bool CmAgicTV::FindReserveTime(PROGRAMINFO* pFirst, PROGRAMINFO* pSecond)
{
    return pFirst->m_strStation == pSecond->m_strStation &&
           Overlaps(pFirst->m_tStart, pFirst->m_tEnd, pSecond->m_tStart, pSecond->m_tEnd);
}

bool CmAgicTV::_FindReservation(DWORD dwReserveID, RESERVEINFO* pInfo)
{
    bool bFound = false;
    _ForEachReservation(
        [&](RESERVEINFO* pWork)
        {
            if (pWork->m_tvmReserve.dwReserveID != dwReserveID)
            {
                return true;
            }
            // The kind is the schedule file's (read for the reservation found
            // only); so is the station, unless the receiver has one.
            _GetExSchedule(pWork);
            if (!pInfo->m_strStation.IsEmpty())
            {
                pWork->m_strStation = pInfo->m_strStation;
            }
            CopyReserveInfo(pWork, pInfo);
            bFound = true;
            return false;
        });
    return bFound;
}

bool CmAgicTV::_FindNewReservation(const std::vector<DWORD>& before, const RESERVEINFO& asked, RESERVEINFO* pInfo)
{
    RESERVEINFO askedCopy;
    CopyReserveInfo(&asked, &askedCopy);
    PROGRAMINFO askedTimes;
    bool bAskedTimes = true;
    try
    {
        _SetProgramInfo(&askedTimes, &askedCopy);
    }
    catch (const CAtlException&)
    {
        bAskedTimes = false;
    }
    bool bFound = false;
    _ForEachReservation(
        [&](RESERVEINFO* pWork)
        {
            const tagTVMRESERVEINFO& candidate = pWork->m_tvmReserve;
            if (std::find(before.begin(), before.end(), candidate.dwReserveID) != before.end())
            {
                return true;
            }
            bool bForProgramme =
                std::strncmp(candidate.szTitle, asked.m_tvmReserve.szTitle, sizeof candidate.szTitle) == 0;
            try
            {
                PROGRAMINFO times;
                _SetProgramInfo(&times, pWork);
                bForProgramme = bForProgramme || (bAskedTimes && Overlaps(times.m_tStart, times.m_tEnd,
                                                                          askedTimes.m_tStart, askedTimes.m_tEnd));
            }
            catch (const CAtlException&)
            {
                // Dates the calendar refuses: the title alone tells.
            }
            if (!bForProgramme)
            {
                return true;
            }
            // The kind is the schedule file's; so is the station, unless the
            // receiver has one.
            _GetExSchedule(pWork);
            if (!pInfo->m_strStation.IsEmpty())
            {
                pWork->m_strStation = pInfo->m_strStation;
            }
            CopyReserveInfo(pWork, pInfo);
            bFound = true;
            return false;
        });
    return bFound;
}
