// desktopkeeper.exe: holds Wine's desktop for a session of Windows programs.
// Wine starts its desktop process with the first program that uses a window
// and ends it a moment after the last such program has gone, so that between
// two tests it ends and starts again; each start costs about a second, and
// the desktop process holds the output of the program that started it open
// until it ends. A program that stays connected to the desktop keeps it up.
// It shows nothing: its one window is message-only, which no search of the
// desktop's windows finds. It runs until its session's Wine server ends.
//
// It says so on its first line, as every program that wine-run starts does:
// a program that ends without a line is taken for a start that failed and is
// started once more, which must not happen to this one when its session ends.
#include <windows.h>

#include <cstdio>

int wmain()
{
    std::printf("desktopkeeper: keeping the desktop\n");
    std::fflush(stdout);
    // Connects this thread to the desktop, as any window would.
    ::GetDesktopWindow();
    HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (hWnd == nullptr)
    {
        return 1;
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
    {
        ::DispatchMessageW(&msg);
    }
    return 0;
}
