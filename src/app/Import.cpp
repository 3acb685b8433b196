// The import of one iEPG file: read the programme, class it against mAgicTV5's
// reservations, and make, update or refuse the reservation.
#include "app/YorvaneDlg.h"

#include "app/UpdateDlg.h"
#include "family/Tollam.h"
#include "iepg/TvpiFile.h"
#include "magictv/Records.h"
#include "magictv/mAgicTV.h"

#include "afx/Exception.h"

namespace
{

const wchar_t kUnreadable[] = L"iEPGファイルを読み取れません。";
const wchar_t kCannotReserve[] = L"予約重複等でmAgicTV5に予約できません。";
const wchar_t kNotChanged[] = L"mAgicTV5の予約を変更できませんでした。";
const wchar_t kScheduleLeftAlone[] =
    L"mAgicTV5の予約は済みましたが、ExSchedule.datを読み取れないため、このファイルは書き換えずにそのままにしました。";
const wchar_t kScheduleNotReplaced[] = L"mAgicTV5の予約は済みましたが、ExSchedule.datを書き換えられませんでした。"
                                       L"ほかのプログラムがこのファイルを開いていないか確認してください。";
const wchar_t kOver[] = L"予約内時間が過ぎています。";
const wchar_t kNotListed[] = L"mAgicTV5の予約一覧を読み取れないため、予約できません。";
const wchar_t kUnconfirmed[] = L"mAgicTV5から予約の確認がありませんでした。mAgicTV5の予約一覧を確認してください。";
const wchar_t kInputsUnread[] = L"mAgicTV5の外部入力の一覧を読み取れないため、予約できません。";
const wchar_t kMadeUnreadable[] =
    L"mAgicTV5に予約しましたが、その内容を読み取れませんでした。mAgicTV5の予約一覧を確認してください。";

} // namespace

void CYorvaneDlg::ImportTvpiFile(LPCWSTR lpszPath)
{
    // The file association passes the path in double quotes.
    CString strPath(lpszPath);
    strPath.Remove(L'"');

    PROGRAMINFO program;
    try
    {
        const CTvpiFile document(strPath);
        if (!document.IsRead())
        {
            // Missing, unreadable, or no iEPG file of a kind and version we
            // know: there is no programme to judge.
            ShowMessage(kUnreadable);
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
        ShowMessage(kUnreadable);
        return;
    }
    catch (const CAtlException&)
    {
        // Out-of-range or missing date and time lines: nothing is asked of
        // mAgicTV5 and nothing is stored.
        ShowMessage(L"iEPGファイルの番組日時を読み取れません。");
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
        ShowMessage(kCannotReserve);
    }
}

void CYorvaneDlg::ReserveProgramme(PROGRAMINFO* pProgram)
{
    PROGRAMINFO match;
    match = *pProgram;

    // A programme that is over needs no list to be told so.
    if (pProgram->m_tEnd <= CTime::GetCurrentTime())
    {
        ShowMessage(kOver);
        return;
    }
    m_pmAgicTV->GetReserveList();
    switch (m_pmAgicTV->FindReserve(&match))
    {
    case CmAgicTV::kReserveOver:
        ShowMessage(kOver);
        break;
    case CmAgicTV::kReserveNoInput:
        ShowMessage(kInputsUnread);
        break;
    case CmAgicTV::kReserveFree:
    {
        // Only mAgicTV5's whole list can tell that a programme is free: a
        // part of it would book again what is booked already.
        if (!m_pmAgicTV->ReserveListIsWhole())
        {
            ShowMessage(kNotListed);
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
            ShowMessage(kMadeUnreadable);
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
                ShowMessage(kMadeUnreadable);
            }
            ReportScheduleWrite();
            break;
        }
        // A cancel, or mAgicTV5's own refusal in its window, needs no word.
        if (m_pmAgicTV->LastRegistration() == CmAgicTV::Registration::NotListed)
        {
            ShowMessage(kNotListed);
        }
        else if (m_pmAgicTV->LastRegistration() == CmAgicTV::Registration::NoInput)
        {
            ShowMessage(kInputsUnread);
        }
        else if (m_pmAgicTV->LastRegistration() == CmAgicTV::Registration::Unconfirmed)
        {
            ShowMessage(kUnconfirmed);
        }
        break;
    }
    case CmAgicTV::kReservedOnce:
    case CmAgicTV::kReservedWeekly:
        UpdateTvpiReserve(pProgram, &match);
        break;
    default:
        ShowMessage(kCannotReserve);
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
        ShowMessage(kScheduleLeftAlone);
    }
    else if (m_pmAgicTV->ScheduleNotReplaced())
    {
        ShowMessage(kScheduleNotReplaced);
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
            ShowMessage(kNotChanged);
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
        ShowMessage(kNotChanged);
    }
}
