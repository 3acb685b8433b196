// Text into and out of the fixed arrays of mAgicTV5's records. The size a
// conversion needs, terminator included, is measured first, and the text is
// converted only when it is smaller than the array: one byte always stays for
// the terminator, and a text that does not fit leaves the array as it was.
#pragma once

#include "afx/CodePage.h"
#include "afx/String.h"
#include "afx/Types.h"

#include <cstring>
#include <string>

namespace magictv
{

// True when the text was written into the array.
inline bool ToFixedAnsi(const wchar_t* pszText, char* pDst, int cbDst)
{
    const int cbNeed = afx::WideToMultiByte(afx::CodePage::Ansi, pszText, -1, nullptr, 0);
    if (cbNeed == 0 || cbNeed >= cbDst)
    {
        return false;
    }
    return afx::WideToMultiByte(afx::CodePage::Ansi, pszText, -1, pDst, cbDst) != 0;
}

// The zero-terminated text at the front of an array, never read past its end:
// a vendor record whose text fills its array without a terminator is cut
// there.
template <size_t N> std::string FixedText(const char (&field)[N])
{
    return std::string(field, ::strnlen(field, N));
}

} // namespace magictv
