// Watches the windows of one Yorvane run until the program has ended, and
// prints each window once with its texts, as UTF-8 lines:
//
//   window <title>
//   text <text of a child control>
//
// With --answer it also answers Yorvane's windows that a user would have to,
// with OK: its message boxes and its update dialog, each after --linger
// milliseconds, so that a screenshot can catch it. mAgicTV5's windows are
// left to the stand-in, which answers its own in unattended runs.
#include "driver/UiDriver.h"

#include <cstdio>
#include <cwchar>
#include <set>
#include <string>

namespace
{

const wchar_t* const kTitles[] = {
    L"Yorvane", L"更新予約情報", L"新規予約", L"予約変更", L"バージョン情報 Yorvane",
};
const wchar_t kMutexName[] = L"iEPG to mAgicTV5 External - Brenncok";

void PrintLine(const char* tag, const std::wstring& text)
{
    const int cb = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(cb > 0 ? static_cast<size_t>(cb) : 1, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], cb, nullptr, nullptr);
    std::printf("%s %s\n", tag, utf8.c_str());
    std::fflush(stdout);
}

bool YorvaneRuns()
{
    HANDLE h = ::OpenMutexW(SYNCHRONIZE, FALSE, kMutexName);
    if (!h)
    {
        return false;
    }
    ::CloseHandle(h);
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    bool answer = false;
    DWORD lingerMs = 1500;
    DWORD startMs = 20000; // how long to wait for Yorvane to start
    for (int i = 1; i < argc; ++i)
    {
        if (std::wcscmp(argv[i], L"--answer") == 0)
        {
            answer = true;
        }
        else if (std::wcscmp(argv[i], L"--linger") == 0 && i + 1 < argc)
        {
            lingerMs = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
        }
    }

    const ULONGLONG started = ::GetTickCount64();
    while (!YorvaneRuns())
    {
        if (::GetTickCount64() - started > startMs)
        {
            return 1;
        }
        ::Sleep(50);
    }

    std::set<HWND> seen;
    while (YorvaneRuns())
    {
        for (const wchar_t* title : kTitles)
        {
            for (HWND hwnd : ui::FindWindows(title))
            {
                if (!::IsWindowVisible(hwnd) || !seen.insert(hwnd).second)
                {
                    continue;
                }
                ::Sleep(200); // let the window paint its texts
                PrintLine("window", title);
                for (const std::wstring& text : ui::ChildTexts(hwnd))
                {
                    if (!text.empty())
                    {
                        PrintLine("text", text);
                    }
                }
                const bool ours = std::wcscmp(title, L"Yorvane") == 0 ? ui::IsMessageBox(hwnd)
                                                                      : std::wcscmp(title, L"更新予約情報") == 0;
                if (answer && ours)
                {
                    ::Sleep(lingerMs);
                    ui::PressButton(hwnd, IDOK);
                }
            }
        }
        ::Sleep(50);
    }
    return 0;
}
