// The writing half of CmAgicTV: new reservations, changes, stops and
// deletions. Every change mAgicTV5 accepts is followed by the schedule file:
// an entry written for a new or changed reservation, a sweep after a deletion.
#include "magictv/mAgicTV.h"

#include "magictv/EntryPoints.h"
#include "magictv/Records.h"

#include "afx/Thread.h"
#include "afx/Time.h"

namespace
{

// The search for mAgicTV5's window and its button is bounded by tries, not by
// time.
constexpr int kMaxTries = 500000;

// mAgicTV5's new-reservation window and its confirming button.
const wchar_t kNewReservationCaption[] = L"新規予約";

} // namespace

void CmAgicTV::_MakeWorkingRecord(RESERVEINFO* pReserve, PROGRAMINFO* pProgram)
{
    _ClerTvmReserveInfo(&pReserve->m_tvmReserve);
    _SetReserveInfo(pReserve, pProgram);
}

UINT __cdecl CmAgicTV::NewReserveConfirmProc(LPVOID)
{
    HWND hWnd = nullptr;
    for (int n = 0; n < kMaxTries && !hWnd; ++n)
        hWnd = ::FindWindowW(nullptr, kNewReservationCaption);
    if (!hWnd)
        return 0;
    HWND hOk = nullptr;
    for (int n = 0; n < kMaxTries && !hOk; ++n)
        hOk = ::GetDlgItem(hWnd, IDOK);
    if (!hOk)
        return 0;
    ::PostMessageW(hOk, BM_CLICK, 0, 0);
    return 0;
}

bool CmAgicTV::SetReserve(PROGRAMINFO* pProgram)
{
    if (!CheckReserve(pProgram, nullptr))
        return false;

    RESERVEINFO reserve;
    _MakeWorkingRecord(&reserve, pProgram);
    reserve.m_tvmReserve.dwMode = static_cast<DWORD>(pProgram->m_nMode + 1);
    reserve.m_tvmReserve.bOption = pProgram->m_bOption ? 1 : 0;

    // Presses OK in mAgicTV5's window once it shows; nobody waits for it.
    if (!AfxBeginThread(&CmAgicTV::NewReserveConfirmProc, nullptr))
        return false;
    _SetReservation(&reserve, true);
    return true;
}

bool CmAgicTV::SetReserveDlg(PROGRAMINFO* pProgram)
{
    RESERVEINFO reserve;
    _MakeWorkingRecord(&reserve, pProgram);
    if (!_SetReservation(&reserve, true))
        return false;
    _SetProgramInfo(pProgram, &reserve);
    return true;
}

bool CmAgicTV::_PrepareUpdate(RESERVEINFO* pReserve, PROGRAMINFO* pProgram)
{
    m_bChangeCancelled = false;
    _MakeWorkingRecord(pReserve, pProgram);
    // The reservation as mAgicTV5 holds it (its ID, mode and option among
    // it), then the programme's own fields over it. Without one there is
    // nothing to change: a change is never sent under ID 0.
    if (!_FindReservation(pReserve))
        return false;
    _SetReserveInfo(pReserve, pProgram);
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
        return false;
    // The reservation as the user left it in mAgicTV5's dialog.
    _SetProgramInfo(pProgram, &reserve);
    return true;
}

bool CmAgicTV::DeleteReserve(PROGRAMINFO* pProgram)
{
    const CTime tNow = CTime::GetCurrentTime();
    if (pProgram->m_tStart < tNow)
    {
        // Started: its recording may be running, so stop it first. A one-off
        // reservation stays in mAgicTV5 with its entry; a weekly one goes.
        const bool bStopped = _StopRecoding(pProgram->m_dwReserveID);
        if ((pProgram->m_dwContinue & 0xFF) == 0)
            return bStopped;
    }
    return _DeleteReservation(pProgram->m_dwReserveID);
}

bool CmAgicTV::_RecordAccepted(DWORD dwResult, RESERVEINFO* pReserve)
{
    if (dwResult != 0)
        return false;
    _SetExSchedule(pReserve);
    return true;
}

bool CmAgicTV::_UpdateContinueReservation(RESERVEINFO* pReserve)
{
    if (!m_bOpen)
        return false;
    auto pfn = tv::GetEntry<tv::TvmModifyReservation>(m_hTvmCtl);
    tagTVMRESERVEINFO* pInfo = &pReserve->m_tvmReserve;
    return pfn && _RecordAccepted(pfn(m_hTvm, pInfo->dwReserveID, pInfo), pReserve);
}

bool CmAgicTV::_UpdateContinueReservationDlg(RESERVEINFO* pReserve)
{
    if (!m_bOpen)
        return false;
    auto pfn = tv::GetEntry<tv::TvmOpenModifyReservationDialog>(m_hTvmCtl);
    if (!pfn)
        return false;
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
        return false;
    auto pfn = tv::GetEntry<tv::TvmModifyRunningReservation>(m_hTvmCtl);
    tagTVMRESERVEINFO* pInfo = &pReserve->m_tvmReserve;
    return pfn && _RecordAccepted(pfn(m_hTvm, 1, pInfo->dwReserveID, pInfo), pReserve);
}

bool CmAgicTV::_StopRecoding(unsigned long ulReserveID)
{
    if (!m_bOpen)
        return false;
    auto pfnStop = tv::GetEntry<tv::TvmStopReservation>(m_hTvmCtl);
    return pfnStop && pfnStop(m_hTvm, 0, static_cast<DWORD>(ulReserveID)) == 0;
}

bool CmAgicTV::_DeleteReservation(unsigned long ulReserveID)
{
    if (!m_bOpen)
        return false;
    auto pfnDelete = tv::GetEntry<tv::TvmDeleteReservation>(m_hTvmCtl);
    if (!pfnDelete || pfnDelete(m_hTvm, static_cast<DWORD>(ulReserveID)) != 0)
        return false;
    _DeleteExSchedule(nullptr);
    return true;
}
