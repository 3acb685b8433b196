// CMoji: character set conversion.
#include "moji/Moji.h"

#include "afx/CodePage.h"

#include <climits>

namespace
{

// The platform functions take sizes as int.
int CapacityOf(unsigned int nSize)
{
    return nSize > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(nSize);
}

unsigned int ToWide(afx::CodePage cp, wchar_t* pszDst, const char* pszSrc, unsigned int nSize)
{
    const int need = afx::MultiByteToWide(cp, pszSrc, -1, nullptr, 0);
    if (need <= 0)
    {
        return 0;
    }
    if (static_cast<unsigned int>(need) < nSize && pszDst)
    {
        afx::MultiByteToWide(cp, pszSrc, -1, pszDst, CapacityOf(nSize));
    }
    return static_cast<unsigned int>(need);
}

// The capacity of the string SjisToUnicode converts into.
constexpr int kSjisBuffer = 4096;

} // namespace

unsigned int CMoji::utf8ToUnicode(wchar_t* pszDst, const char* pszSrc, unsigned int nSize)
{
    return ToWide(afx::CodePage::Utf8, pszDst, pszSrc, nSize);
}

unsigned int CMoji::sjisToUnicode(wchar_t* pszDst, const char* pszSrc, unsigned int nSize)
{
    return ToWide(afx::CodePage::Ansi, pszDst, pszSrc, nSize);
}

unsigned int CMoji::unicodeToSjis(char* pszDst, const wchar_t* pszSrc, unsigned int nSize)
{
    const int need = afx::WideToMultiByte(afx::CodePage::Ansi, pszSrc, -1, nullptr, 0);
    if (need <= 0)
    {
        return 0;
    }
    if (static_cast<unsigned int>(need) < nSize && pszDst)
    {
        afx::WideToMultiByte(afx::CodePage::Ansi, pszSrc, -1, pszDst, CapacityOf(nSize));
    }
    return static_cast<unsigned int>(need);
}

CString CMoji::SjisToUnicode(const char* pszSrc)
{
    // Measured first: the string takes only the room the text needs (a
    // record's texts are converted by the thousand when a list is built).
    CString str;
    const int need = afx::MultiByteToWide(afx::CodePage::Ansi, pszSrc, -1, nullptr, 0);
    if (need > 0 && need < kSjisBuffer)
    {
        afx::MultiByteToWide(afx::CodePage::Ansi, pszSrc, -1, str.GetBuffer(need), need);
        str.ReleaseBuffer();
    }
    return str;
}
