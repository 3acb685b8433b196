#include "driver/UiDriver.h"

namespace ui
{
namespace
{

const DWORD kPollMs = 20;

struct FindContext
{
    const wchar_t* title;
    std::vector<HWND> found;
};

// A top-level window's title as the system keeps it, without a message: a
// window whose thread does not answer (a hung program, or one of the test's
// own) must not stop the search.
std::wstring Title(HWND hwnd)
{
    wchar_t text[512] = {};
    const int cch = ::InternalGetWindowText(hwnd, text, 512);
    return std::wstring(text, cch > 0 ? static_cast<size_t>(cch) : 0);
}

BOOL CALLBACK CollectByTitle(HWND hwnd, LPARAM param)
{
    FindContext* ctx = reinterpret_cast<FindContext*>(param);
    if (Title(hwnd) == ctx->title)
    {
        ctx->found.push_back(hwnd);
    }
    return TRUE;
}

BOOL CALLBACK CollectChildText(HWND hwnd, LPARAM param)
{
    reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(WindowText(hwnd));
    return TRUE;
}

} // namespace

std::vector<HWND> FindWindows(const wchar_t* title)
{
    FindContext ctx{title, {}};
    ::EnumWindows(CollectByTitle, reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

HWND WaitForWindow(const wchar_t* title, DWORD timeoutMs, bool (*match)(HWND))
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;)
    {
        for (HWND hwnd : FindWindows(title))
        {
            if (::IsWindowVisible(hwnd) && (!match || match(hwnd)))
            {
                return hwnd;
            }
        }
        if (::GetTickCount64() >= deadline)
        {
            return nullptr;
        }
        ::Sleep(kPollMs);
    }
}

bool WaitForWindowGone(HWND hwnd, DWORD timeoutMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    while (::IsWindow(hwnd))
    {
        if (::GetTickCount64() >= deadline)
        {
            return false;
        }
        ::Sleep(kPollMs);
    }
    return true;
}

std::wstring WindowText(HWND hwnd)
{
    // WM_GETTEXT rather than GetWindowTextW: the latter does not read the
    // controls of another process.
    const LRESULT len = ::SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (len <= 0)
    {
        return std::wstring();
    }
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    const LRESULT got = ::SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

std::wstring ControlText(HWND dialog, int id)
{
    HWND control = ::GetDlgItem(dialog, id);
    return control ? WindowText(control) : std::wstring();
}

std::vector<std::wstring> ChildTexts(HWND dialog)
{
    std::vector<std::wstring> texts;
    ::EnumChildWindows(dialog, CollectChildText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

bool IsMessageBox(HWND hwnd)
{
    return ::GetDlgItem(hwnd, 0xFFFF) != nullptr;
}

std::wstring MessageBoxText(HWND box)
{
    return ControlText(box, 0xFFFF);
}

bool HasIcon(HWND box)
{
    // The icon of a message box is a static control with SS_ICON.
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        {
            return true;
        }
    }
    return false;
}

bool PressButton(HWND dialog, int id)
{
    HWND button = ::GetDlgItem(dialog, id);
    if (!button || !::IsWindowEnabled(button))
    {
        return false;
    }
    // What a click on the button sends its dialog. BM_CLICK would simulate
    // the mouse instead, which Wine does not always complete for a window of
    // another process that is not in the foreground.
    return ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != FALSE;
}

bool SetEditText(HWND dialog, int id, const std::wstring& text)
{
    HWND edit = ::GetDlgItem(dialog, id);
    if (!edit)
    {
        return false;
    }
    return ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != FALSE;
}

void Close(HWND hwnd)
{
    ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

Process::~Process()
{
    if (m_info.hProcess)
    {
        Kill();
        ::CloseHandle(m_info.hProcess);
        ::CloseHandle(m_info.hThread);
    }
}

bool Process::Start(const std::wstring& commandLine, const wchar_t* currentDirectory)
{
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    std::wstring cmd = commandLine; // CreateProcessW may write into it
    return ::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, currentDirectory, &si, &m_info) !=
           FALSE;
}

bool Process::WaitForExit(DWORD timeoutMs)
{
    return m_info.hProcess && ::WaitForSingleObject(m_info.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const
{
    DWORD code = STILL_ACTIVE;
    if (m_info.hProcess)
    {
        ::GetExitCodeProcess(m_info.hProcess, &code);
    }
    return code;
}

void Process::Kill()
{
    if (m_info.hProcess && ::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
    {
        ::TerminateProcess(m_info.hProcess, 1);
        ::WaitForSingleObject(m_info.hProcess, 5000);
    }
}

std::wstring ExecutableFolder()
{
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring folder(path, n);
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder;
}

} // namespace ui
