// CYorvaneDlg: the program's only top-level window. It owns the connection to
// mAgicTV5 for its whole life, checks at start that mAgicTV5 can be used, and
// takes the files that later starts hand over.
#pragma once

#include "afx/Dialog.h"
#include "afx/String.h"

#include <deque>
#include <vector>

class CmAgicTV;
struct PROGRAMINFO;

class CYorvaneDlg : public CDialog
{
public:
    // startFiles: the files the start names, in order; none without an
    // argument. A start with files never shows the dialog: it is made without
    // its controls, and closes once the files have been dealt with.
    explicit CYorvaneDlg(std::vector<CString> startFiles = {}, CWnd* pParent = nullptr);
    ~CYorvaneDlg() override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;
    void OnDestroy() override;
    BOOL OnCopyData(HWND hWndFrom, COPYDATASTRUCT* pCopyDataStruct) override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnBnClickedOk();
    void OnBnClickedUnregister();
    // Fills the dialog's state lines: which program opens each kind for this
    // user now, where Yorvane is registered, and what OK will do.
    void ShowRegistrationState();

    // Imports every waiting file, one after the other, files handed over
    // meanwhile included.
    void ImportFiles();
    // Moves the files that later starts left in the queue, while the dialog
    // takes files, to the waiting ones; true when there were any.
    bool TakeQueuedFiles();
    // Stops taking files from later starts; a file taken already is imported
    // first. Called before the dialog ends.
    void StopTakingFiles();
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
    // file was left as it was, because it could not be read or replaced.
    void ReportScheduleWrite();

    // Brings the dialog (restored when minimised), or the window it shows,
    // to the front; nothing while the dialog is not shown.
    void ComeForward();

    // Every message of this dialog: caption "Yorvane", information icon.
    // During an import the message names the file imported.
    void ShowMessage(LPCWSTR lpszText);

    // Its icons and the about box's item in the system menu, for the dialog
    // that is shown.
    void DressForShowing();

    const std::vector<CString> m_startFiles;
    HICON m_hIcon;
    CmAgicTV* m_pmAgicTV;

    // A later start's files are taken only once mAgicTV5 is connected and
    // usable, and until the dialog ends.
    bool m_bTaking;
    // A handed-over file is taken and answered at once, and imported after
    // the message has returned: the later start never waits for an import,
    // and mAgicTV5 is never called inside another process's sent message.
    // An import shows windows and waits for mAgicTV5 while the thread keeps
    // dispatching messages, so a later start can hand a file over in the
    // middle of it. Such a file waits here until the running import is done:
    // two imports never share mAgicTV5's pending answer.
    bool m_bImporting;
    std::deque<CString> m_pendingFiles;
    // The file being imported, without quotes; empty between imports.
    CString m_strImportFile;
};
