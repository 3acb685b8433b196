#include "app/YorvaneApp.h"

#include "app/CommandLine.h"
#include "app/HandOff.h"
#include "app/IepgHandlers.h"
#include "app/RegistrationText.h"
#include "app/YorvaneDlg.h"

#include "afx/Environment.h"
#include "afx/LibrarySearch.h"

#include <commctrl.h>

#include <utility>
#include <vector>

const wchar_t kYorvaneMutexName[] = L"iEPG to mAgicTV5 External - Brenncok";

CYorvaneApp theApp;

namespace
{

// How long a later start keeps offering its files (while a copy runs that has
// no window to take them: it is starting, or ending; or while the running copy
// does not answer), and how long it waits between two tries. The environment
// variable YORVANE_HANDOFF_WAIT_MS (milliseconds) shortens the bound, for
// tests that wait it out; it cannot make it longer.
constexpr DWORD kHandOffBoundMs = 10000;
const wchar_t kHandOffWaitVariable[] = L"YORVANE_HANDOFF_WAIT_MS";
constexpr DWORD kHandOffRetryMs = 50;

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

    // "Yorvane.exe /unregister": the way back, without mAgicTV5 and beside a
    // running copy.
    if (IsUnregisterCommand(CString(m_lpCmdLine)))
    {
        const CString strText = UnregistrationMessage(UnregisterIepgHandlers(ThisProgramPath()));
        ::MessageBoxW(nullptr, strText, handoff::kCaption, MB_ICONINFORMATION);
        return FALSE;
    }

    const std::vector<CString> files = FilesOfCommandLine(CString(m_lpCmdLine));

    // The mutex marks the running copy. Creating it both asks and answers
    // whether one runs, so two starts at once cannot both be the first. A
    // later start holds no handle while it waits: when the running copy
    // ends, its mutex goes, and the next try makes this start the first.
    const ULONGLONG bound = afx::ShortenedBound(kHandOffWaitVariable, kHandOffBoundMs);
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
        const ULONGLONG elapsed = ::GetTickCount64() - tStart;
        if (elapsed < bound && HandOff(files, static_cast<DWORD>(bound - elapsed)))
        {
            return FALSE;
        }
        if (::GetTickCount64() - tStart >= bound)
        {
            // A copy still runs and did not take the files: it has no window
            // to take them, or does not answer. Without a file nothing is lost.
            if (!files.empty())
            {
                ::MessageBoxW(nullptr, L"Yorvaneにファイルを渡せませんでした。", handoff::kCaption, MB_ICONINFORMATION);
            }
            return FALSE;
        }
        ::Sleep(kHandOffRetryMs);
    }

    CYorvaneDlg dlg;
    m_pMainWnd = &dlg;
    dlg.m_startFiles = files;
    dlg.DoModal();
    return FALSE;
}

bool CYorvaneApp::HandOff(const std::vector<CString>& files, DWORD dwTimeoutMs)
{
    // Offered to each running copy's dialog until one takes them; none is
    // sent too, and the running copy then takes nothing. A dialog that does
    // not answer uses up the time.
    const ULONGLONG tStart = ::GetTickCount64();
    for (HWND hWnd : handoff::FindTakingDialogs())
    {
        const ULONGLONG elapsed = ::GetTickCount64() - tStart;
        if (elapsed >= dwTimeoutMs)
        {
            break;
        }
        const handoff::Offer offer = handoff::OfferFiles(hWnd, files, static_cast<DWORD>(dwTimeoutMs - elapsed));
        if (offer == handoff::Offer::Taken)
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
