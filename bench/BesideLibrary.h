// What the floor programs share: a library of the program's own folder,
// loaded by its full path, as Yorvane.exe loads mAgicTV5's, and mAgicTV5's
// two connections opened on such libraries.
#pragma once

#include "magictv/VendorApi.h"

#include <windows.h>

#include <cstddef>

namespace bench
{

inline HMODULE LoadBeside(const wchar_t* pszName)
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

// mAgicTV5's two libraries from the program's folder with both connections
// open, as a floor needs them before it can tell anything.
class Connections
{
public:
    Connections() : m_hTvpAcs(LoadBeside(L"TvpAcs.dll")), m_hTvmCtl(LoadBeside(L"TvmCtl.dll")) {}
    ~Connections()
    {
        if (m_hTvmCtl != nullptr)
        {
            ::FreeLibrary(m_hTvmCtl);
        }
        if (m_hTvpAcs != nullptr)
        {
            ::FreeLibrary(m_hTvpAcs);
        }
    }
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // False when a library, an entry point or a connection is missing.
    bool Open()
    {
        auto pfnTvpOpen = tv::GetEntry<tv::TvpOpen>(m_hTvpAcs);
        auto pfnTvmOpen = tv::GetEntry<tv::TvmOpen>(m_hTvmCtl);
        return pfnTvpOpen != nullptr && pfnTvmOpen != nullptr && pfnTvpOpen(&m_hTvp, 0) == 0 &&
               pfnTvmOpen(&m_hTvm, Notified) == 0;
    }
    void Close()
    {
        auto pfnTvpClose = tv::GetEntry<tv::TvpClose>(m_hTvpAcs);
        auto pfnTvmClose = tv::GetEntry<tv::TvmClose>(m_hTvmCtl);
        if (pfnTvmClose != nullptr && m_hTvm != 0)
        {
            pfnTvmClose(m_hTvm, 0);
        }
        if (pfnTvpClose != nullptr && m_hTvp != 0)
        {
            pfnTvpClose(&m_hTvp);
        }
    }

    HMODULE TvmCtl() const { return m_hTvmCtl; }
    DWORD Tvm() const { return m_hTvm; }

private:
    static void CALLBACK Notified(int, DWORD) {}

    HMODULE m_hTvpAcs;
    HMODULE m_hTvmCtl;
    DWORD m_hTvp = 0;
    DWORD m_hTvm = 0;
};

} // namespace bench
