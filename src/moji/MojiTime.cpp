// CMoji: date and time texts.
#include "moji/Moji.h"

#include "moji/Decimal.h"

#include <cstdint>
#include <ctime>

namespace
{

// Index 1 (Sunday) to 7 (Saturday); 0 for a time without local fields.
const wchar_t* const kWeekNames[8] = {L"", L"日", L"月", L"火", L"水", L"木", L"金", L"土"};

// Ten characters per slot, the terminator included.
const wchar_t kGenreNames[12][10] = {
    L"未設定",       L"ドラマ", L"映画",           L"スポーツ",   L"芸能",         L"音楽",
    L"バラエティー", L"教養",   L"アニメ・人形劇", L"社会・報道", L"趣味・暮らし", L"その他",
};

// The local fields the texts are built from, with fixed values for a time the
// run time cannot break down.
struct LocalFields
{
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    int nHour = -1;
    int nMinute = -1;
    int nWeek = 0;

    explicit LocalFields(CTime t)
    {
        struct tm fields = {};
        if (!t.GetLocalTm(&fields))
        {
            return;
        }
        nYear = fields.tm_year + 1900;
        nMonth = fields.tm_mon + 1;
        nDay = fields.tm_mday;
        nHour = fields.tm_hour;
        nMinute = fields.tm_min;
        nWeek = fields.tm_wday + 1;
    }

    const wchar_t* WeekName() const { return nWeek >= 0 && nWeek <= 7 ? kWeekNames[nWeek] : L""; }
};

int ReadPiece(const CString& str, int iFirst, int nCount)
{
    return moji::ReadDecimal(str.Mid(iFirst, nCount));
}

} // namespace

CString CMoji::StringGenre(unsigned long dwGenre)
{
    if (dwGenre >= sizeof kGenreNames / sizeof kGenreNames[0])
    {
        return CString();
    }
    return CString(kGenreNames[dwGenre]);
}

CString CMoji::StringTime(CTime tTime)
{
    const LocalFields f(tTime);
    CString str;
    str.Format(L"%02d:%02d", f.nHour, f.nMinute);
    return str;
}

CString CMoji::StringDate(CTime tTime)
{
    const LocalFields f(tTime);
    CString str;
    str.Format(L"%04d/%02d/%02d (%ls)", f.nYear, f.nMonth, f.nDay, f.WeekName());
    return str;
}

CString CMoji::StringHizuke(CTime tTime, bool bContinue)
{
    const LocalFields f(tTime);
    CString str;
    str.Format(L"%04d年%02d月%02d日(%ls)%ls", f.nYear, f.nMonth, f.nDay, f.WeekName(), bContinue ? L" [継続]" : L"");
    return str;
}

CString CMoji::StringPeriod(CTime tStart, CTime tEnd)
{
    const LocalFields s(tStart);
    const LocalFields e(tEnd);
    CString str;
    // U+FF5E FULLWIDTH TILDE between the clock times.
    str.Format(L"%04d/%02d/%02d (%ls) %02d:%02d\uFF5E%02d:%02d", s.nYear, s.nMonth, s.nDay, s.WeekName(), s.nHour,
               s.nMinute, e.nHour, e.nMinute);
    return str;
}

CString CMoji::StringMinuteSpan(CTime tStart, CTime tEnd)
{
    // Whole minutes, truncated toward zero; the low 32 bits are shown.
    const Time64 minutes = (tEnd - tStart).GetTimeSpan() / 60;
    const int32_t shown = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(minutes)));
    CString str;
    str.Format(L"%d分", static_cast<int>(shown));
    return str;
}

CString CMoji::StringContinueWeek(unsigned long dwWeek)
{
    CString str;
    for (int bit = 0; bit < 7; ++bit)
    {
        if (dwWeek & (1ul << bit))
        {
            str.AppendFormat(L"[%ls]", kWeekNames[bit + 1]);
        }
    }
    return str;
}

CTime CMoji::StringToTime(const wchar_t* pszText)
{
    // Characters 4, 7, 10 and 13 are separators and are not looked at.
    const CString str(pszText);
    return CTime(ReadPiece(str, 0, 4), ReadPiece(str, 5, 2), ReadPiece(str, 8, 2), ReadPiece(str, 11, 2),
                 ReadPiece(str, 14, 2), 0);
}

CTime CMoji::StringToTime(const wchar_t* pszDate, const wchar_t* pszTime)
{
    CString strDate(pszDate);
    strDate.Remove(L'/');
    strDate.Remove(L'年');
    strDate.Remove(L'月');
    if (strDate == L"0000000000")
    {
        return CTime::GetCurrentTime();
    }

    CString strTime(pszTime);
    strTime.Remove(L':');
    strTime.Remove(L'時');

    CTime t(ReadPiece(strDate, 0, 4), ReadPiece(strDate, 4, 2), ReadPiece(strDate, 6, 2), ReadPiece(strTime, 0, 2),
            ReadPiece(strTime, 2, 2), 0);
    // Round to the nearest minute, a half minute going up.
    if (ReadPiece(strTime, 4, 2) >= 30)
    {
        t += CTimeSpan(60);
    }
    return t;
}
