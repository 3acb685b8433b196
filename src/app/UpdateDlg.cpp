/*
 * Shows a found reservation beside the file's programme and hands the edited texts back. The
 * caller sets m_pCurrent and m_pNew before DoModal; OnInitDialog copies their texts into the
 * display strings, DoDataExchange moves those to and from the controls, and OnDestroy writes the
 * new title and description to m_pNew. After IDOK, m_bOpenModifyDlg tells which way the user
 * accepted.
 */
#include "app/UpdateDlg.h"

#include "app/Messages.h"
#include "magictv/Records.h"
#include "moji/Moji.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CUpdateDlg, CDialog)

CUpdateDlg::CUpdateDlg(CWnd* pParent)
    : CDialog(IDD_UPDATE_DIALOG, pParent), m_pCurrent(nullptr), m_pNew(nullptr), m_bOpenModifyDlg(false)
{
}

void CUpdateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STATION, m_strDispStation);
    DDX_Text(pDX, IDC_CHANNEL, m_strDispChannel);
    DDX_Text(pDX, IDC_PERIOD, m_strDispPeriod);
    DDX_Text(pDX, IDC_WEEK, m_strDispWeek);
    DDX_Text(pDX, IDC_CUR_TITLE, m_strCurTitle);
    DDX_Text(pDX, IDC_CUR_INFO, m_strCurInfo);
    DDX_Text(pDX, IDC_NEW_TITLE, m_strNewTitle);
    DDX_Text(pDX, IDC_NEW_INFO, m_strNewInfo);
}

BOOL CUpdateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without both records there is nothing to compare: the dialog ends as a cancel, and
    // UpdateTvpiReserve then changes nothing.
    if (!m_pCurrent || !m_pNew)
    {
        EndDialog(IDCANCEL);
        return TRUE;
    }

    CMoji moji;
    m_strDispStation = m_pCurrent->m_strStation;
    m_strDispChannel = m_pCurrent->m_strChannelName;
    m_strDispPeriod = moji.StringPeriod(m_pCurrent->m_tStart, m_pCurrent->m_tEnd);
    // A weekly reservation's weekdays as a weekly repeat, with its last date.
    m_strDispWeek = messages::WeeklyRepeat(m_pCurrent->m_dwContinue);
    m_strCurTitle = m_pCurrent->m_strTitle;
    m_strCurInfo = m_pCurrent->m_strDescription;
    m_strNewTitle = m_pNew->m_strTitle;
    m_strNewInfo = m_pNew->m_strDescription;
    UpdateData(FALSE);
    return TRUE;
}

BOOL CUpdateDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_OPEN_MODIFY && HIWORD(wParam) == BN_CLICKED)
    {
        OnBnClickedOpenModify();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CUpdateDlg::OnBnClickedOpenModify()
{
    // Set before OnOK ends the dialog: the caller sees IDOK either way, and only this flag tells
    // the two apart.
    m_bOpenModifyDlg = true;
    CDialog::OnOK();
}

void CUpdateDlg::OnDestroy()
{
    // The controls can still be read after this call: child windows outlive their parent's
    // WM_DESTROY.
    CDialog::OnDestroy();
    // Whichever way the dialog ends, the file's programme carries the texts
    // as the user left them.
    UpdateData(TRUE);
    if (m_pNew)
    {
        m_pNew->m_strTitle = m_strNewTitle;
        m_pNew->m_strDescription = m_strNewInfo;
    }
}
