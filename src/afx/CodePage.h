// Conversion between narrow text (the system's ANSI code page, or UTF-8) and
// wide text. The two primitives follow the platform's "measure, then convert"
// contract: with no destination (or capacity 0) they return the size the
// whole result needs; otherwise they convert into the destination and return
// the size written, or 0 when it does not fit or the source cannot be
// converted. Sizes count the terminator when the source length is -1.
//
// Windows uses MultiByteToWideChar/WideCharToMultiByte without flags. The host
// twin uses iconv and takes the ANSI code page as 932 (Shift_JIS as extended by
// Windows); its wide characters are UTF-32. A code page other than those named
// below may be given by its number.
#pragma once

#include "afx/Types.h"

#include <string>

namespace afx
{

enum class CodePage : unsigned
{
    Ansi = CP_ACP,
    Utf8 = CP_UTF8,
    // Shift_JIS as extended by Windows, whatever the system's ANSI code page.
    ShiftJis = 932,
};

int MultiByteToWide(CodePage cp, const char* src, int cbSrc, wchar_t* dst, int cchDst);
int WideToMultiByte(CodePage cp, const wchar_t* src, int cchSrc, char* dst, int cbDst);

// Whole-string conveniences over the primitives.
std::wstring ToWide(CodePage cp, const std::string& text);
std::string ToNarrow(CodePage cp, const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::string WideToUtf8(const std::wstring& text);

// The text in the code page when it converts there without loss: every
// character has its own counterpart and converts back to itself. False, with
// `out` untouched, when a character would become the code page's default
// character or a look-alike: two texts that differ must not become one.
bool ToNarrowExact(CodePage cp, const std::wstring& text, std::string& out);

// True when the bytes are well-formed UTF-8: no stray continuation byte, no
// sequence cut short, none longer than it needs to be, no surrogate and
// nothing above U+10FFFF. The conversions above turn such bytes into U+FFFD;
// a reader that must not write that back asks first.
bool IsUtf8(const std::string& bytes);

} // namespace afx
