// The writing half of CmAgicTV: new reservations, changes, stops and
// deletions. Every change mAgicTV5 accepts is followed by the schedule file:
// an entry written for a new or changed reservation, a sweep after a deletion.
#include "magictv/mAgicTV.h"

#include "magictv/Records.h"
#include "magictv/VendorApi.h"

#include "afx/Thread.h"
#include "afx/Time.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{

// mAgicTV5's new-reservation window and its confirming button.
const wchar_t kNewReservationCaption[] = L"新規予約";

// How long the confirming thread sleeps between two looks for the window.
constexpr DWORD kConfirmPollMs = 5;

// The top-level new-reservation windows of this process: mAgicTV5 shows the
// one of a registration from inside its call. A window of another process
// (mAgicTV5's own, opened by the user) is never this registration's.
std::vector<HWND> OwnNewReservationWindows()
{
    std::vector<HWND> windows;
    for (HWND hWnd = ::FindWindowExW(nullptr, nullptr, nullptr, kNewReservationCaption); hWnd != nullptr;
         hWnd = ::FindWindowExW(nullptr, hWnd, nullptr, kNewReservationCaption))
    {
        DWORD dwProcessId = 0;
        ::GetWindowThreadProcessId(hWnd, &dwProcessId);
        if (dwProcessId == ::GetCurrentProcessId())
        {
            windows.push_back(hWnd);
        }
    }
    return windows;
}

// What SetReserve shares with its confirming thread: the new-reservation
// windows that were there before the registration (none of them is its own),
// and the word to stop, given once the registration is over.
struct NewReserveConfirmation
{
    std::vector<HWND> before;
    std::atomic<bool> bStop{false};
};

// The confirming thread of one SetReserve, stopped and waited for before the
// call returns: it never presses a window that shows later.
class NewReserveConfirmer
{
public:
    NewReserveConfirmer() = default;
    ~NewReserveConfirmer() { Stop(); }
    NewReserveConfirmer(const NewReserveConfirmer&) = delete;
    NewReserveConfirmer& operator=(const NewReserveConfirmer&) = delete;

    bool Start(AFX_THREADPROC pfnProc)
    {
        m_confirmation.before = OwnNewReservationWindows();
        m_pThread = AfxBeginThread(pfnProc, &m_confirmation, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        if (!m_pThread)
        {
            return false;
        }
        m_pThread->m_bAutoDelete = FALSE;
        m_pThread->ResumeThread();
        return true;
    }

    void Stop()
    {
        if (!m_pThread)
        {
            return;
        }
        m_confirmation.bStop = true;
        ::WaitForSingleObject(m_pThread->m_hThread, INFINITE);
        delete m_pThread;
        m_pThread = nullptr;
    }

private:
    NewReserveConfirmation m_confirmation;
    CWinThread* m_pThread = nullptr;
};

// Whether the reservation mAgicTV5 holds is where the list showed the
// programme: on its input, at its start, or, for a weekly one, on its
// weekdays at its time of day (the list dates it at its next occurrence).
bool IsWhereListed(const tagTVMRESERVEINFO& held, const PROGRAMINFO& listed)
{
    struct tm start = {};
    if (held.ChannelInfo.dwChannel != listed.m_dwChannel || listed.m_tStart.GetLocalTm(&start) == nullptr ||
        held.stStart.wHour != start.tm_hour || held.stStart.wMinute != start.tm_min)
    {
        return false;
    }
    const DWORD dwMask = listed.m_dwContinue & 0xFF;
    if (dwMask != 0)
    {
        return (held.dwContinue & 0xFF) == dwMask;
    }
    return (held.dwContinue & 0xFF) == 0 && held.stStart.wYear == start.tm_year + 1900 &&
           held.stStart.wMonth == start.tm_mon + 1 && held.stStart.wDay == start.tm_mday;
}

} // namespace

bool CmAgicTV::_MakeWorkingRecord(RESERVEINFO* pReserve, PROGRAMINFO* pProgram)
{
    _ClerTvmReserveInfo(&pReserve->m_tvmReserve);
    return _SetReserveInfo(pReserve, pProgram);
}

UINT __cdecl CmAgicTV::NewReserveConfirmProc(LPVOID pParam)
{
    NewReserveConfirmation* pConfirmation = static_cast<NewReserveConfirmation*>(pParam);
    while (!pConfirmation->bStop)
    {
        for (HWND hWnd : OwnNewReservationWindows())
        {
            const std::vector<HWND>& before = pConfirmation->before;
            if (std::find(before.begin(), before.end(), hWnd) != before.end())
            {
                continue;
            }
            // The button may not be made yet: the next look finds it.
            HWND hOk = ::GetDlgItem(hWnd, IDOK);
            if (hOk && !pConfirmation->bStop)
            {
                ::PostMessageW(hOk, BM_CLICK, 0, 0);
                return 0;
            }
        }
        ::Sleep(kConfirmPollMs);
    }
    return 0;
}

bool CmAgicTV::SetReserve(PROGRAMINFO* pProgram)
{
    m_registration = Registration::NotMade;
    if (!CheckReserve(pProgram, nullptr))
    {
        if (m_bInputsUnread)
        {
            m_registration = Registration::NoInput;
        }
        return false;
    }

    RESERVEINFO reserve;
    if (!_MakeWorkingRecord(&reserve, pProgram))
    {
        m_registration = Registration::NoInput;
        return false;
    }
    reserve.m_tvmReserve.dwMode = static_cast<DWORD>(pProgram->m_nMode + 1);
    reserve.m_tvmReserve.bOption = pProgram->m_bOption ? 1 : 0;

    // Presses OK in mAgicTV5's window once it shows.
    NewReserveConfirmer confirmer;
    if (!confirmer.Start(&CmAgicTV::NewReserveConfirmProc))
    {
        return false;
    }
    const bool bMade = _SetReservation(&reserve, true);
    confirmer.Stop();
    return bMade;
}

bool CmAgicTV::SetReserveDlg(PROGRAMINFO* pProgram)
{
    m_registration = Registration::NotMade;
    RESERVEINFO reserve;
    if (!_MakeWorkingRecord(&reserve, pProgram))
    {
        // Never booked on an input that no trusted list holds.
        m_registration = m_bOpen ? Registration::NoInput : Registration::NotMade;
        return false;
    }
    if (!_SetReservation(&reserve, true))
    {
        return false;
    }
    _SetProgramInfo(pProgram, &reserve);
    return true;
}

bool CmAgicTV::_PrepareUpdate(RESERVEINFO* pReserve, PROGRAMINFO* pProgram)
{
    m_bChangeCancelled = false;
    m_bListedBeforeFresh = false;
    // The reservation the programme was found as, as mAgicTV5 holds it now
    // (its ID, mode and option among it), then the programme's own fields
    // over it. It stays on its own input: the station's preset may have moved
    // since, and another station's reservation may sit on that input at that
    // time. Without it there is nothing to change: a change is never sent
    // under ID 0, nor to another reservation.
    if (pProgram->m_dwReserveID != 0)
    {
        // mAgicTV5 renumbers its reservations: by now the ID may name another
        // one. It is the reservation found only while it is where the list
        // showed it.
        pReserve->m_strStation = pProgram->m_strStation;
        if (!_FindReservation(pProgram->m_dwReserveID, pReserve) || !IsWhereListed(pReserve->m_tvmReserve, *pProgram))
        {
            return false;
        }
    }
    else
    {
        // The family's tools name a reservation by its input and start.
        if (!_MakeWorkingRecord(pReserve, pProgram) || !_FindReservation(pReserve))
        {
            return false;
        }
    }
    // Its own input: whether the station's can be read does not matter.
    const tagTVCHANNELINFO channel = pReserve->m_tvmReserve.ChannelInfo;
    _SetReserveInfo(pReserve, pProgram);
    pReserve->m_tvmReserve.ChannelInfo = channel;
    return true;
}

bool CmAgicTV::UpdateResere(PROGRAMINFO* pProgram)
{
    RESERVEINFO reserve;
    return _PrepareUpdate(&reserve, pProgram) && _UpdateContinueReservation(&reserve);
}

bool CmAgicTV::UpdateReserveDlg(PROGRAMINFO* pProgram)
{
    RESERVEINFO reserve;
    if (!_PrepareUpdate(&reserve, pProgram) || !_UpdateContinueReservationDlg(&reserve))
    {
        return false;
    }
    // The reservation as the user left it in mAgicTV5's dialog.
    _SetProgramInfo(pProgram, &reserve);
    return true;
}

bool CmAgicTV::DeleteReserve(PROGRAMINFO* pProgram)
{
    m_bListedBeforeFresh = false;
    const CTime tNow = CTime::GetCurrentTime();
    if (pProgram->m_tStart < tNow)
    {
        // Started: its recording may be running, so stop it first. A one-off
        // reservation stays in mAgicTV5 with its entry; a weekly one goes.
        const bool bStopped = _StopRecoding(pProgram->m_dwReserveID);
        if ((pProgram->m_dwContinue & 0xFF) == 0)
        {
            return bStopped;
        }
    }
    return _DeleteReservation(pProgram->m_dwReserveID);
}

bool CmAgicTV::_RecordAccepted(DWORD dwResult, RESERVEINFO* pReserve)
{
    if (dwResult != 0)
    {
        return false;
    }
    _SetExSchedule(pReserve);
    return true;
}

bool CmAgicTV::_UpdateContinueReservation(RESERVEINFO* pReserve)
{
    if (!m_bOpen)
    {
        return false;
    }
    auto pfn = tv::GetEntry<tv::TvmModifyReservation>(m_hTvmCtl.get());
    tagTVMRESERVEINFO* pInfo = &pReserve->m_tvmReserve;
    return pfn && _RecordAccepted(pfn(m_hTvm, pInfo->dwReserveID, pInfo), pReserve);
}

bool CmAgicTV::_UpdateContinueReservationDlg(RESERVEINFO* pReserve)
{
    if (!m_bOpen)
    {
        return false;
    }
    auto pfn = tv::GetEntry<tv::TvmOpenModifyReservationDialog>(m_hTvmCtl.get());
    if (!pfn)
    {
        return false;
    }
    tagTVMRESERVEINFO* pInfo = &pReserve->m_tvmReserve;
    const DWORD dwResult = pfn(m_hTvm, pInfo->dwReserveID, pInfo);
    // mAgicTV5 documents one meaning of a non-zero answer from its change
    // dialog: the user did not confirm it.
    m_bChangeCancelled = dwResult != 0;
    return _RecordAccepted(dwResult, pReserve);
}

bool CmAgicTV::_UpdateRecoding(RESERVEINFO* pReserve)
{
    if (!m_bOpen)
    {
        return false;
    }
    auto pfn = tv::GetEntry<tv::TvmModifyRunningReservation>(m_hTvmCtl.get());
    tagTVMRESERVEINFO* pInfo = &pReserve->m_tvmReserve;
    return pfn && _RecordAccepted(pfn(m_hTvm, 1, pInfo->dwReserveID, pInfo), pReserve);
}

bool CmAgicTV::_StopRecoding(unsigned long ulReserveID)
{
    if (!m_bOpen)
    {
        return false;
    }
    auto pfnStop = tv::GetEntry<tv::TvmStopReservation>(m_hTvmCtl.get());
    return pfnStop && pfnStop(m_hTvm, 0, static_cast<DWORD>(ulReserveID)) == 0;
}

bool CmAgicTV::_DeleteReservation(unsigned long ulReserveID)
{
    if (!m_bOpen)
    {
        return false;
    }
    auto pfnDelete = tv::GetEntry<tv::TvmDeleteReservation>(m_hTvmCtl.get());
    if (!pfnDelete || pfnDelete(m_hTvm, static_cast<DWORD>(ulReserveID)) != 0)
    {
        return false;
    }
    // Gone: a listing without it is whole, and its line goes.
    m_seenReservations.erase(static_cast<DWORD>(ulReserveID));
    RESERVEINFO gone;
    gone.m_tvmReserve.dwReserveID = static_cast<DWORD>(ulReserveID);
    _DeleteExSchedule(&gone);
    return true;
}
