// CTollam: the program's folder and the sibling tools installed in it.
#include "family/Tollam.h"

#include "afx/Handles.h"
#include "afx/WinApp.h"

namespace
{

const wchar_t kQuarvelFile[] = L"\\Quarvel.exe";
const wchar_t kSendrickFile[] = L"\\Sendrick.exe";
const wchar_t kPomFrayFile[] = L"\\PomFray.exe";
const wchar_t kPomFraySilent[] = L" /s";
// A running PomFray holds this mutex and shows a window of this exact title.
const wchar_t kPomFrayMutex[] = L"Pomfray - Brenncok";
const wchar_t kPomFrayTitle[] = L"PomFray";

} // namespace

CString tollam::ProgramFolder()
{
    const CString strPath = afx::ModuleFileName(nullptr);
    const int iLast = strPath.ReverseFind(L'\\');
    return iLast < 0 ? CString() : strPath.Left(iLast);
}

CString tollam::FileBeside(const CString& strFolder, const wchar_t* pszFile)
{
    const CString strPath = strFolder + pszFile;
    if (::GetFileAttributesW(strPath) == INVALID_FILE_ATTRIBUTES)
    {
        return CString();
    }
    return strPath;
}

bool tollam::StartPomFray(const CString& strPath, bool bSilent)
{
    if (strPath.IsEmpty())
    {
        return false;
    }

    // The executable is named explicitly, so nothing is looked for along the
    // command line; its path is quoted there, so that a folder with blanks
    // reaches PomFray as one argument.
    CString strCommandLine;
    strCommandLine.Format(L"\"%ls\"", strPath.GetString());
    if (bSilent)
    {
        strCommandLine += kPomFraySilent;
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    wchar_t* pszCommandLine = strCommandLine.GetBuffer();
    if (::CreateProcessW(strPath, pszCommandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                         &startup, &process))
    {
        // Nobody waits for PomFray: its handles go at once.
        const afx::KernelHandle thread(process.hThread);
        const afx::KernelHandle started(process.hProcess);
    }
    strCommandLine.ReleaseBuffer();
    return true;
}

CString CTollam::_GetExePath()
{
    return tollam::ProgramFolder();
}

CString CTollam::GetQuarvelPath()
{
    return tollam::FileBeside(_GetExePath(), kQuarvelFile);
}

CString CTollam::GetSendrickPath()
{
    return tollam::FileBeside(_GetExePath(), kSendrickFile);
}

CString CTollam::GetPomFrayPath()
{
    return tollam::FileBeside(_GetExePath(), kPomFrayFile);
}

bool CTollam::PomFrayExecute(bool bSilent)
{
    return tollam::StartPomFray(GetPomFrayPath(), bSilent);
}

bool CTollam::CheckPomFrayExecute()
{
    // The mutex only shows that PomFray runs. One that this program may not
    // open (PomFray runs as another user, or elevated) exists all the same.
    const afx::KernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, kPomFrayMutex));
    if (!mutex && ::GetLastError() != ERROR_ACCESS_DENIED)
    {
        m_hPomFrayWnd = nullptr;
        return false;
    }
    m_hPomFrayWnd = ::FindWindowW(nullptr, kPomFrayTitle);
    return true;
}

void CTollam::SendPomFrayExecute(HWND hWnd, DWORD dwCode)
{
    if (!m_hPomFrayWnd)
    {
        return;
    }
    COPYDATASTRUCT data = {};
    data.dwData = dwCode;
    data.cbData = 0;
    data.lpData = nullptr;
    ::SendMessageW(m_hPomFrayWnd, WM_COPYDATA, reinterpret_cast<WPARAM>(hWnd), reinterpret_cast<LPARAM>(&data));
}
