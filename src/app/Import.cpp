// The import of one iEPG file: read the programme, class it against mAgicTV5's
// reservations, and make, update or refuse the reservation.
#include "app/YorvaneDlg.h"

#include "app/FileLook.h"
#include "app/Messages.h"
#include "app/UpdateDlg.h"
#include "family/Tollam.h"
#include "iepg/TvpiFile.h"
#include "magictv/Records.h"
#include "magictv/mAgicTV.h"

#include "afx/Exception.h"
#include "afx/ScopeExit.h"

#include <vector>

void CYorvaneDlg::ImportTvpiFile(LPCWSTR lpszPath)
{
    // The file association passes the path in double quotes.
    CString strPath(lpszPath);
    strPath.Remove(L'"');
    // Every message of this import names its file.
    m_strImportFile = strPath;
    const auto done = afx::OnScopeExit([this] { m_strImportFile.Empty(); });

    PROGRAMINFO program;
    try
    {
        const CTvpiFile document(strPath);
        if (!document.IsRead())
        {
            // Missing, unreadable, or no iEPG file of a kind and version we
            // know: there is no programme to judge.
            ShowMessage(messages::Unreadable(LookAtFile(strPath)));
            return;
        }
        program.m_strStation = document.GetStation();
        program.m_strTitle = document.GetTitle();
        program.m_strDescription = document.GetDescription();
        program.m_tStart = document.m_tStart;
        program.m_tEnd = document.m_tEnd;
        program.m_dwGenre = document.GetGenre();
    }
    catch (const CFileException&)
    {
        // A read that failed part-way.
        ShowMessage(messages::Unreadable(FileLook::ReadFailed));
        return;
    }
    catch (const CAtlException&)
    {
        // Out-of-range or missing date and time lines: nothing is asked of
        // mAgicTV5 and nothing is stored.
        ShowMessage(messages::UnreadableTimes());
        return;
    }

    try
    {
        ReserveProgramme(&program);
    }
    catch (const CAtlException&)
    {
        // mAgicTV5 handed out a reservation whose date the calendar refuses
        // where nothing can be decided or changed without it.
        ShowMessage(messages::ImpossibleDate());
    }
}

void CYorvaneDlg::ReserveProgramme(PROGRAMINFO* pProgram)
{
    PROGRAMINFO match;
    match = *pProgram;

    // A programme that is over needs no list to be told so.
    if (pProgram->m_tEnd <= CTime::GetCurrentTime())
    {
        ShowMessage(messages::ProgrammeOver(*pProgram));
        return;
    }
    m_pmAgicTV->GetReserveList();
    switch (m_pmAgicTV->FindReserve(&match))
    {
    case CmAgicTV::kReserveOver:
        ShowMessage(messages::ProgrammeOver(*pProgram));
        break;
    case CmAgicTV::kReserveNoInput:
        ShowMessage(messages::InputsUnread());
        break;
    case CmAgicTV::kReserveFree:
    {
        // Only mAgicTV5's whole list can tell that a programme is free: a
        // part of it would book again what is booked already.
        if (!m_pmAgicTV->ReserveListIsWhole())
        {
            ShowMessage(messages::NotListed());
            break;
        }
        bool bMade = false;
        try
        {
            bMade = m_pmAgicTV->SetReserveDlg(pProgram);
        }
        catch (const CAtlException&)
        {
            // Raised while the reservation mAgicTV5 made was read back: it
            // exists all the same, and the user is told so.
            if (m_pmAgicTV->LastRegistration() != CmAgicTV::Registration::Made)
            {
                throw;
            }
            ShowMessage(messages::MadeUnreadable());
            break;
        }
        if (bMade)
        {
            // The input the reservation was made on, which the user may have
            // changed in mAgicTV5's window; not when the station's preset
            // could not be looked up and the first input stood in for it,
            // nor when the reservation was recorded as asked, its input
            // unseen.
            if (m_pmAgicTV->StationInputKnown() && m_pmAgicTV->LastRegistration() == CmAgicTV::Registration::Made)
            {
                RememberStationInput(*pProgram);
            }
            if (m_pmAgicTV->LastRegistration() == CmAgicTV::Registration::MadeAsAsked)
            {
                ShowMessage(messages::MadeUnreadable());
            }
            ReportScheduleWrite();
            break;
        }
        // A cancel, or mAgicTV5's own refusal in its window, needs no word.
        if (m_pmAgicTV->LastRegistration() == CmAgicTV::Registration::NotListed)
        {
            ShowMessage(messages::NotListed());
        }
        else if (m_pmAgicTV->LastRegistration() == CmAgicTV::Registration::NoInput)
        {
            ShowMessage(messages::InputsUnread());
        }
        else if (m_pmAgicTV->LastRegistration() == CmAgicTV::Registration::Unconfirmed)
        {
            ShowMessage(messages::Unconfirmed());
        }
        break;
    }
    case CmAgicTV::kReservedOnce:
    case CmAgicTV::kReservedWeekly:
        UpdateTvpiReserve(pProgram, &match);
        break;
    case CmAgicTV::kReserveCollides:
    {
        // Every reservation in the way, whoever made it; FindReserve's copy
        // of the first should the list not tell them again.
        PROGRAMINFO probe;
        probe = *pProgram;
        std::vector<PROGRAMINFO> collisions = m_pmAgicTV->GetCollisionList(&probe);
        if (collisions.empty())
        {
            collisions.emplace_back();
            collisions.back() = match;
        }
        ShowMessage(messages::Collides(*pProgram, collisions));
        break;
    }
    default:
        ShowMessage(messages::NotConnected());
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
    {
        SetExtTableValue(program.m_strStation, program.m_dwChannel);
    }
}

void CYorvaneDlg::ReportScheduleWrite()
{
    if (m_pmAgicTV->ScheduleLeftAlone())
    {
        ShowMessage(messages::ScheduleLeftAlone());
    }
    else if (m_pmAgicTV->ScheduleNotReplaced())
    {
        ShowMessage(messages::ScheduleNotReplaced());
    }
}

void CYorvaneDlg::UpdateTvpiReserve(PROGRAMINFO* pNew, PROGRAMINFO* pCurrent)
{
    CUpdateDlg dlg;
    dlg.m_pCurrent = pCurrent;
    dlg.m_pNew = pNew;
    if (dlg.DoModal() != IDOK)
    {
        return;
    }

    pCurrent->m_strTitle = pNew->m_strTitle;
    pCurrent->m_strDescription = pNew->m_strDescription;

    // Both ways change the reservation as it was found, which carries its
    // repeat word and kind; the file's programme knows neither.
    if (!dlg.m_bOpenModifyDlg)
    {
        if (m_pmAgicTV->UpdateResere(pCurrent))
        {
            ReportScheduleWrite();
        }
        else
        {
            ShowMessage(messages::NotChanged(*pCurrent));
        }
        return;
    }
    if (m_pmAgicTV->UpdateReserveDlg(pCurrent))
    {
        CTollam tollam;
        tollam.SetExternalPreset(pCurrent->m_strStation, pCurrent->m_dwChannel);
        ReportScheduleWrite();
    }
    else if (!m_pmAgicTV->ChangeCancelled())
    {
        // The user's own cancel in mAgicTV5's window needs no word.
        ShowMessage(messages::NotChanged(*pCurrent));
    }
}
