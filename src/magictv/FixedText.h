// Text into and out of the fixed arrays of mAgicTV5's records, in the ANSI
// code page (mAgicTV5 is an ANSI program). One byte always stays for the
// terminator. A key (a station that the preset table is searched by) goes in
// whole and without loss or not at all; a text shown to the user (a title, a
// description) that does not fit is cut.
#pragma once

#include "afx/CodePage.h"
#include "afx/String.h"
#include "afx/Types.h"

#include <cstring>
#include <string>

namespace magictv
{

// The text goes in whole when it converts without loss and its size,
// terminator included, is below the array's size; otherwise the array keeps
// its content. A key that the code page cannot hold is not written under a
// look-alike name: two stations would become one. True when the text was
// written.
inline bool ToFixedAnsi(const wchar_t* pszText, char* pDst, int cbDst, afx::CodePage cp = afx::CodePage::Ansi)
{
    std::string narrow;
    if (!afx::ToNarrowExact(cp, pszText, narrow) || static_cast<int>(narrow.size()) + 1 >= cbDst)
    {
        return false;
    }
    std::memcpy(pDst, narrow.c_str(), narrow.size() + 1);
    return true;
}

// The text, or as much of it from the front as fits with its terminator, as
// well as the code page can hold it: it is cut after the last whole character
// that fits, never inside a character of several bytes (two in 932, up to
// four in UTF-8) nor between the halves of a surrogate pair.
inline void ToFixedAnsiCut(const wchar_t* pszText, char* pDst, int cbDst, afx::CodePage cp = afx::CodePage::Ansi)
{
    const std::wstring text(pszText);
    // As for a text that goes in whole: its size with the terminator stays
    // below the array's size.
    const size_t cbRoom = static_cast<size_t>(cbDst) - 2;
    std::string narrow = afx::ToNarrow(cp, text);
    if (narrow.size() > cbRoom)
    {
        // Character by character: how many bytes each takes only the
        // conversion knows.
        narrow.clear();
        for (size_t i = 0; i < text.size();)
        {
            const bool bPair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                               text[i + 1] <= 0xDFFF;
            const size_t cch = bPair ? 2 : 1;
            const std::string piece = afx::ToNarrow(cp, text.substr(i, cch));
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
