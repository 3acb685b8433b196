// CmAgicTV: the reservation list, a snapshot of every reservation mAgicTV5
// holds, in time order, with what the schedule file keeps for each and a
// weekly one dated at its next occurrence.
#include "magictv/ProgramList.h"
#include "magictv/RecordWalk.h"
#include "magictv/Repeat.h"
#include "magictv/ScheduleIndex.h"
#include "magictv/VendorApi.h"
#include "magictv/WalkedRecords.h"
#include "magictv/mAgicTV.h"

#include "afx/Exception.h"
#include "afx/TimingMarks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace
{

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

CmAgicTV::ListedReservation::ListedReservation(const tagTVMRESERVEINFO& record)
    : dwReserveID(record.dwReserveID), dwChannel(record.ChannelInfo.dwChannel), stStart(record.stStart),
      stEnd(record.stEnd)
{
}

bool CmAgicTV::ListedReservation::operator==(const ListedReservation& other) const
{
    return dwReserveID == other.dwReserveID && dwChannel == other.dwChannel &&
           std::memcmp(&stStart, &other.stStart, sizeof stStart) == 0 &&
           std::memcmp(&stEnd, &other.stEnd, sizeof stEnd) == 0;
}

CObList* CmAgicTV::GetReserveList()
{
    afx::TimingMark("listing");
    m_seenReservations.clear();
    _ClearReserve();
    m_pReserveList = new CObList(10);

    // The walks only gather mAgicTV5's records; those of the walk that
    // settled the list are converted, once each. Converting costs more than
    // walking, and every walk but the last is thrown away.
    magictv::WalkedRecords walked;
    const WalkEnd end = _ForEachReservation(
        [&](RESERVEINFO* pWork)
        {
            walked.Add(pWork->m_tvmReserve);
            return true;
        },
        [&] { walked.Restart(); });
    m_bListWhole = end == WalkEnd::Listed;
    afx::TimingMark("walked");
    // What a registration right after this needs to know of the list before
    // its call, gathered below: no second reading while nothing has changed
    // it.
    m_listedBefore.clear();

    // The schedule file is read only when there is a reservation. One that
    // cannot be read holds no line: every station empty, every kind 0.
    magictv::ScheduleIndex schedule;
    if (walked.Size() > 0)
    {
        schedule.Read(_GetExScheduleName());
    }
    RESERVEINFO work;
    for (size_t i = 0; i < walked.Size(); ++i)
    {
        walked.CopyTo(i, work.m_tvmReserve);
        if (m_bListWhole)
        {
            m_listedBefore.emplace_back(work.m_tvmReserve);
        }
        _LookUpExSchedule(schedule, &work);
        std::unique_ptr<PROGRAMINFO> pProgram(new PROGRAMINFO);
        try
        {
            _GetReservationDate(&work);
            _SetProgramInfo(pProgram.get(), &work);
        }
        catch (const CAtlException&)
        {
            // A start or end the calendar refuses: the reservation has no
            // time that a programme could match or collide with.
            continue;
        }
        m_pReserveList->AddTail(magictv::ToElement(pProgram.release()));
    }
    m_bListedBeforeFresh = m_bListWhole;
    afx::TimingMark("converted");
    if (!m_pReserveList->IsEmpty())
    {
        _SortReserve();
    }
    afx::TimingMark("listed");
    return m_pReserveList;
}

bool CmAgicTV::_GetFirstReservation(DWORD* pdwPosition, RESERVEINFO* pInfo)
{
    auto pfnFirst = m_bOpen ? tv::GetEntry<tv::TvmGetFirstReservation>(m_hTvmCtl.get()) : nullptr;
    if (pfnFirst == nullptr || pfnFirst(m_hTvm, pdwPosition, &pInfo->m_tvmReserve) != 0)
    {
        return false;
    }
    _GetExSchedule(pInfo);
    return true;
}

bool CmAgicTV::_GetNextReservation(DWORD* pdwPosition, RESERVEINFO* pInfo)
{
    auto pfnNext = m_bOpen ? tv::GetEntry<tv::TvmGetNextReservation>(m_hTvmCtl.get()) : nullptr;
    if (pfnNext == nullptr || pfnNext(m_hTvm, pdwPosition, &pInfo->m_tvmReserve) != 0)
    {
        return false;
    }
    _GetExSchedule(pInfo);
    return true;
}

CmAgicTV::WalkEnd CmAgicTV::_ForEachReservation(const std::function<bool(RESERVEINFO*)>& visit,
                                                const std::function<void()>& restart, bool bSinceList)
{
    // What the walks of this call have listed, and since the last list.
    std::unordered_set<DWORD> seen;
    // How the last walk ended. Any answer but 0 ends one: mAgicTV5 gives no
    // other sign of its list's end.
    WalkEnd end = WalkEnd::Listed;
    const auto walkOnce = [&](std::vector<ListedReservation>& listed)
    {
        end = WalkEnd::NotListed;
        auto pfnFirst = m_bOpen ? tv::GetEntry<tv::TvmGetFirstReservation>(m_hTvmCtl.get()) : nullptr;
        auto pfnNext = m_bOpen ? tv::GetEntry<tv::TvmGetNextReservation>(m_hTvmCtl.get()) : nullptr;
        if (pfnFirst == nullptr)
        {
            return false;
        }
        RESERVEINFO work;
        DWORD dwPosition = 0;
        magictv::RecordWalk walk;
        for (DWORD dwAnswer = pfnFirst(m_hTvm, &dwPosition, &work.m_tvmReserve); dwAnswer == 0;
             dwAnswer = pfnNext(m_hTvm, &dwPosition, &work.m_tvmReserve))
        {
            end = WalkEnd::Cut;
            if (!walk.Take(dwPosition, work.m_tvmReserve.dwReserveID))
            {
                return false;
            }
            listed.emplace_back(work.m_tvmReserve);
            seen.insert(work.m_tvmReserve.dwReserveID);
            m_seenReservations.insert(work.m_tvmReserve.dwReserveID);
            if (!visit(&work))
            {
                end = WalkEnd::Stopped;
                return false;
            }
            if (!m_bOpen || pfnNext == nullptr)
            {
                return false;
            }
        }
        end = WalkEnd::Listed;
        return true;
    };

    // Whether a walk listed every reservation seen so far; it has added its
    // own to them.
    std::vector<DWORD> ids;
    const auto listsEverySeen = [&](const std::vector<ListedReservation>& walked)
    {
        ids.clear();
        for (const ListedReservation& reservation : walked)
        {
            ids.push_back(reservation.dwReserveID);
        }
        std::sort(ids.begin(), ids.end());
        const size_t nDistinct = static_cast<size_t>(std::unique(ids.begin(), ids.end()) - ids.begin());
        return nDistinct == (bSinceList ? m_seenReservations.size() : seen.size());
    };
    switch (magictv::WalkUntilAgreed<ListedReservation>(walkOnce, listsEverySeen, restart))
    {
    case magictv::Agreement::Agreed:
        return WalkEnd::Listed;
    case magictv::Agreement::Broken:
        return end;
    case magictv::Agreement::Unsettled:
        break;
    }
    return WalkEnd::Unsettled;
}

bool CmAgicTV::_GetReservationDate(RESERVEINFO* pInfo)
{
    tagTVMRESERVEINFO& record = pInfo->m_tvmReserve;
    const DWORD dwMask = record.dwContinue & 0xFF;
    if (dwMask == 0)
    {
        return true; // a one-off reservation keeps its dates
    }

    // The repeat counts as ended from the first second of its last date. A
    // last date the calendar refuses tells no end: the reservation keeps the
    // dates mAgicTV5 gave it, at which it can still meet a programme.
    CTime tLast;
    try
    {
        tLast = magictv::RepeatLastDate(record.dwContinue);
    }
    catch (const CAtlException&)
    {
        return true;
    }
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

    CTime tDate = tNow + CTimeSpan(nOffset * magictv::kDaySeconds);
    SYSTEMTIME stStart = record.stStart;
    SYSTEMTIME stEnd = record.stEnd;
    SetDate(stStart, tDate);
    if (bOvernight)
    {
        tDate += CTimeSpan(magictv::kDaySeconds);
    }
    SetDate(stEnd, tDate);
    // An occurrence on or after the last date is none: the repeat has ended
    // before it, as it ends for the later occurrences that matching counts.
    if (CTime(stStart.wYear, stStart.wMonth, stStart.wDay, stStart.wHour, stStart.wMinute, 0) >= tLast)
    {
        return false;
    }
    record.stStart = stStart;
    record.stEnd = stEnd;
    return true;
}

void CmAgicTV::_SortReserve()
{
    // By start, then end, moving the records' pointers. Records with equal
    // start and end keep the order they had, which is mAgicTV5's: the same
    // reservations give the same list every time, and FindReserve's "the last
    // identical reservation wins" names the last of them in mAgicTV5's order.
    std::vector<PROGRAMINFO*> programs = magictv::ListedPrograms(m_pReserveList);
    std::stable_sort(programs.begin(), programs.end(),
                     [](const PROGRAMINFO* pA, const PROGRAMINFO* pB) {
                         return pA->m_tStart < pB->m_tStart ||
                                (pA->m_tStart == pB->m_tStart && pA->m_tEnd < pB->m_tEnd);
                     });

    // Each record's display group flips between 2 and 3 with every new
    // weekday of the starts; Sunday's records are group 1.
    int nGroup = 2;
    int nPreviousWeekday = 1;
    POSITION pos = m_pReserveList->GetHeadPosition();
    for (PROGRAMINFO* pProgram : programs)
    {
        m_pReserveList->SetAt(pos, magictv::ToElement(pProgram));
        m_pReserveList->GetNext(pos);
        int nWeekday = pProgram->m_tStart.GetDayOfWeek();
        if (nWeekday < 0)
        {
            nWeekday = 0; // a start that cannot be broken down
        }
        if (nWeekday != nPreviousWeekday)
        {
            nPreviousWeekday = nWeekday;
            nGroup = nGroup == 2 ? 3 : 2;
        }
        pProgram->m_nDayGroup = nWeekday == 1 ? 1 : nGroup;
    }
}

void CmAgicTV::_ClearReserve()
{
    m_bListWhole = false;
    m_bListedBeforeFresh = false;
    m_bStationLookedUp = false;
    if (m_pReserveList == nullptr)
    {
        return;
    }
    for (PROGRAMINFO* pProgram : magictv::ListedPrograms(m_pReserveList))
    {
        delete pProgram;
    }
    delete m_pReserveList;
    m_pReserveList = nullptr;
}
