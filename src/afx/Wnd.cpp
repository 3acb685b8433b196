#include "afx/Wnd.h"

#include "afx/WinApp.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CWnd, CObject)

CWnd::~CWnd() = default;

int CWnd::MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType)
{
    if (!lpszCaption && AfxGetApp())
    {
        lpszCaption = AfxGetApp()->m_pszAppName;
    }
    return ::MessageBoxW(m_hWnd, lpszText, lpszCaption, nType);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert)
{
    const HMENU hMenu = ::GetSystemMenu(m_hWnd, bRevert);
    if (!hMenu)
    {
        return nullptr;
    }
    if (!m_pSysMenu)
    {
        m_pSysMenu = std::make_unique<CMenu>();
    }
    m_pSysMenu->m_hMenu = hMenu;
    return m_pSysMenu.get();
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    const HWND hItem = ::GetDlgItem(m_hWnd, nID);
    if (!hItem)
    {
        return nullptr;
    }
    std::unique_ptr<CWnd>& item = m_dlgItems[nID];
    if (!item)
    {
        item = std::make_unique<CWnd>();
    }
    item->m_hWnd = hItem;
    return item.get();
}

void CWnd::SetWindowText(LPCWSTR lpszString)
{
    ::SetWindowTextW(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    // The length may be larger than the text (it can count a conversion's
    // worst case); the copy says how much there is.
    const int nLength = ::GetWindowTextLengthW(m_hWnd);
    std::vector<wchar_t> buffer(static_cast<size_t>(nLength) + 1);
    const int nCopied = ::GetWindowTextW(m_hWnd, buffer.data(), nLength + 1);
    rString = CString(buffer.data(), nCopied > 0 ? nCopied : 0);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthW(m_hWnd);
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::CenterWindow()
{
    const HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
    HMONITOR hMonitor;
    if (hOwner)
    {
        // A minimised owner counts where it was before it was minimised.
        hMonitor = ::MonitorFromWindow(hOwner, MONITOR_DEFAULTTONEAREST);
    }
    else
    {
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        hMonitor = ::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    }
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(hMonitor, &monitor))
    {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
    }
    const RECT& work = monitor.rcWork;

    // A hidden or minimised owner is not where the user looks.
    RECT around = work;
    if (hOwner && ::IsWindowVisible(hOwner) && !::IsIconic(hOwner))
    {
        ::GetWindowRect(hOwner, &around);
    }

    RECT rect;
    GetWindowRect(&rect);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    LONG left = around.left + (around.right - around.left - width) / 2;
    LONG top = around.top + (around.bottom - around.top - height) / 2;
    // Inside the work area; a window larger than it keeps its top-left
    // corner, and so its caption, there.
    left = std::max(work.left, std::min(left, work.right - width));
    top = std::max(work.top, std::min(top, work.bottom - height));
    ::SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

void CWnd::ForgetChildren()
{
    m_dlgItems.clear();
    m_pSysMenu.reset();
}
