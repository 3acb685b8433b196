// Conversion between narrow text (the system's ANSI code page, or UTF-8) and
// wide text. The two primitives follow the platform's "measure, then convert"
// contract: with no destination (or capacity 0) they return the size the
// whole result needs; otherwise they convert into the destination and return
// the size written, or 0 when it does not fit or the source cannot be
// converted. Sizes count the terminator when the source length is -1.
//
// Windows uses MultiByteToWideChar/WideCharToMultiByte without flags. The host
// twin uses iconv and takes the ANSI code page as 932 (Shift_JIS as extended by
// Windows); its wide characters are UTF-32.
#pragma once

#include "afx/Types.h"

#include <string>

namespace afx
{

enum class CodePage : unsigned
{
    Ansi = CP_ACP,
    Utf8 = CP_UTF8,
};

int MultiByteToWide(CodePage cp, const char* src, int cbSrc, wchar_t* dst, int cchDst);
int WideToMultiByte(CodePage cp, const wchar_t* src, int cchSrc, char* dst, int cbDst);

// Whole-string conveniences over the primitives.
std::wstring AnsiToWide(const std::string& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::string WideToUtf8(const std::wstring& text);

// True when the bytes are well-formed UTF-8: no stray continuation byte, no
// sequence cut short, none longer than it needs to be, no surrogate and
// nothing above U+10FFFF. The conversions above turn such bytes into U+FFFD;
// a reader that must not write that back asks first.
bool IsUtf8(const std::string& bytes);

} // namespace afx
