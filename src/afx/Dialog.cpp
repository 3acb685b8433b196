#include "afx/Dialog.h"

#include "afx/TimingMarks.h"
#include "afx/WinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
    {
        return -1;
    }
    afx::TimingMark("dialog");
    return ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), OwnerWindow(),
                             &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

HWND CDialog::OwnerWindow() const
{
    const CWnd* pOwner = m_pParentWnd;
    if (!pOwner && AfxGetApp())
    {
        pOwner = AfxGetApp()->m_pMainWnd;
    }
    // The application's main window may be this very dialog, which cannot own itself.
    if (!pOwner || pOwner == this)
    {
        return nullptr;
    }
    const HWND hOwner = pOwner->GetSafeHwnd();
    // A handle whose window is already destroyed would make the creation fail, so it counts as no
    // owner.
    return hOwner && ::IsWindow(hOwner) ? hOwner : nullptr;
}

void CDialog::EndDialog(int nResult)
{
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    // A missing control does not stop the pass: the other fields are still exchanged, so members
    // may have changed even when this is FALSE.
    return dx.Failed() ? FALSE : TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
    {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* pDlg;
    if (message == WM_INITDIALOG)
    {
        pDlg = reinterpret_cast<CDialog*>(lParam);
        // Set before Dispatch, because OnInitDialog already needs the handle to reach the
        // controls.
        pDlg->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    }
    else
    {
        // Null for WM_SETFONT, which comes before WM_INITDIALOG.
        pDlg = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    }
    if (!pDlg)
    {
        return FALSE;
    }

    RECT rectBeforeInit = {};
    if (message == WM_INITDIALOG)
    {
        ::GetWindowRect(hWnd, &rectBeforeInit);
    }
    const INT_PTR result = pDlg->Dispatch(message, wParam, lParam);
    if (message == WM_INITDIALOG)
    {
        pDlg->CenterUnlessMoved(rectBeforeInit);
    }
    // Done after Dispatch, so that handlers still have the window during its last message.
    if (message == WM_NCDESTROY)
    {
        ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
        pDlg->m_hWnd = nullptr;
        pDlg->ForgetChildren();
    }
    return result;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    CurrentMessage current;
    // A handler that sends a message re-enters Dispatch. Keeping the outer record lets Default
    // mark the inner message without touching the outer one.
    CurrentMessage* const pOuter = m_pCurrent;
    m_pCurrent = &current;
    LRESULT result;
    try
    {
        result = WindowProc(message, wParam, lParam);
    }
    catch (...)
    {
        // Unwinding through the dialog manager's frames is undefined: stop here.
        current.bDefault = false;
        result = message == WM_INITDIALOG ? TRUE : 0;
        // An area left invalid would bring WM_PAINT back again and again, and the failing handler
        // with it.
        if (message == WM_PAINT)
        {
            ::ValidateRect(m_hWnd, nullptr);
        }
        try
        {
            OnHandlerException(message, std::current_exception());
        }
        catch (...)
        {
        }
    }
    // Reached after an exception too; otherwise the pointer would be left on a record whose stack
    // frame is gone.
    m_pCurrent = pOuter;

    // FALSE asks the dialog manager to process the message, and the handler's result is dropped.
    if (current.bDefault)
    {
        return FALSE;
    }
    switch (message)
    {
    // These give their result as the dialog procedure's own.
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return static_cast<INT_PTR>(result);
    // Here the return value only says "handled", and the result travels in DWLP_MSGRESULT. When
    // OnCopyData answers FALSE, 0 is stored and TRUE returned, so the sender receives 0.
    default:
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
}

void CDialog::CenterUnlessMoved(const RECT& rectBeforeInit)
{
    // OnInitDialog may have destroyed the window.
    if (!m_hWnd)
    {
        return;
    }
    RECT rect;
    GetWindowRect(&rect);
    // Only the corner is compared: a dialog that OnInitDialog merely resized from its top-left
    // corner is still centred, with its new size.
    if (rect.left == rectBeforeInit.left && rect.top == rectBeforeInit.top)
    {
        CenterWindow();
    }
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        afx::TimingMark("dialog made");
        return OnInitDialog();
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam))
        {
            Default();
        }
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(OnQueryDragIcon());
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_COPYDATA:
        return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam));
    default:
        return Default();
    }
}

LRESULT CDialog::Default()
{
    // Outside a dispatched message there is no record to mark, and the call does nothing.
    if (m_pCurrent)
    {
        m_pCurrent->bDefault = true;
    }
    return 0;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    // BN_CLICKED is 0, the code that Enter and Escape also carry when they arrive as IDOK and
    // IDCANCEL. Other notifications, such as EN_CHANGE, stop here whatever their control's id.
    if (HIWORD(wParam) != BN_CLICKED)
    {
        return FALSE;
    }
    switch (LOWORD(wParam))
    {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

void CDialog::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CDialog::OnPaint()
{
    Default();
}

HCURSOR CDialog::OnQueryDragIcon()
{
    Default();
    // The null never reaches the system, since the message has just been marked as default.
    return nullptr;
}

void CDialog::OnDestroy()
{
    Default();
}

BOOL CDialog::OnCopyData(HWND, COPYDATASTRUCT*)
{
    // Not taken. The dialog manager has nothing of its own to do with the
    // message, so this is no Default(): a handler that calls the base and then
    // answers TRUE must have its answer reach the sender.
    return FALSE;
}

void CDialog::OnHandlerException(UINT, std::exception_ptr) {}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    const HWND hCtrl = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
    if (!hCtrl)
    {
        // The mark is never cleared within a pass, so one missing control makes the whole
        // UpdateData fail.
        m_bFailed = true;
    }
    return hCtrl;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    const HWND hCtrl = pDX->PrepareCtrl(nIDC);
    if (!hCtrl)
    {
        // The member keeps its old value when its control is missing.
        return;
    }
    CWnd ctrl(hCtrl);
    if (pDX->m_bSaveAndValidate)
    {
        ctrl.GetWindowText(value);
    }
    else
    {
        ctrl.SetWindowText(value);
    }
}
