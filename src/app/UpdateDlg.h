// CUpdateDlg: shown when the file describes a programme mAgicTV5 has reserved
// already. It sets the reservation as mAgicTV5 holds it beside the texts from
// the file, lets the user edit the new title and description, and tells the
// caller which way the update should go.
#pragma once

#include "afx/Dialog.h"
#include "afx/String.h"

struct PROGRAMINFO;

class CUpdateDlg : public CDialog
{
    DECLARE_DYNAMIC(CUpdateDlg)

public:
    explicit CUpdateDlg(CWnd* pParent = nullptr);

    CString m_strDispStation;
    CString m_strDispChannel;
    CString m_strDispPeriod;
    CString m_strDispWeek;
    CString m_strCurTitle;
    CString m_strCurInfo;
    CString m_strNewTitle;
    CString m_strNewInfo;
    // The reservation found and the programme read from the file; neither is
    // owned. The programme receives the edited texts however the dialog ends.
    PROGRAMINFO* m_pCurrent;
    PROGRAMINFO* m_pNew;
    // The dialog was left with "mAgicTvの予約変更を開く".
    bool m_bOpenModifyDlg;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    void OnBnClickedOpenModify();
};
