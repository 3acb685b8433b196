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
// reservation, every later one that starts on one of its weekdays and could
// meet the programme. A weekly reservation's occurrences end before its last
// date (the repeat counts as ended from that date's first second), the listed
// one too; one whose last date cannot be read has only the listed one. An
// occurrence keeps the listed one's clock times and length; its weekday is
// the day it starts on.
template <typename Visit> bool AnyOccurrence(const PROGRAMINFO& reserve, CTime tFrom, CTime tTo, Visit visit)
{
    const DWORD dwContinue = reserve.m_dwContinue;
    if ((dwContinue & 0xFF) == 0)
    {
        return visit(reserve.m_tStart, reserve.m_tEnd);
    }
    CTime tLast;
    try
    {
        tLast = magictv::RepeatLastDate(dwContinue);
    }
    catch (const CAtlException&)
    {
        return visit(reserve.m_tStart, reserve.m_tEnd);
    }
    if (reserve.m_tStart >= tLast)
    {
        return false;
    }
    if (visit(reserve.m_tStart, reserve.m_tEnd))
    {
        return true;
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
    if (CheckReserve(pProgram, pProgram))
    {
        return kReserveFree;
    }
    return m_bInputsUnread ? kReserveNoInput : kReserveCollides;
}

bool CmAgicTV::CheckReserve(PROGRAMINFO* pProgram, PROGRAMINFO* pCollision)
{
    if (!m_bOpen)
    {
        return false;
    }
    tagTVCHANNELINFO channel = {};
    if (!_GetStationInput(pProgram->m_strStation, &channel))
    {
        return false;
    }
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

void CmAgicTV::_TakeFound(RESERVEINFO* pFound, RESERVEINFO* pInfo)
{
    // The kind is the schedule file's (read for the reservation found only);
    // so is the station, unless the receiver has one.
    _GetExSchedule(pFound);
    if (!pInfo->m_strStation.IsEmpty())
    {
        pFound->m_strStation = pInfo->m_strStation;
    }
    CopyReserveInfo(pFound, pInfo);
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
            _TakeFound(pWork, pInfo);
            bFound = true;
            return false;
        });
    return bFound;
}

bool CmAgicTV::_FindReservation(RESERVEINFO* pInfo)
{
    const tagTVMRESERVEINFO key = pInfo->m_tvmReserve;
    // The key's start, to the minute, for its weekday.
    const CTime tKey(key.stStart.wYear, key.stStart.wMonth, key.stStart.wDay, key.stStart.wHour, key.stStart.wMinute,
                     0);
    const int nKeyWeekday = tKey.GetDayOfWeek() - 1; // 0 for Sunday; -1 when it cannot be told
    bool bFound = false;
    _ForEachReservation(
        [&](RESERVEINFO* pWork)
        {
            const tagTVMRESERVEINFO& candidate = pWork->m_tvmReserve;
            if (candidate.ChannelInfo.wChannelNo != key.ChannelInfo.wChannelNo ||
                candidate.stStart.wHour != key.stStart.wHour || candidate.stStart.wMinute != key.stStart.wMinute)
            {
                return true;
            }
            const bool bOnWeekday =
                (key.dwContinue & 0xFF) != 0 && nKeyWeekday >= 0 && ((candidate.dwContinue >> nKeyWeekday) & 1) != 0;
            const bool bOnDate = candidate.stStart.wYear == key.stStart.wYear &&
                                 candidate.stStart.wMonth == key.stStart.wMonth &&
                                 candidate.stStart.wDay == key.stStart.wDay;
            if (!bOnWeekday && !bOnDate)
            {
                return true;
            }
            _GetReservationDate(pWork);
            _TakeFound(pWork, pInfo);
            bFound = true;
            return false;
        });
    return bFound;
}

bool CmAgicTV::_FitsAsked(const RESERVEINFO& asked, RESERVEINFO* pCandidate)
{
    const tagTVMRESERVEINFO& askedRecord = asked.m_tvmReserve;
    const tagTVMRESERVEINFO& candidate = pCandidate->m_tvmReserve;
    const bool bOnInput = candidate.ChannelInfo.dwChannel == askedRecord.ChannelInfo.dwChannel;
    const bool bTitle = askedRecord.szTitle[0] != '\0' &&
                        std::strncmp(candidate.szTitle, askedRecord.szTitle, sizeof candidate.szTitle) == 0;
    if (!bOnInput && !bTitle)
    {
        return false;
    }
    try
    {
        RESERVEINFO askedCopy;
        CopyReserveInfo(&asked, &askedCopy);
        PROGRAMINFO askedTimes;
        _SetProgramInfo(&askedTimes, &askedCopy);
        PROGRAMINFO times;
        _SetProgramInfo(&times, pCandidate);
        return Overlaps(times.m_tStart, times.m_tEnd, askedTimes.m_tStart, askedTimes.m_tEnd);
    }
    catch (const CAtlException&)
    {
        return false; // dates the calendar refuses meet nothing
    }
}

CmAgicTV::NewReservation CmAgicTV::_FindNewReservation(const std::vector<ListedReservation>& before,
                                                       const RESERVEINFO& asked, RESERVEINFO* pInfo)
{
    bool bNew = false;
    bool bFound = false;
    const WalkEnd end = _ForEachReservation(
        [&](RESERVEINFO* pWork)
        {
            if (std::find(before.begin(), before.end(), ListedReservation(pWork->m_tvmReserve)) != before.end())
            {
                return true;
            }
            bNew = true;
            if (!_FitsAsked(asked, pWork))
            {
                return true;
            }
            _TakeFound(pWork, pInfo);
            bFound = true;
            return false;
        },
        [&] { bNew = false; });
    if (bFound)
    {
        return NewReservation::Found;
    }
    return end == WalkEnd::Listed && !bNew ? NewReservation::NoneNew : NewReservation::NotItsOwn;
}

std::vector<PROGRAMINFO> CmAgicTV::GetCollisionList(PROGRAMINFO* pProgram)
{
    std::vector<PROGRAMINFO> collisions;
    if (!m_bOpen)
    {
        return collisions;
    }
    tagTVCHANNELINFO channel = {};
    _GetStationInput(pProgram->m_strStation, &channel);
    pProgram->m_dwChannel = channel.dwChannel;

    const CTime tStart = pProgram->m_tStart;
    const CTime tEnd = pProgram->m_tEnd;
    for (const PROGRAMINFO* pReserve : magictv::ListedPrograms(m_pReserveList))
    {
        CTime tMetStart;
        CTime tMetEnd;
        const auto meets = [&](CTime s, CTime e)
        {
            tMetStart = s;
            tMetEnd = e;
            return Overlaps(tStart, tEnd, s, e);
        };
        if (pReserve->m_dwChannel == pProgram->m_dwChannel && AnyOccurrence(*pReserve, tStart, tEnd, meets))
        {
            // A new record, as the record's own assignment makes one.
            collisions.emplace_back();
            collisions.back() = *pReserve;
            collisions.back().m_tStart = tMetStart;
            collisions.back().m_tEnd = tMetEnd;
        }
    }
    return collisions;
}
