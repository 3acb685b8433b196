#include "afx/Environment.h"

#include <cwchar>

namespace afx
{

DWORD ShortenedBound(const wchar_t* pszVariable, DWORD dwBound)
{
    wchar_t szValue[16] = {};
    const DWORD cch = ::GetEnvironmentVariableW(pszVariable, szValue, 16);
    // Zero means unset or empty; 16 or more is the size a longer value would need.
    if (cch == 0 || cch >= 16)
    {
        return dwBound;
    }
    wchar_t* pszEnd = nullptr;
    const unsigned long ulValue = std::wcstoul(szValue, &pszEnd, 10);
    if (pszEnd == szValue || *pszEnd != L'\0' || ulValue > dwBound)
    {
        return dwBound;
    }
    return static_cast<DWORD>(ulValue);
}

CString ProfileFolder(const wchar_t* pszVariable, REFKNOWNFOLDERID rFolder)
{
    const DWORD cchNeed = ::GetEnvironmentVariableW(pszVariable, nullptr, 0);
    if (cchNeed > 1)
    {
        CString strValue;
        const DWORD cch =
            ::GetEnvironmentVariableW(pszVariable, strValue.GetBuffer(static_cast<int>(cchNeed)), cchNeed);
        strValue.ReleaseBuffer(cch < cchNeed ? static_cast<int>(cch) : 0);
        // A path from a drive's root or a share's name; a relative value
        // names no folder of the profile.
        const bool bAbsolute = strValue.GetLength() >= 3 && ((strValue[1] == L':' && strValue[2] == L'\\') ||
                                                             (strValue[0] == L'\\' && strValue[1] == L'\\'));
        if (bAbsolute)
        {
            return strValue;
        }
    }
    return KnownFolder(rFolder);
}

CString KnownFolder(REFKNOWNFOLDERID rFolder)
{
    // The shell allocates the path, so a folder moved to a long path comes
    // whole.
    PWSTR pszPath = nullptr;
    CString strPath;
    if (SUCCEEDED(::SHGetKnownFolderPath(rFolder, KF_FLAG_DONT_VERIFY, nullptr, &pszPath)) && pszPath)
    {
        strPath = pszPath;
    }
    ::CoTaskMemFree(pszPath);
    return strPath;
}

} // namespace afx
