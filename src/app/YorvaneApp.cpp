#include "app/YorvaneApp.h"

#include "app/CommandLine.h"
#include "app/HandOff.h"
#include "app/HandOffQueue.h"
#include "app/IepgHandlers.h"
#include "app/RegistrationText.h"
#include "app/YorvaneDlg.h"

#include "afx/Environment.h"
#include "afx/LibrarySearch.h"
#include "afx/ObjectSecurity.h"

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

// The paths, one a line.
CString PathLines(const std::vector<CString>& files)
{
    CString strLines;
    for (const CString& strPath : files)
    {
        strLines += L"\n" + strPath;
    }
    return strLines;
}

// The system's text for an error code, without its line end; the code alone
// when the system has no text.
CString ErrorText(DWORD dwError)
{
    LPWSTR pszText = nullptr;
    const DWORD cch =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, dwError, 0, reinterpret_cast<LPWSTR>(&pszText), 0, nullptr);
    CString strText;
    if (cch != 0 && pszText)
    {
        strText = pszText;
        strText.TrimRight(L"\r\n .。");
    }
    ::LocalFree(pszText);
    CString strCode;
    strCode.Format(L"エラー %lu", dwError);
    return strText.IsEmpty() ? strCode : strText + L"、" + strCode;
}

// The running copy took the files neither by hand nor within the bound: they
// wait in the queue for it, or for the next start if it ends without them.
// Only when they cannot wait there is a file lost, and the user is told which
// and why. True when they wait.
bool LeaveFilesForLater(const std::vector<CString>& files)
{
    const CString strFolder = handoff::QueueFolder();
    DWORD dwError = ERROR_SUCCESS;
    if (handoff::QueueFiles(strFolder, files, dwError))
    {
        for (HWND hWnd : handoff::FindTakingDialogs())
        {
            // It shows the files' windows when it takes them.
            DWORD dwProcessId = 0;
            ::GetWindowThreadProcessId(hWnd, &dwProcessId);
            ::AllowSetForegroundWindow(dwProcessId);
            ::PostMessageW(hWnd, handoff::QueuedMessage(), 0, 0);
        }
        ::MessageBoxW(nullptr,
                      L"Yorvaneがほかの処理をしているため、すぐには予約できませんでした。"
                      L"次のファイルは、Yorvaneの処理が終わりしだい予約します。\n" +
                          PathLines(files),
                      handoff::kCaption, MB_ICONINFORMATION);
        return true;
    }
    ::MessageBoxW(nullptr,
                  L"Yorvaneにファイルを渡せませんでした。\n" + PathLines(files) +
                      L"\n\n起動中のYorvaneが応答せず、あとで予約するためのフォルダー「" + strFolder +
                      L"」にも保存できませんでした（" + ErrorText(dwError) +
                      L"）。Yorvaneが終わってから、ファイルをもう一度開いてください。",
                  handoff::kCaption, MB_ICONINFORMATION);
    return false;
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

    // "Yorvane.exe /unregister": the way back, without mAgicTV5 and beside a
    // running copy.
    if (IsUnregisterCommand(CString(m_lpCmdLine)))
    {
        const CString strText = UnregistrationMessage(UnregisterIepgHandlers(ThisProgramPath()));
        ::MessageBoxW(nullptr, strText, handoff::kCaption, MB_ICONINFORMATION);
        return FALSE;
    }

    std::vector<CString> files = FilesOfCommandLine(CString(m_lpCmdLine));

    // The mutex marks the running copy. Creating it both asks and answers
    // whether one runs, so two starts at once cannot both be the first. A
    // later start holds no handle while it waits: when the running copy
    // ends, its mutex goes, and the next try makes this start the first.
    // This user's security: a copy run as administrator and a normal one
    // each open the other's mutex. bRuns: the mutex is another's, or is
    // closed to this start (it runs with rights this one lacks).
    auto becomeFirst = [this](bool& bRuns)
    {
        afx::KernelHandle mutex(afx::CreateUserMutex(kYorvaneMutexName));
        const DWORD dwError = ::GetLastError();
        bRuns = mutex ? dwError == ERROR_ALREADY_EXISTS : dwError == ERROR_ACCESS_DENIED;
        if (mutex && !bRuns)
        {
            // Never owned and never waited on; its name lasts until this
            // process ends.
            m_hMutex = std::move(mutex);
            return true;
        }
        return false;
    };
    const ULONGLONG bound = afx::ShortenedBound(kHandOffWaitVariable, kHandOffBoundMs);
    const ULONGLONG tStart = ::GetTickCount64();
    for (;;)
    {
        // A handle to another's mutex is closed at once, before the hand-off
        // and the pause: kept meanwhile, it would keep the mutex alive after
        // the running copy ends.
        bool bRuns = false;
        if (becomeFirst(bRuns) || !bRuns)
        {
            break; // the first; or no mark can be made: run unmarked
        }
        const ULONGLONG elapsed = ::GetTickCount64() - tStart;
        if (elapsed < bound && HandOff(files, static_cast<DWORD>(bound - elapsed)))
        {
            return FALSE;
        }
        if (::GetTickCount64() - tStart >= bound)
        {
            // A copy still runs and did not take the files: it has no window
            // to take them, or does not answer. Without a file nothing is lost.
            if (files.empty() || !LeaveFilesForLater(files) || !becomeFirst(bRuns))
            {
                return FALSE;
            }
            // The running copy ended while the user read the message: this
            // start takes what waits, its own files with the rest.
            files = handoff::TakeQueuedFiles(handoff::QueueFolder());
            if (files.empty())
            {
                return FALSE;
            }
            break;
        }
        ::Sleep(kHandOffRetryMs);
    }

    CYorvaneDlg dlg(std::move(files));
    m_pMainWnd = &dlg;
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
