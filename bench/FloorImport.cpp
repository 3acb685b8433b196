// The floor of an import whose programme is over: the least any program doing
// Yorvane's job must do before it can say so. It loads mAgicTV5's two
// libraries from its own folder, opens and closes both connections, and shows
// the message box Yorvane.exe shows. It reads no file and decides nothing.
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
    if (pfnTvpOpen == nullptr || pfnTvpClose == nullptr || pfnTvmOpen == nullptr || pfnTvmClose == nullptr)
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
    pfnTvmClose(hTvm, 0);
    pfnTvpClose(&hTvp);
    afx::TimingMark("message box");
    ::MessageBoxW(nullptr, L"予約内時間が過ぎています。", L"Yorvane", MB_ICONINFORMATION);
    ::FreeLibrary(hTvmCtl);
    ::FreeLibrary(hTvpAcs);
    return 0;
}
