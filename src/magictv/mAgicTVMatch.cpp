// CmAgicTV: matching a programme against the reservation list, and direct
// lookups of one reservation in mAgicTV5.
#include "magictv/mAgicTV.h"

#include "magictv/ProgramList.h"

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
    for (const PROGRAMINFO* pReserve : magictv::ListedPrograms(m_pReserveList))
    {
        if (pReserve->m_strStation == pProgram->m_strStation && pReserve->m_tStart == pProgram->m_tStart &&
            pReserve->m_tEnd == pProgram->m_tEnd)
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
        if (pReserve->m_dwChannel == pProgram->m_dwChannel &&
            Overlaps(pProgram->m_tStart, pProgram->m_tEnd, pReserve->m_tStart, pReserve->m_tEnd))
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

bool CmAgicTV::_FindReservation(RESERVEINFO* pInfo)
{
    const tagTVMRESERVEINFO& key = pInfo->m_tvmReserve;
    bool bFound = false;
    _ForEachReservation(
        [&](RESERVEINFO* pWork)
        {
            // Fields outside the calendar raise CAtlException.
            const CTime tKey(key.stStart.wYear, key.stStart.wMonth, key.stStart.wDay, key.stStart.wHour,
                             key.stStart.wMinute, 0);
            const tagTVMRESERVEINFO& candidate = pWork->m_tvmReserve;
            if (candidate.ChannelInfo.wChannelNo != key.ChannelInfo.wChannelNo ||
                candidate.stStart.wHour != key.stStart.wHour || candidate.stStart.wMinute != key.stStart.wMinute)
            {
                return true;
            }
            // A weekly key matches a reservation that repeats on the key's
            // weekday; any key matches one on the same date.
            const int nWeekday = tKey.GetDayOfWeek() - 1; // 0 for Sunday; -2 when unknown
            const bool bSameWeekday =
                (key.dwContinue & 0xFF) != 0 && nWeekday >= 0 && ((candidate.dwContinue >> nWeekday) & 1) != 0;
            const bool bSameDate = candidate.stStart.wYear == key.stStart.wYear &&
                                   candidate.stStart.wMonth == key.stStart.wMonth &&
                                   candidate.stStart.wDay == key.stStart.wDay;
            if (!bSameWeekday && !bSameDate)
            {
                return true;
            }
            // The kind is the schedule file's, the station the key's.
            _GetExSchedule(pWork);
            _GetReservationDate(pWork);
            pWork->m_strStation = pInfo->m_strStation;
            CopyReserveInfo(pWork, pInfo);
            bFound = true;
            return false;
        });
    return bFound;
}
