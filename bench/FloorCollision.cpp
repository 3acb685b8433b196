// The floor of an import that collides with a reservation: the least any
// program doing Yorvane's job must do before it can say so. It loads
// mAgicTV5's two libraries from its own folder, opens both connections, walks
// the reservation list to its end, and shows the message box Yorvane.exe
// shows; it closes the connections after the box, as Yorvane.exe does. It
// reads no file and compares nothing.
//
// floor_collision.exe walks the list once. "floor_collision.exe 2" walks it
// twice, as a program must that trusts a listing only when two walks agree
// (any answer ends a walk, and a busy mAgicTV5 answers the same way): the
// floor of a sound import.
#include "BesideLibrary.h"

#include "afx/TimingMarks.h"
#include "magictv/VendorApi.h"

#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR pszCommandLine, int)
{
    afx::TimingMark("entry");
    const int nWalks = pszCommandLine != nullptr && std::wcscmp(pszCommandLine, L"2") == 0 ? 2 : 1;
    bench::Connections connections;
    auto pfnFirst = tv::GetEntry<tv::TvmGetFirstReservation>(connections.TvmCtl());
    auto pfnNext = tv::GetEntry<tv::TvmGetNextReservation>(connections.TvmCtl());
    if (pfnFirst == nullptr || pfnNext == nullptr || !connections.Open())
    {
        return 1;
    }
    afx::TimingMark("opened");
    tagTVMRESERVEINFO record = {};
    int nListed = 0;
    for (int nWalk = 0; nWalk < nWalks; ++nWalk)
    {
        DWORD dwPosition = 0;
        nListed = 0;
        for (DWORD dwAnswer = pfnFirst(connections.Tvm(), &dwPosition, &record); dwAnswer == 0;
             dwAnswer = pfnNext(connections.Tvm(), &dwPosition, &record))
        {
            ++nListed;
        }
    }
    afx::TimingMark("listed");
    afx::TimingMark("message box");
    ::MessageBoxW(nullptr, L"予約重複等でmAgicTV5に予約できません。", L"Yorvane", MB_ICONINFORMATION);
    connections.Close();
    // A list that did not come whole is no floor: the benchmark checks it.
    return nListed;
}
