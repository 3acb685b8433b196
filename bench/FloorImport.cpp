// The floor of an import whose programme is over: the least any program doing
// Yorvane's job must do before it can say so. It loads mAgicTV5's two
// libraries from its own folder, opens and closes both connections, and shows
// the message box Yorvane.exe shows. It reads no file and decides nothing.
#include "BesideLibrary.h"

#include "afx/TimingMarks.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    afx::TimingMark("entry");
    bench::Connections connections;
    if (!connections.Open())
    {
        return 1;
    }
    afx::TimingMark("opened");
    connections.Close();
    afx::TimingMark("message box");
    ::MessageBoxW(nullptr, L"予約内時間が過ぎています。", L"Yorvane", MB_ICONINFORMATION);
    return 0;
}
