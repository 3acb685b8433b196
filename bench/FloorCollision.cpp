// The floor of an import that collides with a reservation: the least any
// program doing Yorvane's job must do before it can say so. It loads
// mAgicTV5's two libraries from its own folder, opens both connections, walks
// the reservation list once to its end, and shows the message box Yorvane.exe
// shows; it closes the connections after the box, as Yorvane.exe does. It
// reads no file and compares nothing.
#include "BesideLibrary.h"

#include "afx/TimingMarks.h"
#include "magictv/VendorApi.h"

namespace
{

void CALLBACK Notified(int, DWORD) {}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    afx::TimingMark("entry");
    HMODULE hTvpAcs = bench::LoadBeside(L"TvpAcs.dll");
    HMODULE hTvmCtl = bench::LoadBeside(L"TvmCtl.dll");
    auto pfnTvpOpen = tv::GetEntry<tv::TvpOpen>(hTvpAcs);
    auto pfnTvpClose = tv::GetEntry<tv::TvpClose>(hTvpAcs);
    auto pfnTvmOpen = tv::GetEntry<tv::TvmOpen>(hTvmCtl);
    auto pfnTvmClose = tv::GetEntry<tv::TvmClose>(hTvmCtl);
    auto pfnFirst = tv::GetEntry<tv::TvmGetFirstReservation>(hTvmCtl);
    auto pfnNext = tv::GetEntry<tv::TvmGetNextReservation>(hTvmCtl);
    if (pfnTvpOpen == nullptr || pfnTvpClose == nullptr || pfnTvmOpen == nullptr || pfnTvmClose == nullptr ||
        pfnFirst == nullptr || pfnNext == nullptr)
    {
        return 1;
    }
    DWORD hTvp = 0;
    DWORD hTvm = 0;
    if (pfnTvpOpen(&hTvp, 0) != 0 || pfnTvmOpen(&hTvm, Notified) != 0)
    {
        return 1;
    }
    afx::TimingMark("opened");
    tagTVMRESERVEINFO record = {};
    DWORD dwPosition = 0;
    int nListed = 0;
    for (DWORD dwAnswer = pfnFirst(hTvm, &dwPosition, &record); dwAnswer == 0;
         dwAnswer = pfnNext(hTvm, &dwPosition, &record))
    {
        ++nListed;
    }
    afx::TimingMark("listed");
    afx::TimingMark("message box");
    ::MessageBoxW(nullptr, L"予約重複等でmAgicTV5に予約できません。", L"Yorvane", MB_ICONINFORMATION);
    pfnTvmClose(hTvm, 0);
    pfnTvpClose(&hTvp);
    ::FreeLibrary(hTvmCtl);
    ::FreeLibrary(hTvpAcs);
    // A list that did not come whole is no floor: the benchmark checks it.
    return nListed;
}
