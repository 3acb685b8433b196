// CYorvaneDlg: the program's only top-level window. It owns the connection to
// mAgicTV5 for its whole life, checks at start that mAgicTV5 can be used, and
// takes the files that later starts hand over.
#pragma once

#include "afx/Dialog.h"
#include "afx/String.h"

#include <deque>

class CmAgicTV;
struct PROGRAMINFO;

class CYorvaneDlg : public CDialog
{
public:
    explicit CYorvaneDlg(CWnd* pParent = nullptr);
    ~CYorvaneDlg() override;

    // The command line of the start; empty without an argument.
    CString m_strFilePath;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;
    void OnDestroy() override;
    BOOL OnCopyData(HWND hWndFrom, COPYDATASTRUCT* pCopyDataStruct) override;

    void OnBnClickedOk();

    // Imports the file and then every file handed over meanwhile, one after
    // the other.
    void ImportFiles(const CString& strFirst);
    // Reads one iEPG file (the path may stand in double quotes) and makes,
    // updates or refuses its reservation, telling the user why when nothing
    // is done.
    void ImportTvpiFile(LPCWSTR lpszPath);
    // The import's part with mAgicTV5: classes the programme against its
    // reservations and makes or updates the reservation. Raises
    // CAtlException when mAgicTV5 hands out a date the calendar refuses.
    void ReserveProgramme(PROGRAMINFO* pProgram);
    // Runs the update dialog for a programme reserved already, and the update
    // the user chose; tells the user when mAgicTV5 did not take the change.
    void UpdateTvpiReserve(PROGRAMINFO* pNew, PROGRAMINFO* pCurrent);
    // Records in mAgicTV5's preset table which input serves the station.
    void RememberStationInput(const PROGRAMINFO& program);
    // After a reservation made or changed: tells the user when the schedule
    // file was left as it was because it could not be read.
    void ReportScheduleLeftAlone();

    // Every message of this dialog: caption "Yorvane", information icon.
    void ShowMessage(LPCWSTR lpszText);

    HICON m_hIcon;
    CmAgicTV* m_pmAgicTV;

    // An import shows windows and waits for mAgicTV5 while the thread keeps
    // dispatching messages, so a later start can hand a file over in the
    // middle of it. Such a file waits here until the running import is done:
    // two imports never share mAgicTV5's pending answer.
    bool m_bImporting;
    std::deque<CString> m_pendingFiles;
};
