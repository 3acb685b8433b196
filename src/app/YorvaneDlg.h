// CYorvaneDlg: the program's only top-level window. It owns the connection to
// mAgicTV5 for its whole life, checks at start that mAgicTV5 can be used, and
// takes the files that later starts hand over.
#pragma once

#include "afx/Dialog.h"
#include "afx/String.h"

class CmAgicTV;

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

    // Every message of this dialog: caption "Yorvane", information icon.
    void ShowMessage(LPCWSTR lpszText);

    HICON m_hIcon;
    CmAgicTV* m_pmAgicTV;
};
