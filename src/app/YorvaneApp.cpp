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

// How long a later start keeps offering its file while a copy runs that has
// no window to take it (it is starting, or ending), and how long it waits
// between two tries.
constexpr ULONGLONG kHandOffBoundMs = 10000;
constexpr DWORD kHandOffRetryMs = 50;

struct TitledWindows
{
    LPCWSTR pszTitle;
    int cchTitle;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTitled(HWND hWnd, LPARAM lParam)
{
    auto* pContext = reinterpret_cast<TitledWindows*>(lParam);
    // One character more than the title: a longer one does not match.
    std::vector<wchar_t> text(static_cast<size_t>(pContext->cchTitle) + 2);
    const int cch = ::GetWindowTextW(hWnd, text.data(), static_cast<int>(text.size()));
    if (::CompareStringOrdinal(text.data(), cch, pContext->pszTitle, pContext->cchTitle, TRUE) == CSTR_EQUAL)
    {
        pContext->found.push_back(hWnd);
    }
    return TRUE;
}

// The top-level windows titled so, topmost first. Titles compare as
// FindWindowW compares them, without regard to case: a copy of the program
// saved as yorvane.exe still finds the running dialog.
std::vector<HWND> FindWindowsTitled(LPCWSTR pszTitle)
{
    TitledWindows context{pszTitle, static_cast<int>(std::wcslen(pszTitle)), {}};
    ::EnumWindows(CollectTitled, reinterpret_cast<LPARAM>(&context));
    return context.found;
}

} // namespace

CYorvaneApp::CYorvaneApp() : CWinAppEx(TRUE) {}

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

    // The mutex marks the running copy. Creating it both asks and answers
    // whether one runs, so two starts at once cannot both be the first. A
    // later start holds no handle while it waits: when the running copy
    // ends, its mutex goes, and the next try makes this start the first.
    const ULONGLONG tStart = ::GetTickCount64();
    for (;;)
    {
        afx::KernelHandle mutex(::CreateMutexW(nullptr, FALSE, kYorvaneMutexName));
        const DWORD dwError = ::GetLastError();
        if (mutex && dwError != ERROR_ALREADY_EXISTS)
        {
            // Never owned and never waited on; its name lasts until this
            // process ends.
            m_hMutex = std::move(mutex);
            break;
        }
        // Closed at once, before the hand-off and the pause: a handle kept
        // meanwhile would keep the mutex alive after the running copy ends.
        const bool bExists = static_cast<bool>(mutex);
        mutex.reset();
        if (!bExists && dwError != ERROR_ACCESS_DENIED)
        {
            break; // no mark can be made: run unmarked
        }
        // Another copy runs (access is denied when it runs with rights this
        // one lacks).
        if (HandOff(strCmdLine))
        {
            return FALSE;
        }
        if (::GetTickCount64() - tStart >= kHandOffBoundMs)
        {
            // A copy still runs and has no window to take the file. Without a
            // file nothing is lost.
            if (!strCmdLine.IsEmpty())
            {
                ::MessageBoxW(nullptr, L"Yorvaneにファイルを渡せませんでした。", L"Yorvane", MB_ICONINFORMATION);
            }
            return FALSE;
        }
        ::Sleep(kHandOffRetryMs);
    }

    CYorvaneDlg dlg;
    m_pMainWnd = &dlg;
    if (!strCmdLine.IsEmpty())
    {
        dlg.m_strFilePath = strCmdLine;
    }
    dlg.DoModal();
    return FALSE;
}

bool CYorvaneApp::HandOff(const CString& strCmdLine)
{
    // An empty command line is sent too (cbData 2); the running copy ignores it.
    COPYDATASTRUCT cds = {};
    cds.dwData = 0;
    cds.cbData = static_cast<DWORD>((strCmdLine.GetLength() + 1) * sizeof(wchar_t));
    cds.lpData = const_cast<wchar_t*>(strCmdLine.GetString());

    // The running copy's dialog carries the application name as its title,
    // and so do its message boxes, which do not take the message: offer it
    // to each such window until one takes it.
    for (HWND hWnd : FindWindowsTitled(m_pszAppName))
    {
        if (::SendMessageW(hWnd, WM_COPYDATA, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&cds)))
        {
            return true;
        }
    }
    return false;
}

int CYorvaneApp::ExitInstance()
{
    // The handle stays open: the mutex and its name go with the process.
    if (m_hMutex)
    {
        ::ReleaseMutex(m_hMutex.get());
    }
    return CWinAppEx::ExitInstance();
}
