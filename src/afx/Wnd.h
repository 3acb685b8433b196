// CWnd: a window handle with the calls the program makes on it. The object
// does not own the window: destroying the object leaves the window alone.
#pragma once

#include "afx/Menu.h"
#include "afx/Object.h"
#include "afx/String.h"
#include "afx/Types.h"

#include <map>
#include <memory>

class CWnd : public CObject
{
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // A null caption gives the application's name.
    int MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption = nullptr, UINT nType = MB_OK);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The window's system menu, or null when it has none. With bRevert the
    // menu is reset to the system's and null is returned. The object stays
    // valid as long as this CWnd.
    CMenu* GetSystemMenu(BOOL bRevert);
    // Sets the large or small icon; returns the previous one.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);

    // The child control with the id, or null. The object is kept by this CWnd
    // and stays valid as long as it.
    CWnd* GetDlgItem(int nID) const;

    void SetWindowText(LPCWSTR lpszString);
    int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;

    void GetClientRect(LPRECT lpRect) const;
    // In screen coordinates.
    void GetWindowRect(LPRECT lpRect) const;
    // Centres the window on its owner when the owner is shown and not
    // minimised, else on the work area of the monitor that holds the owner,
    // or the cursor when there is no owner, and keeps it inside that work
    // area (afx::CentredPosition).
    void CenterWindow();
    BOOL IsIconic() const;
    BOOL IsWindowVisible() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);

protected:
    // Drops the wrappers GetDlgItem made; called when the window goes.
    void ForgetChildren();

private:
    mutable std::map<int, std::unique_ptr<CWnd>> m_dlgItems;
    std::unique_ptr<CMenu> m_pSysMenu;
};
