#include "iepg/TvpiFile.h"

#include "afx/CodePage.h"
#include "afx/StdioFile.h"
#include "moji/Decimal.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

namespace
{

const char kContentType[] = "content-type: ";
const char kAnalogType[] = "application/x-tv-program-info";
const char kDigitalType[] = "application/x-tv-program-digital-info";

// The charsets the reader decodes, by the names and aliases that files give
// them. Guide pages write Shift_JIS in many spellings; all of them mean the
// code page 932 of Windows, whatever the system's own code page is.
const struct
{
    const char* pszName;
    afx::CodePage cp;
} kCharsets[] = {
    {"shift_jis", afx::CodePage::ShiftJis},   {"shift-jis", afx::CodePage::ShiftJis},
    {"sjis", afx::CodePage::ShiftJis},        {"x-sjis", afx::CodePage::ShiftJis},
    {"ms_kanji", afx::CodePage::ShiftJis},    {"csshiftjis", afx::CodePage::ShiftJis},
    {"windows-31j", afx::CodePage::ShiftJis}, {"cp932", afx::CodePage::ShiftJis},
    {"ms932", afx::CodePage::ShiftJis},       {"utf-8", afx::CodePage::Utf8},
};

enum class Field
{
    Version,
    Station,
    Year,
    Month,
    Date,
    Start,
    End,
    Genre,
    Title,
    Subtitle,
};

// A header key: recognised only at the very start of a line, exact case, its
// colon and one blank included. The value begins at nCut.
struct Key
{
    const wchar_t* pszKey;
    int nCut;
    Field field;
};

// The analog station value is cut one character early, so it keeps the blank
// after the colon: its text begins with a blank.
const Key kAnalogKeys[] = {
    {L"version: ", 9, Field::Version},
    {L"station: ", 8, Field::Station},
    {L"year: ", 6, Field::Year},
    {L"month: ", 7, Field::Month},
    {L"date: ", 6, Field::Date},
    {L"start: ", 7, Field::Start},
    {L"end: ", 5, Field::End},
    {L"program-title: ", 15, Field::Title},
    {L"program-subtitle: ", 18, Field::Subtitle},
};

const Key kDigitalKeys[] = {
    {L"version: ", 9, Field::Version},
    {L"station-name: ", 14, Field::Station},
    {L"year: ", 6, Field::Year},
    {L"month: ", 7, Field::Month},
    {L"date: ", 6, Field::Date},
    {L"start: ", 7, Field::Start},
    {L"end: ", 5, Field::End},
    {L"genre-1: ", 9, Field::Genre},
    {L"program-title: ", 15, Field::Title},
    {L"program-subtitle: ", 18, Field::Subtitle},
};

template <size_t N> const Key* FindKey(const Key (&keys)[N], const CString& strLine)
{
    for (const Key& key : keys)
    {
        const size_t cch = std::wcslen(key.pszKey);
        if (static_cast<size_t>(strLine.GetLength()) >= cch && std::wmemcmp(strLine.GetString(), key.pszKey, cch) == 0)
        {
            return &key;
        }
    }
    return nullptr;
}

// A clock value "hh:mm": the hour is read from the whole value, the minutes
// from its fourth character on; guide pages also write an early hour with one
// digit ("9:30"), whose minutes begin one character earlier.
struct Clock
{
    int nHour = 0;
    int nMinute = 0;
    bool bSeen = false;

    void Read(const CString& strValue)
    {
        const bool bOneDigitHour =
            strValue.GetLength() >= 2 && strValue[0] >= L'0' && strValue[0] <= L'9' && strValue[1] == L':';
        nHour = moji::ReadDecimal(strValue);
        nMinute = moji::ReadDecimal(strValue.Mid(bOneDigitHour ? 2 : 3));
        bSeen = true;
    }
};

enum class Kind
{
    None,
    Analog,
    Digital,
};

// What a first line declares: the kind, and the code page of the text.
struct ContentType
{
    Kind kind = Kind::None;
    afx::CodePage cp = afx::CodePage::ShiftJis;
};

char FoldAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool StartsWithNoCase(const std::string& text, size_t pos, const char* pszLower)
{
    for (; *pszLower != '\0'; ++pos, ++pszLower)
    {
        if (pos >= text.size() || FoldAscii(text[pos]) != *pszLower)
        {
            return false;
        }
    }
    return true;
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// The first line's content type: "Content-type: ", the kind's type, then
// parameters ("; name=value", the value a token or in double quotes) of
// which only the charset counts. ASCII letters compare without regard to
// case, as MIME has it, and blanks or tabs may stand around each parameter
// and after the line. Without a charset the text is Shift_JIS, as every
// guide page writes it. A charset the reader cannot decode names no kind:
// its texts would reach the reservation garbled.
ContentType ReadContentType(const std::string& line)
{
    const ContentType none;
    if (!StartsWithNoCase(line, 0, kContentType))
    {
        return none;
    }
    size_t pos = std::strlen(kContentType);
    ContentType type;
    if (StartsWithNoCase(line, pos, kAnalogType))
    {
        type.kind = Kind::Analog;
        pos += std::strlen(kAnalogType);
    }
    else if (StartsWithNoCase(line, pos, kDigitalType))
    {
        type.kind = Kind::Digital;
        pos += std::strlen(kDigitalType);
    }
    else
    {
        return none;
    }
    const auto skipBlanks = [&]
    {
        while (pos < line.size() && IsBlank(line[pos]))
        {
            ++pos;
        }
    };
    const auto isTokenEnd = [](char ch) { return IsBlank(ch) || ch == ';' || ch == '=' || ch == '"'; };
    for (;;)
    {
        skipBlanks();
        if (pos == line.size())
        {
            return type;
        }
        if (line[pos] != ';')
        {
            return none;
        }
        ++pos;
        skipBlanks();
        if (pos == line.size())
        {
            return type; // a trailing semicolon
        }
        const size_t nameStart = pos;
        while (pos < line.size() && !isTokenEnd(line[pos]))
        {
            ++pos;
        }
        std::string name = line.substr(nameStart, pos - nameStart);
        if (name.empty() || pos == line.size() || line[pos] != '=')
        {
            return none;
        }
        ++pos;
        std::string value;
        if (pos < line.size() && line[pos] == '"')
        {
            const size_t close = line.find('"', pos + 1);
            if (close == std::string::npos)
            {
                return none;
            }
            value = line.substr(pos + 1, close - pos - 1);
            pos = close + 1;
        }
        else
        {
            const size_t valueStart = pos;
            while (pos < line.size() && !isTokenEnd(line[pos]))
            {
                ++pos;
            }
            value = line.substr(valueStart, pos - valueStart);
        }
        for (char& ch : name)
        {
            ch = FoldAscii(ch);
        }
        if (name != "charset")
        {
            continue;
        }
        for (char& ch : value)
        {
            ch = FoldAscii(ch);
        }
        const auto* pFound = std::find_if(std::begin(kCharsets), std::end(kCharsets),
                                          [&](const auto& charset) { return value == charset.pszName; });
        if (pFound == std::end(kCharsets))
        {
            return none;
        }
        type.cp = pFound->cp;
    }
}

struct Number
{
    int nValue = 0;
    bool bSeen = false;

    void Read(const CString& strValue)
    {
        nValue = moji::ReadDecimal(strValue);
        bSeen = true;
    }
};

// mAgicTV5's genre number for each ARIB STD-B10 major genre (low four bits).
const DWORD kGenreMap[16] = {
    9,  // news, reports
    3,  // sports
    0,  // information, wide shows
    1,  // drama
    5,  // music
    6,  // variety
    2,  // movies
    8,  // animation, special effects
    7,  // documentary, culture
    4,  // theatre, performances
    10, // hobbies, education
    0,  // welfare
    0,  // reserved
    0,  // reserved
    0,  // extension
    11, // other
};

} // namespace

CTvpiFile::CTvpiFile(const wchar_t* pszFileName)
{
    Load(pszFileName);
}

CTvpiFile CTvpiFile::FromText(const void* pText, size_t cbText)
{
    char szText[kMaxBytes + 1];
    const size_t cb = !pText ? 0 : cbText < kMaxBytes ? cbText : kMaxBytes;
    if (cb)
    {
        std::memcpy(szText, pText, cb);
    }
    szText[cb] = '\0';
    CTvpiFile doc;
    doc.LoadText(szText);
    return doc;
}

DWORD CTvpiFile::GetGenre() const
{
    return kGenreMap[static_cast<unsigned>(m_nGenre) & 0x0F];
}

void CTvpiFile::Load(const wchar_t* pszFileName)
{
    CStdioFile file;
    if (!file.Open(pszFileName, CStdioFile::modeRead | CStdioFile::typeText))
    {
        return;
    }
    char szText[kMaxBytes + 1];
    const unsigned cb = file.Read(szText, kMaxBytes);
    szText[cb] = '\0';
    file.Close();
    LoadText(szText);
}

void CTvpiFile::LoadText(const char* pszText)
{
    // The first line is ASCII in every charset the reader knows, and no
    // byte of a Shift_JIS or UTF-8 character is an LF: it is read before the
    // text is decoded, in the code page it names.
    const char* pLf = std::strchr(pszText, '\n');
    if (pLf == nullptr)
    {
        return;
    }
    const ContentType type = ReadContentType(std::string(pszText, pLf));
    if (type.kind == Kind::None)
    {
        return;
    }

    // The text ends at the first NUL. It holds at most kMaxChars characters
    // with its terminator; 4500 bytes of single-byte text would need 4501, so
    // such a text is cut to what fits.
    std::wstring text;
    const int need = afx::MultiByteToWide(type.cp, pszText, -1, nullptr, 0);
    if (need > 0)
    {
        text.resize(static_cast<size_t>(need));
        const int got = afx::MultiByteToWide(type.cp, pszText, -1, &text[0], need);
        const size_t cch = got > 0 ? static_cast<size_t>(got) - 1 : 0;
        text.resize(cch < kMaxChars - 1 ? cch : kMaxChars - 1);
    }
    const CString strText(text);
    const int iLf = strText.Find(L'\n');
    if (iLf < 0)
    {
        return;
    }
    if (type.kind == Kind::Analog)
    {
        ParseTvpi(strText.Mid(iLf + 1));
    }
    else
    {
        ParseTvpid(strText.Mid(iLf + 1));
    }
}

void CTvpiFile::ParseTvpi(const CString& strRest)
{
    Parse(strRest, false);
}

void CTvpiFile::ParseTvpid(const CString& strRest)
{
    Parse(strRest, true);
}

void CTvpiFile::Parse(CString strRest, bool bDigital)
{
    Number year, month, date;
    Clock start, end;
    const int nVersion = bDigital ? 2 : 1;

    m_bRead = true;
    int iPos = 0;
    const int cchRest = strRest.GetLength();
    for (;;)
    {
        // The next line runs to the next LF, or to the end of the text.
        const int iLf = strRest.Find(L'\n', iPos);
        const int iNext = iLf < 0 ? cchRest : iLf + 1;
        const CString strLine = strRest.Mid(iPos, (iLf < 0 ? cchRest : iLf) - iPos);
        iPos = iNext;

        const Key* pKey = bDigital ? FindKey(kDigitalKeys, strLine) : FindKey(kAnalogKeys, strLine);
        if (pKey)
        {
            const CString strValue = strLine.Mid(pKey->nCut);
            switch (pKey->field)
            {
            case Field::Version:
                // Another version of the format: stop reading, keep what was
                // stored, build no times. The document does not count as read.
                if (moji::ReadDecimal(strValue) != nVersion)
                {
                    m_bRead = false;
                    return;
                }
                break;
            case Field::Station:
                m_strStation = strValue;
                break;
            case Field::Title:
                m_strTitle = strValue;
                break;
            case Field::Subtitle:
                m_strSubtitle = strValue;
                break;
            case Field::Genre:
                m_nGenre = moji::ReadDecimal(strValue);
                break;
            case Field::Year:
                year.Read(strValue);
                break;
            case Field::Month:
                month.Read(strValue);
                break;
            case Field::Date:
                date.Read(strValue);
                break;
            case Field::Start:
                start.Read(strValue);
                break;
            case Field::End:
                end.Read(strValue);
                break;
            }
        }
        if (strLine.IsEmpty())
        {
            break;
        }
    }
    m_strDescription = strRest.Mid(iPos);

    // Without all five date and time lines the programme's time cannot be
    // read: the same error as a field out of range.
    if (!year.bSeen || !month.bSeen || !date.bSeen || !start.bSeen || !end.bSeen)
    {
        AtlThrow(E_FAIL);
    }

    const CTime tStart(year.nValue, month.nValue, date.nValue, start.nHour, start.nMinute, 0);
    CTime tEnd(year.nValue, month.nValue, date.nValue, end.nHour, end.nMinute, 0);
    // The programme runs past midnight.
    if (tEnd < tStart)
    {
        tEnd += CTimeSpan(86400);
    }
    m_tStart = tStart;
    m_tEnd = tEnd;
}
