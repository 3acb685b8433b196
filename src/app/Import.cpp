// The import of one iEPG file: read the programme, class it against mAgicTV5's
// reservations, and make, update or refuse the reservation.
#include "app/YorvaneDlg.h"

#include "app/UpdateDlg.h"
#include "family/Tollam.h"
#include "iepg/TvpiFile.h"
#include "magictv/Records.h"
#include "magictv/mAgicTV.h"

#include "afx/Exception.h"

void CYorvaneDlg::ImportTvpiFile(LPCWSTR lpszPath)
{
    // The file association passes the path in double quotes.
    CString strPath(lpszPath);
    strPath.Remove(L'"');

    PROGRAMINFO program;
    try
    {
        const CTvpiFile document(strPath);
        program.m_strStation = document.GetStation();
        program.m_strTitle = document.GetTitle();
        program.m_strDescription = document.GetDescription();
        program.m_tStart = document.m_tStart;
        program.m_tEnd = document.m_tEnd;
        program.m_dwGenre = document.GetGenre();
    }
    catch (const CFileException&)
    {
        // A read that failed part-way: the file counts as unreadable, and its
        // programme, with no times, is over.
        program = PROGRAMINFO();
    }
    catch (const CAtlException&)
    {
        // Out-of-range or missing date and time lines: nothing is asked of
        // mAgicTV5 and nothing is stored.
        ShowMessage(L"iEPGファイルの番組日時を読み取れません。");
        return;
    }

    PROGRAMINFO match;
    match = program;

    unsigned int verdict;
    try
    {
        m_pmAgicTV->GetReserveList();
        verdict = m_pmAgicTV->FindReserve(&match);
    }
    catch (const CAtlException&)
    {
        // mAgicTV5 handed out a reservation whose date the calendar refuses:
        // nothing can be decided against that list.
        verdict = CmAgicTV::kReserveNotOpen;
    }

    switch (verdict)
    {
    case CmAgicTV::kReserveOver:
        ShowMessage(L"予約内時間が過ぎています。");
        break;
    case CmAgicTV::kReserveFree:
        if (m_pmAgicTV->SetReserveDlg(&program))
            RememberStationInput(program);
        break;
    case CmAgicTV::kReservedOnce:
    case CmAgicTV::kReservedWeekly:
        UpdateTvpiReserve(&program, &match);
        break;
    default:
        ShowMessage(L"予約重複等でmAgicTV5に予約できません。");
        break;
    }
}

void CYorvaneDlg::RememberStationInput(const PROGRAMINFO& program)
{
    // The next file of the station finds its input by itself. An entry that
    // holds that input already is not written again.
    DWORD dwChannel = 0xFFFFFFFF;
    GetExtTableValue(program.m_strStation, &dwChannel);
    if (dwChannel != program.m_dwChannel)
        SetExtTableValue(program.m_strStation, program.m_dwChannel);
}

void CYorvaneDlg::UpdateTvpiReserve(PROGRAMINFO* pNew, PROGRAMINFO* pCurrent)
{
    CUpdateDlg dlg;
    dlg.m_pCurrent = pCurrent;
    dlg.m_pNew = pNew;
    if (dlg.DoModal() != IDOK)
        return;

    pCurrent->m_strTitle = pNew->m_strTitle;
    pCurrent->m_strDescription = pNew->m_strDescription;

    if (!dlg.m_bOpenModifyDlg)
    {
        m_pmAgicTV->UpdateResere(pNew);
        return;
    }
    if (m_pmAgicTV->UpdateReserveDlg(pCurrent))
    {
        CTollam tollam;
        tollam.SetExternalPreset(pCurrent->m_strStation, pCurrent->m_dwChannel);
    }
}
