// CMoji: string extraction, CSV fields, byte counts.
#include "moji/Moji.h"

#include <cwchar>

namespace
{

const wchar_t* Safe(const wchar_t* psz)
{
    return psz ? psz : L"";
}

// Space, tab and U+3000 IDEOGRAPHIC SPACE; line breaks are not blanks here.
const wchar_t kBlanks[] = L" \t\u3000";

} // namespace

CString CMoji::DeleteTopSpace(const wchar_t* pszText)
{
    CString str(pszText);
    str.Trim(kBlanks);
    return str;
}

bool CMoji::ComparTopString(const wchar_t* pszPrefix, const wchar_t* pszText)
{
    const wchar_t* pszP = Safe(pszPrefix);
    const wchar_t* pszT = Safe(pszText);
    const size_t cch = std::wcslen(pszP);
    return std::wcslen(pszT) >= cch && std::wmemcmp(pszP, pszT, cch) == 0;
}

CString CMoji::GetFindString(const wchar_t* pszText, const wchar_t* pszStart, const wchar_t* pszEnd)
{
    const CString strText(pszText);
    if (!pszStart || !pszEnd)
    {
        return CString();
    }
    const int iStart = strText.Find(pszStart);
    if (iStart < 0)
    {
        return CString();
    }
    // The end marker is searched from the start marker on, the start marker
    // itself included.
    const CString strCut = strText.Mid(iStart);
    const int iEnd = strCut.Find(pszEnd);
    if (iEnd < 0)
    {
        return CString();
    }
    return strCut.Left(iEnd + static_cast<int>(std::wcslen(pszEnd)));
}

CString CMoji::GetExtractionString(const wchar_t* pszText, const wchar_t* pszStart, const wchar_t* pszEnd)
{
    CString str = GetFindString(pszText, pszStart, pszEnd);
    str.Replace(Safe(pszStart), L"");
    str.Replace(Safe(pszEnd), L"");
    return ReplaceTag(str);
}

CString CMoji::SplitString(CString& strLine, const wchar_t* pszSeparator)
{
    const int iFound = pszSeparator ? strLine.Find(pszSeparator) : -1;
    if (iFound < 0)
    {
        CString strAll = strLine;
        strLine.Empty();
        return strAll;
    }
    CString strHead = strLine.Left(iFound);
    strLine = strLine.Mid(iFound + static_cast<int>(std::wcslen(pszSeparator)));
    return strHead;
}

CString CMoji::SplitCSV(CString& strLine)
{
    if (strLine.IsEmpty() || strLine[0] != L'"')
    {
        return SplitString(strLine, L",");
    }

    // A quoted field ends at the first quotation mark followed by a comma or
    // by the end of the line; every other quotation mark stays in the field.
    strLine = strLine.Mid(1);
    CString strField;
    for (;;)
    {
        strField += SplitString(strLine, L"\"");
        if (strLine.IsEmpty() || strLine[0] == L',')
        {
            break;
        }
        strField += L'"';
    }
    strLine = strLine.Mid(1);
    return strField;
}

CString CMoji::ReplaceTag(const wchar_t* pszText)
{
    static const struct
    {
        const wchar_t* pszFrom;
        const wchar_t* pszTo;
    } kReplacements[] = {
        {L"&amp;", L"&"},
        {L"&lt;", L"<"},
        {L"&gt;", L">"},
        {L"&quot;", L"\""},
        {L"&nbsp;", L" "},
        {L"\n", L""},
        {L"<wbr/>", L""},
        {L"<br />", L""},
        // U+301C WAVE DASH to U+FF5E FULLWIDTH TILDE.
        {L"\u301C", L"\uFF5E"},
        // A quotation mark that touches a comma becomes U+201D RIGHT DOUBLE
        // QUOTATION MARK, so that the text cannot end a quoted CSV field.
        {L",\"", L",\u201D"},
        {L"\",", L"\u201D,"},
    };
    CString str(pszText);
    for (const auto& r : kReplacements)
    {
        str.Replace(r.pszFrom, r.pszTo);
    }
    return str;
}

CString CMoji::StringStation(const wchar_t* pszStation)
{
    if (!pszStation || !*pszStation)
    {
        return CString(L"\u226A不明\u226B"); // ≪不明≫ with U+226A and U+226B
    }
    return CString(pszStation);
}

CString CMoji::BytesToString(ULONGLONG nBytes)
{
    static const wchar_t* const kUnits[] = {L" Byte", L" KB", L" MB", L" GB", L" TB", L" PB", L" EB", L" ZB", L" YB"};
    CString str;
    if (nBytes < 1000)
    {
        str.Format(L"%u%ls", static_cast<unsigned>(nBytes), kUnits[0]);
        return str;
    }

    // The threshold is 1000, not 1024, and the fraction comes from the last
    // remainder read as thousandths, truncated.
    ULONGLONG value = nBytes;
    int nQuotient = 0;
    int nRemainder = 0;
    int nUnit = 0;
    do
    {
        nRemainder = static_cast<int>(value % 1024);
        value /= 1024;
        nQuotient = static_cast<int>(value < 1000 ? value : 1000);
        ++nUnit;
    } while (value >= 1000 && nUnit < 8);

    if (nQuotient < 10)
    {
        // Remainders of 1009 and more would need three digits; two are shown.
        int nFraction = (nRemainder - 9) / 10;
        if (nFraction > 99)
        {
            nFraction = 99;
        }
        str.Format(L"%d.%02d", nQuotient, nFraction);
    }
    else if (nQuotient < 100)
    {
        str.Format(L"%d.%01d", nQuotient, (nRemainder - 99) / 100);
    }
    else
    {
        str.Format(L"%d", nQuotient);
    }
    str += kUnits[nUnit];
    return str;
}
