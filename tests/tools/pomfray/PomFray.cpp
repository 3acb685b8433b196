// A stand-in for PomFray, the family's tool that other tools start and send
// codes to. It holds PomFray's named mutex, shows a window titled "PomFray",
// and records what reaches it, one line per fact, in UTF-8:
//
//   module<TAB><the path of the executable that runs>
//   cmdline<TAB><the command line as the process received it>
//   argc<TAB><count of arguments as the platform splits the command line>
//   arg<TAB><index><TAB><argument>
//   ready<TAB><window handle, hex>
//   copydata<TAB><data word, hex><TAB><byte count><TAB><data pointer null: 0 or 1><TAB><sender window, hex>
//   exit
//
// The record goes to the file named by POMFRAY_STANDIN_LOG, else to
// PomFray.log beside the executable. A second copy finds the mutex taken,
// records "already-running" and ends. WM_CLOSE ends the stand-in.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace
{

const wchar_t kMutexName[] = L"Pomfray - Brenncok";
const wchar_t kWindowTitle[] = L"PomFray";
const wchar_t kWindowClass[] = L"YorvanePomFrayStandin";

std::wstring s_logPath;

std::wstring LogPath()
{
    wchar_t value[MAX_PATH * 2] = {};
    const DWORD cch = ::GetEnvironmentVariableW(L"POMFRAY_STANDIN_LOG", value, MAX_PATH * 2);
    if (cch > 0 && cch < MAX_PATH * 2)
    {
        return value;
    }

    wchar_t self[MAX_PATH * 2] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    std::wstring path(self);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"PomFray.log";
}

// Appends one line; the file is opened for each line so that a reader sees
// every line as soon as it is written.
void Record(const std::wstring& line)
{
    const std::wstring text = line + L"\n";
    const int cb =
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(cb), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], cb, nullptr, nullptr);

    const HANDLE file = ::CreateFileW(s_logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        return;
    }
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::wstring Hex(unsigned long long value)
{
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"%llx", value);
    return text;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COPYDATA:
    {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        Record(L"copydata\t" + Hex(data->dwData) + L"\t" + std::to_wstring(data->cbData) + L"\t" +
               (data->lpData ? L"0" : L"1") + L"\t" + Hex(static_cast<unsigned long long>(wParam)));
        return TRUE;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    s_logPath = LogPath();

    const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, kMutexName);
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS)
    {
        Record(L"already-running");
        return 1;
    }

    wchar_t self[MAX_PATH * 2] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    Record(std::wstring(L"module\t") + self);
    Record(std::wstring(L"cmdline\t") + ::GetCommandLineW());
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    Record(L"argc\t" + std::to_wstring(argc));
    for (int i = 0; argv && i < argc; ++i)
    {
        Record(L"arg\t" + std::to_wstring(i) + L"\t" + argv[i]);
    }
    ::LocalFree(argv);

    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    ::RegisterClassW(&wc);
    const HWND hwnd = ::CreateWindowExW(0, kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                        CW_USEDEFAULT, 320, 200, nullptr, nullptr, instance, nullptr);
    if (!hwnd)
    {
        Record(L"no-window");
        return 1;
    }
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    Record(L"ready\t" + Hex(reinterpret_cast<unsigned long long>(hwnd)));

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    Record(L"exit");
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    return 0;
}
