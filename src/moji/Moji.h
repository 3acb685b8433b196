// CMoji: the family's shared text and time helpers. The class holds no data;
// callers make one on the stack where they need it. Every method depends on its
// arguments alone.
#pragma once

#include "afx/Export.h"
#include "afx/String.h"
#include "afx/Time.h"
#include "afx/Types.h"

class YORVANE_FAMILY_API CMoji
{
public:
    // Character sets. The buffer forms measure the whole result (terminator
    // included) and convert only when it is smaller than the capacity, so one
    // spare unit is always required; otherwise the destination is left as it
    // was. They return the size the result needs, or 0 when the source cannot
    // be converted. "sjis" is the system's ANSI code page.
    unsigned int utf8ToUnicode(wchar_t* pszDst, const char* pszSrc, unsigned int nSize);
    unsigned int sjisToUnicode(wchar_t* pszDst, const char* pszSrc, unsigned int nSize);
    unsigned int unicodeToSjis(char* pszDst, const wchar_t* pszSrc, unsigned int nSize);
    // Up to 4094 wide characters; a longer or unconvertible source gives an
    // empty string.
    CString SjisToUnicode(const char* pszSrc);

    // Date and time texts, built from local time. A time the run time cannot
    // break down is shown with year, month and day 0, hour and minute -1 and an
    // empty weekday name.
    CString StringGenre(unsigned long dwGenre);
    CString StringTime(CTime tTime);
    CString StringDate(CTime tTime);
    CString StringHizuke(CTime tTime, bool bContinue);
    CString StringPeriod(CTime tStart, CTime tEnd);
    CString StringMinuteSpan(CTime tStart, CTime tEnd);
    CString StringContinueWeek(unsigned long dwWeek);
    // Both raise CAtlException as CTime does for fields out of range (E_FAIL)
    // or a date the calendar refuses (E_INVALIDARG).
    // "YYYY?MM?DD?hh?mm", read at fixed places.
    CTime StringToTime(const wchar_t* pszText);
    // A date with "/" or 年 and 月 (or bare digits), and a clock time with ":"
    // or 時 (or bare digits), seconds optional; rounded to the nearest minute.
    // The date "0000000000" stands for now.
    CTime StringToTime(const wchar_t* pszDate, const wchar_t* pszTime);

    // Strings. A null text is read as an empty one.
    CString DeleteTopSpace(const wchar_t* pszText);
    bool ComparTopString(const wchar_t* pszPrefix, const wchar_t* pszText);
    CString GetFindString(const wchar_t* pszText, const wchar_t* pszStart, const wchar_t* pszEnd);
    CString GetExtractionString(const wchar_t* pszText, const wchar_t* pszStart, const wchar_t* pszEnd);
    CString SplitString(CString& strLine, const wchar_t* pszSeparator);
    CString SplitCSV(CString& strLine);
    CString ReplaceTag(const wchar_t* pszText);
    CString StringStation(const wchar_t* pszStation);
    CString BytesToString(ULONGLONG nBytes);
};
