/*
 * Passes both conversions to Win32 with flags 0, so unreadable input is replaced by the system's
 * default character instead of failing the call.
 */
#include "afx/CodePage.h"

namespace afx
{

int MultiByteToWide(CodePage cp, const char* src, int cbSrc, wchar_t* dst, int cchDst)
{
    return ::MultiByteToWideChar(static_cast<UINT>(cp), 0, src, cbSrc, dst, cchDst);
}

int WideToMultiByte(CodePage cp, const wchar_t* src, int cchSrc, char* dst, int cbDst)
{
    return ::WideCharToMultiByte(static_cast<UINT>(cp), 0, src, cchSrc, dst, cbDst, nullptr, nullptr);
}

} // namespace afx
