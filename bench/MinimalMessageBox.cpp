// The floor against which Yorvane.exe's start-up is measured: the message box
// of an import whose programme is over, and nothing before it.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    ::MessageBoxW(nullptr, L"予約内時間が過ぎています。", L"Yorvane", MB_ICONINFORMATION);
    return 0;
}
