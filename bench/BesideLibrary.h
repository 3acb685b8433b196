// What the floor programs share: a library of the program's own folder,
// loaded by its full path, as Yorvane.exe loads mAgicTV5's.
#pragma once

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

} // namespace bench
