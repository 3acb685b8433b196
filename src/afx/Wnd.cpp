#include "afx/Wnd.h"

#include "afx/Centring.h"
#include "afx/TimingMarks.h"
#include "afx/WinApp.h"

#include <vector>

IMPLEMENT_DYNAMIC(CWnd, CObject)

CWnd::~CWnd() = default;

int CWnd::MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption, UINT nType)
{
    if (!lpszCaption && AfxGetApp())
    {
        lpszCaption = AfxGetApp()->m_pszAppName;
    }
    afx::TimingMark("message box");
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
    // The same wrapper is handed out each time, so a pointer from an earlier call stays valid and
    // follows the handle.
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
    // Indexing creates an empty slot for a new id, and the reference lets the code below fill it
    // in place. The map is mutable because this const lookup adds to it.
    std::unique_ptr<CWnd>& item = m_dlgItems[nID];
    if (!item)
    {
        item = std::make_unique<CWnd>();
    }
    // Set on every call, as a control destroyed and created again under the same id has a new
    // handle.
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
    // GetWindowTextW counts the terminator in its limit, so a text of 5 characters needs room for
    // 6. An empty text still gets a buffer of one.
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

namespace
{

// Called once for each monitor while EnumDisplayMonitors runs, with lParam carrying the vector to
// fill. A monitor whose details cannot be read is left out, and returning TRUE keeps the
// enumeration going.
BOOL CALLBACK CollectMonitor(HMONITOR hMonitor, HDC, LPRECT, LPARAM lParam)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(hMonitor, &info))
    {
        auto* pMonitors = reinterpret_cast<std::vector<afx::MonitorArea>*>(lParam);
        const afx::MonitorArea area = {info.rcMonitor, info.rcWork};
        // The primary monitor first: it wins between equals, as with the system.
        if (info.dwFlags & MONITORINFOF_PRIMARY)
        {
            pMonitors->insert(pMonitors->begin(), area);
        }
        else
        {
            pMonitors->push_back(area);
        }
    }
    return TRUE;
}

} // namespace

void CWnd::CenterWindow()
{
    afx::CentringLayout layout = {};
    RECT rect;
    GetWindowRect(&rect);
    layout.size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
    ::GetCursorPos(&layout.ptCursor);
    ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&layout.monitors));
    // With no monitor listed, the primary work area stands in for both rectangles, so the list has
    // a front element for the minimised case below.
    if (layout.monitors.empty())
    {
        afx::MonitorArea area = {};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area.rcWork, 0);
        area.rcMonitor = area.rcWork;
        layout.monitors.push_back(area);
    }

    const HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
    layout.owner = afx::OwnerState::None;
    // Tested before the minimised case, so an owner that is both hidden and minimised counts as
    // Hidden and gives its current window rectangle.
    if (hOwner && !::IsWindowVisible(hOwner))
    {
        layout.owner = afx::OwnerState::Hidden;
        ::GetWindowRect(hOwner, &layout.rcOwner);
    }
    else if (hOwner && ::IsIconic(hOwner))
    {
        // Where it was before it was minimised, in workspace coordinates:
        // those of the primary monitor's work area.
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        ::GetWindowPlacement(hOwner, &placement);
        // The front element is the primary monitor because CollectMonitor inserts it there.
        const afx::MonitorArea& primary = layout.monitors.front();
        layout.owner = afx::OwnerState::Minimised;
        // The shift turns workspace into screen coordinates. With a 40-pixel taskbar along the
        // top, rcWork.top - rcMonitor.top is 40, so a stored top of 100 becomes 140.
        layout.rcOwner = placement.rcNormalPosition;
        ::OffsetRect(&layout.rcOwner, primary.rcWork.left - primary.rcMonitor.left,
                     primary.rcWork.top - primary.rcMonitor.top);
    }
    else if (hOwner)
    {
        layout.owner = afx::OwnerState::Shown;
        ::GetWindowRect(hOwner, &layout.rcOwner);
    }

    // Only the position is applied: the flags make the call ignore the two zero sizes and keep the
    // stacking order and activation as they are.
    const POINT corner = afx::CentredPosition(layout);
    ::SetWindowPos(m_hWnd, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    // Pointers handed out by GetDlgItem and GetSystemMenu are invalid from here on. The control
    // windows themselves are left alone, as a CWnd does not own its window.
    m_dlgItems.clear();
    m_pSysMenu.reset();
}
