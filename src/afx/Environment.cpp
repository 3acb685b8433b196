/*
 * Reads a wait's bound from an environment variable, keeping the caller's bound unless the whole
 * value parses as a number no larger.
 */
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

} // namespace afx
