// Text into and out of the fixed arrays of mAgicTV5's records, in the ANSI
// code page. One byte always stays for the terminator. A key (a station that
// the preset table is searched by) goes in whole or not at all; a text shown
// to the user (a title, a description) that does not fit is cut.
#pragma once

#include "afx/CodePage.h"
#include "afx/String.h"
#include "afx/Types.h"

#include <cstring>
#include <string>

namespace magictv
{

// The size the conversion needs, terminator included, is measured first, and
// the text is converted only when it is smaller than the array; a text that
// does not fit leaves the array as it was. True when the text was written.
inline bool ToFixedAnsi(const wchar_t* pszText, char* pDst, int cbDst)
{
    const int cbNeed = afx::WideToMultiByte(afx::CodePage::Ansi, pszText, -1, nullptr, 0);
    if (cbNeed == 0 || cbNeed >= cbDst)
    {
        return false;
    }
    return afx::WideToMultiByte(afx::CodePage::Ansi, pszText, -1, pDst, cbDst) != 0;
}

// The text, or as much of it from the front as fits with its terminator: it
// is cut after the last whole character that fits, never inside a
// double-byte character nor between the halves of a surrogate pair.
inline void ToFixedAnsiCut(const wchar_t* pszText, char* pDst, int cbDst)
{
    const std::wstring text(pszText);
    // As for a text that goes in whole: its size with the terminator stays
    // below the array's size.
    const size_t cbRoom = static_cast<size_t>(cbDst) - 2;
    std::string narrow = afx::WideToAnsi(text);
    if (narrow.size() > cbRoom)
    {
        // Character by character: the code page's characters take one or two
        // bytes each, which only the conversion knows.
        narrow.clear();
        for (size_t i = 0; i < text.size();)
        {
            const bool bPair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                               text[i + 1] <= 0xDFFF;
            const size_t cch = bPair ? 2 : 1;
            const std::string piece = afx::WideToAnsi(text.substr(i, cch));
            if (narrow.size() + piece.size() > cbRoom)
            {
                break;
            }
            narrow += piece;
            i += cch;
        }
    }
    std::memcpy(pDst, narrow.data(), narrow.size());
    pDst[narrow.size()] = '\0';
}

// The zero-terminated text at the front of an array, never read past its end:
// a vendor record whose text fills its array without a terminator is cut
// there.
template <size_t N> std::string FixedText(const char (&field)[N])
{
    return std::string(field, ::strnlen(field, N));
}

} // namespace magictv
