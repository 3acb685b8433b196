#include "app/YorvaneApp.h"

#include "app/YorvaneDlg.h"

#include "afx/LibrarySearch.h"

#include <commctrl.h>

#include <cwchar>
#include <utility>
#include <vector>

const wchar_t kYorvaneMutexName[] = L"iEPG to mAgicTV5 External - Brenncok";

CYorvaneApp theApp;

namespace
{

BOOL CALLBACK CollectTitled(HWND hWnd, LPARAM lParam)
{
    auto* pContext = reinterpret_cast<std::pair<LPCWSTR, std::vector<HWND>>*>(lParam);
    wchar_t szTitle[64] = {};
    ::GetWindowTextW(hWnd, szTitle, 64);
    if (std::wcscmp(szTitle, pContext->first) == 0)
        pContext->second.push_back(hWnd);
    return TRUE;
}

// The top-level windows whose title is exactly lpszTitle, topmost first.
std::vector<HWND> FindWindowsTitled(LPCWSTR lpszTitle)
{
    std::pair<LPCWSTR, std::vector<HWND>> context(lpszTitle, {});
    ::EnumWindows(CollectTitled, reinterpret_cast<LPARAM>(&context));
    return context.second;
}

} // namespace

CYorvaneApp::CYorvaneApp() : CWinAppEx(TRUE), m_hMutex(nullptr) {}

BOOL CYorvaneApp::InitInstance()
{
    // A browser may start us from its download folder: nothing is loaded from
    // the current folder. mAgicTV5's libraries are loaded by their full path
    // (CmAgicTV::Open).
    afx::RestrictLibrarySearch();

    INITCOMMONCONTROLSEX icc = {};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&icc);

    CWinAppEx::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"Brennock");

    const CString strCmdLine(m_lpCmdLine);

    HANDLE hRunning = ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kYorvaneMutexName);
    if (hRunning)
    {
        ::CloseHandle(hRunning);
        HandOff(strCmdLine);
        return FALSE;
    }

    // Never owned and never waited on: the mutex only marks that a copy runs,
    // and its name lasts until this process ends.
    m_hMutex = ::CreateMutexW(nullptr, FALSE, kYorvaneMutexName);

    CYorvaneDlg dlg;
    m_pMainWnd = &dlg;
    if (!strCmdLine.IsEmpty())
        dlg.m_strFilePath = strCmdLine;
    dlg.DoModal();
    return FALSE;
}

void CYorvaneApp::HandOff(const CString& strCmdLine)
{
    // An empty command line is sent too (cbData 2); the running copy ignores it.
    COPYDATASTRUCT cds = {};
    cds.dwData = 0;
    cds.cbData = static_cast<DWORD>((strCmdLine.GetLength() + 1) * sizeof(wchar_t));
    cds.lpData = const_cast<wchar_t*>(strCmdLine.GetString());

    // The running copy's dialog carries the application name as its title, and
    // so do its message boxes, which ignore the message: offer it to each such
    // window until one takes it, so that a file is not lost to a message box
    // that happens to be on top. Without any such window (the running copy has
    // none yet, or no longer) the file is dropped.
    for (HWND hWnd : FindWindowsTitled(m_pszAppName))
    {
        if (::SendMessageW(hWnd, WM_COPYDATA, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&cds)))
            break;
    }
}

int CYorvaneApp::ExitInstance()
{
    // The handle stays open: the mutex and its name go with the process.
    if (m_hMutex)
        ::ReleaseMutex(m_hMutex);
    return CWinAppEx::ExitInstance();
}
