// The floor of an import whose programme is over: the least any program doing
// Yorvane's job must do before it can say so. It loads mAgicTV5's two
// libraries from its own folder, opens and closes both connections, and shows
// the message box Yorvane.exe shows. It reads no file and decides nothing.
#include "magictv/VendorApi.h"

namespace
{

void CALLBACK Notified(int, DWORD) {}

// A library of the program's own folder, by its full path.
HMODULE LoadBeside(const wchar_t* pszName)
{
    wchar_t szPath[MAX_PATH] = {};
    const DWORD cch = ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH)
    {
        return nullptr;
    }
    wchar_t* pszSlash = szPath + cch;
    while (pszSlash > szPath && pszSlash[-1] != L'\\')
    {
        --pszSlash;
    }
    const size_t cchFolder = static_cast<size_t>(pszSlash - szPath);
    size_t cchName = 0;
    while (pszName[cchName] != L'\0')
    {
        ++cchName;
    }
    if (cchFolder + cchName >= MAX_PATH)
    {
        return nullptr;
    }
    for (size_t i = 0; i <= cchName; ++i)
    {
        pszSlash[i] = pszName[i];
    }
    return ::LoadLibraryExW(szPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    HMODULE hTvpAcs = LoadBeside(L"TvpAcs.dll");
    HMODULE hTvmCtl = LoadBeside(L"TvmCtl.dll");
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
    pfnTvmClose(hTvm, 0);
    pfnTvpClose(&hTvp);
    ::MessageBoxW(nullptr, L"予約内時間が過ぎています。", L"Yorvane", MB_ICONINFORMATION);
    ::FreeLibrary(hTvmCtl);
    ::FreeLibrary(hTvpAcs);
    return 0;
}
