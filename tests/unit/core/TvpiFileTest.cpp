#include "iepg/TvpiFile.h"

#include "afx/CodePage.h"
#include "support/TempDir.h"
#include "support/TimeZone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

const char kAnalogType[] = "Content-type: application/x-tv-program-info; charset=shift_jis\n";
const char kDigitalType[] = "Content-type: application/x-tv-program-digital-info; charset=shift_jis\n";

// A header whose date and time lines are all there; 21:00 to 21:54 on
// 5 April 2009.
const char kTimes[] = "year: 2009\nmonth: 4\ndate: 5\nstart: 21:00\nend: 21:54\n";

// A document: the content type, the header lines (each ending in LF), the
// empty line and the description.
std::string Doc(const char* pszType, const std::string& header, const std::string& description = "")
{
    return pszType + header + "\n" + description;
}

// A fixture of tests/data/iepg. Under Wine the folder is a Unix path, which
// Wine shows on drive Z:.
std::filesystem::path DataFile(const char* pszName)
{
    const std::string path = std::string(YORVANE_TEST_DATA_DIR) + "/iepg/" + pszName;
#if defined(_WIN32)
    std::wstring wide = (path[0] == '/' ? L"Z:" : L"") + afx::Utf8ToWide(path);
    for (wchar_t& ch : wide)
    {
        if (ch == L'/')
        {
            ch = L'\\';
        }
    }
    return std::filesystem::path(wide);
#else
    return std::filesystem::path(path);
#endif
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char ch : text)
    {
        if (ch == '\n')
        {
            out += '\r';
        }
        out += ch;
    }
    return out;
}

CTvpiFile FromText(const std::string& text)
{
    return CTvpiFile::FromText(text.data(), text.size());
}

void ExpectSameDocument(const CTvpiFile& a, const CTvpiFile& b)
{
    EXPECT_EQ(a.m_strStation, b.m_strStation);
    EXPECT_EQ(a.m_strTitle, b.m_strTitle);
    EXPECT_EQ(a.m_strSubtitle, b.m_strSubtitle);
    EXPECT_EQ(a.m_strDescription, b.m_strDescription);
    EXPECT_EQ(a.m_tStart, b.m_tStart);
    EXPECT_EQ(a.m_tEnd, b.m_tEnd);
    EXPECT_EQ(a.m_nGenre, b.m_nGenre);
}

void ExpectEmptyDocument(const CTvpiFile& doc)
{
    EXPECT_FALSE(doc.IsRead());
    EXPECT_TRUE(doc.m_strStation.IsEmpty());
    EXPECT_TRUE(doc.m_strTitle.IsEmpty());
    EXPECT_TRUE(doc.m_strSubtitle.IsEmpty());
    EXPECT_TRUE(doc.m_strDescription.IsEmpty());
    EXPECT_EQ(doc.m_tStart.GetTime(), 0);
    EXPECT_EQ(doc.m_tEnd.GetTime(), 0);
    EXPECT_EQ(doc.m_nGenre, 0);
}

// The error a document raises, or S_OK.
HRESULT ErrorOf(const std::string& text)
{
    try
    {
        FromText(text);
        return S_OK;
    }
    catch (const CAtlException& e)
    {
        return e;
    }
}

class TvpiFileTest : public testing::Test
{
protected:
    ScopedTimeZone m_tz{"JST-9"};
};

} // namespace

TEST_F(TvpiFileTest, ReadsTheAnalogFixture)
{
    const CTvpiFile doc(DataFile("analog.tvpi").wstring().c_str());
    EXPECT_TRUE(doc.IsRead());
    // The analog station keeps the blank after the colon.
    EXPECT_EQ(doc.GetStation(), L" NHK総合");
    EXPECT_EQ(doc.GetTitle(), L"ニュースウオッチ９");
    EXPECT_EQ(doc.m_strSubtitle, L"特集");
    EXPECT_EQ(doc.GetDescription(), L"きょうの主なニュース\n出演：山田太郎\n");
    EXPECT_EQ(doc.m_tStart, CTime(2009, 4, 5, 21, 0, 0));
    EXPECT_EQ(doc.m_tEnd, CTime(2009, 4, 5, 21, 54, 0));
    // The analog kind has no genre: its "genre-1: " line is not read.
    EXPECT_EQ(doc.m_nGenre, 0);
    EXPECT_EQ(doc.GetGenre(), 9u);

    ExpectSameDocument(FromText(ReadBytes(DataFile("analog.tvpi"))), doc);
}

TEST_F(TvpiFileTest, ReadsTheDigitalFixture)
{
    const CTvpiFile doc(DataFile("digital.tvpid").wstring().c_str());
    EXPECT_TRUE(doc.IsRead());
    // "station-name: " gives the name alone; the "station: " line is not read.
    EXPECT_EQ(doc.GetStation(), L"ＮＨＫ総合");
    EXPECT_EQ(doc.GetTitle(), L"ドラマ１０");
    EXPECT_EQ(doc.m_strSubtitle, L"第１回");
    EXPECT_EQ(doc.GetDescription(), L"あらすじ\n");
    // 23:30 to 00:30: the end is on the next day.
    EXPECT_EQ(doc.m_tStart, CTime(2009, 4, 5, 23, 30, 0));
    EXPECT_EQ(doc.m_tEnd, CTime(2009, 4, 6, 0, 30, 0));
    EXPECT_EQ(doc.m_nGenre, 3);
    EXPECT_EQ(doc.GetGenre(), 1u); // drama

    ExpectSameDocument(FromText(ReadBytes(DataFile("digital.tvpid"))), doc);
}

TEST_F(TvpiFileTest, CrLfAndLfGiveTheSameDocument)
{
    TempDir dir;
    for (const char* pszName : {"analog.tvpi", "digital.tvpid"})
    {
        SCOPED_TRACE(pszName);
        const std::string bytes = ReadBytes(DataFile(pszName));
        ASSERT_NE(bytes.find('\n'), std::string::npos);
        const CTvpiFile lf(dir.Write(std::string("lf-") + pszName, bytes).wstring().c_str());
        const CTvpiFile crlf(dir.Write(std::string("crlf-") + pszName, WithCrLf(bytes)).wstring().c_str());
        EXPECT_FALSE(lf.GetTitle().IsEmpty());
        ExpectSameDocument(crlf, lf);
    }
}

TEST_F(TvpiFileTest, StationLineDependsOnTheKind)
{
    struct Case
    {
        const char* pszType;
        const char* pszHeader;
        const wchar_t* pszStation;
    } cases[] = {
        {kAnalogType, "station: NHK\n", L" NHK"},
        {kAnalogType, "station-name: NHK\n", L""},
        {kDigitalType, "station-name: NHK\n", L"NHK"},
        {kDigitalType, "station: NHK\n", L""},
        // A key that occurs twice takes its last value.
        {kDigitalType, "station-name: A\nstation-name: B\n", L"B"},
        // Keys count only at the start of a line, in their exact case.
        {kDigitalType, " station-name: A\nStation-name: B\n", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszHeader);
        EXPECT_EQ(FromText(Doc(c.pszType, std::string(c.pszHeader) + kTimes)).GetStation(), c.pszStation);
    }
}

TEST_F(TvpiFileTest, ReadsStartAndEndTimes)
{
    struct Case
    {
        const char* pszStart;
        const char* pszEnd;
        CTime tStart;
        CTime tEnd;
    } cases[] = {
        {"21:05", "21:54", CTime(2009, 4, 5, 21, 5, 0), CTime(2009, 4, 5, 21, 54, 0)},
        {"23:30", "00:30", CTime(2009, 4, 5, 23, 30, 0), CTime(2009, 4, 6, 0, 30, 0)},
        {"21:00", "21:00", CTime(2009, 4, 5, 21, 0, 0), CTime(2009, 4, 5, 21, 0, 0)},
        {"09:30", "09:45", CTime(2009, 4, 5, 9, 30, 0), CTime(2009, 4, 5, 9, 45, 0)},
        // An hour of one digit, as some guide pages write it, keeps its minutes.
        {"9:30", "10:00", CTime(2009, 4, 5, 9, 30, 0), CTime(2009, 4, 5, 10, 0, 0)},
        {"8:15", "9:45", CTime(2009, 4, 5, 8, 15, 0), CTime(2009, 4, 5, 9, 45, 0)},
        {"23:50", "0:20", CTime(2009, 4, 5, 23, 50, 0), CTime(2009, 4, 6, 0, 20, 0)},
    };
    for (const char* pszType : {kAnalogType, kDigitalType})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.pszStart) + " " + c.pszEnd);
            const std::string header =
                std::string("year: 2009\nmonth: 04\ndate: 05\nstart: ") + c.pszStart + "\nend: " + c.pszEnd + "\n";
            const CTvpiFile doc = FromText(Doc(pszType, header));
            EXPECT_EQ(doc.m_tStart, c.tStart);
            EXPECT_EQ(doc.m_tEnd, c.tEnd);
        }
    }
    // Day 31 of a 30-day month rolls over.
    EXPECT_EQ(FromText(Doc(kAnalogType, "year: 2009\nmonth: 4\ndate: 31\nstart: 01:00\nend: 02:00\n")).m_tStart,
              CTime(2009, 5, 1, 1, 0, 0));
}

TEST_F(TvpiFileTest, MapsTheMajorGenre)
{
    // genre-1 value and mAgicTV5's genre: low four bits of ARIB STD-B10.
    const struct
    {
        const char* pszGenre;
        DWORD dwWant;
    } cases[] = {
        {"0", 9}, {"1", 3},   {"2", 0},  {"3", 1},  {"4", 5},  {"5", 6},  {"6", 2},   {"7", 8},  {"8", 7},
        {"9", 4}, {"10", 10}, {"11", 0}, {"12", 0}, {"13", 0}, {"14", 0}, {"15", 11}, {"16", 9}, {"-1", 11},
    };
    for (const auto& c : cases)
    {
        const CTvpiFile doc = FromText(Doc(kDigitalType, std::string(kTimes) + "genre-1: " + c.pszGenre + "\n"));
        EXPECT_EQ(doc.GetGenre(), c.dwWant) << "genre-1: " << c.pszGenre;
    }
    EXPECT_EQ(FromText(Doc(kAnalogType, std::string(kTimes) + "genre-1: 3\n")).GetGenre(), 9u);
}

TEST_F(TvpiFileTest, FirstLineNamesAKindButForAsciiCaseAndTrailingBlanks)
{
    enum Kind
    {
        None,
        Analog,
        Digital,
    };
    const struct
    {
        const char* pszFirst;
        Kind kind;
    } cases[] = {
        {"Content-type: application/x-tv-program-info; charset=shift_jis\n", Analog},
        {"Content-type: application/x-tv-program-digital-info; charset=shift_jis\n", Digital},
        // MIME types and charset names do not depend on case; blanks and tabs
        // may follow.
        {"content-type: application/x-tv-program-info; charset=shift_jis\n", Analog},
        {"Content-Type: application/x-tv-program-info; charset=Shift_JIS\n", Analog},
        {"CONTENT-TYPE: APPLICATION/X-TV-PROGRAM-DIGITAL-INFO; CHARSET=SHIFT_JIS\n", Digital},
        {"Content-type: application/x-tv-program-info; charset=shift_jis \n", Analog},
        {"Content-type: application/x-tv-program-digital-info; charset=shift_jis \t \t\n", Digital},
        // Anything else still names no kind.
        {" Content-type: application/x-tv-program-digital-info; charset=shift_jis\n", None},
        {"Content-type: application/x-tv-program-info; charset=shift_jis.\n", None},
        {"Content-type: application/x-tv-program-info; charset=shift_jis\r\r\n", None},
        {"Content-type: application/x-tv-program-info; charset=shift_ji\n", None},
        // FULLWIDTH LATIN CAPITAL LETTER C: only ASCII letters fold.
        {"\x82\x62ontent-type: application/x-tv-program-info; charset=shift_jis\n", None},
        {"Content-type: application/x-tv-program-info; charset=shift_jis", None}, // no LF at all
        {"", None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszFirst);
        // The analog station line and the digital one, so that the document
        // shows which kind read it.
        const std::string text =
            std::string(c.pszFirst) + "station: A\nstation-name: D\n" + kTimes + "program-title: T\n\nbody";
        const CTvpiFile doc = FromText(text);
        EXPECT_EQ(doc.IsRead(), c.kind != None);
        switch (c.kind)
        {
        case None:
            ExpectEmptyDocument(doc);
            break;
        case Analog:
            EXPECT_EQ(doc.GetStation(), L" A");
            EXPECT_EQ(doc.GetDescription(), L"body");
            break;
        case Digital:
            EXPECT_EQ(doc.GetStation(), L"D");
            EXPECT_EQ(doc.GetDescription(), L"body");
            break;
        }
    }
}

// The text is decoded by the charset its first line declares, not by the
// system's code page: every spelling of Shift_JIS, and no charset at all,
// mean code page 932. A charset the reader cannot decode is refused rather
// than read as garbage.
TEST_F(TvpiFileTest, DecodesTheTextByTheDeclaredCharset)
{
    // TE RE BI ASA HI and BAN GUMI (katakana and kanji) in Shift_JIS and in
    // UTF-8.
    const std::string sjisHeader = "station-name: \x83\x65\x83\x8C\x83\x72\x92\xA9\x93\xFA\n"
                                   "program-title: \x94\xD4\x91\x67\n";
    const std::string utf8Header = "station-name: \xE3\x83\x86\xE3\x83\xAC\xE3\x83\x93\xE6\x9C\x9D\xE6\x97\xA5\n"
                                   "program-title: \xE7\x95\xAA\xE7\xB5\x84\n";
    const struct
    {
        const char* pszFirst;
        const std::string& header;
        bool read;
    } cases[] = {
        {"Content-type: application/x-tv-program-digital-info; charset=shift_jis", sjisHeader, true},
        {"Content-type: application/x-tv-program-digital-info; charset=Shift_JIS", sjisHeader, true},
        {"Content-type: application/x-tv-program-digital-info; charset=x-sjis", sjisHeader, true},
        {"Content-type: application/x-tv-program-digital-info; charset=cp932", sjisHeader, true},
        {"Content-type: application/x-tv-program-digital-info; charset=Windows-31J", sjisHeader, true},
        {"Content-type: application/x-tv-program-digital-info; charset=\"shift_jis\"", sjisHeader, true},
        {"Content-type: application/x-tv-program-digital-info;charset=sjis ; version=2", sjisHeader, true},
        {"Content-type: application/x-tv-program-digital-info", sjisHeader, true},
        {"Content-type: application/x-tv-program-digital-info; charset=utf-8", utf8Header, true},
        {"Content-type: application/x-tv-program-digital-info; charset=euc-jp", sjisHeader, false},
        {"Content-type: application/x-tv-program-digital-info; charset=iso-2022-jp", sjisHeader, false},
        {"Content-type: application/x-tv-program-digital-info; charset=", sjisHeader, false},
        {"Content-type: application/x-tv-program-digital-info; charset", sjisHeader, false},
        {"Content-type: application/x-tv-program-digital-info; charset=\"shift_jis", sjisHeader, false},
        {"Content-type: application/x-tv-program-digital-info shift_jis", sjisHeader, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszFirst);
        const CTvpiFile doc = FromText(std::string(c.pszFirst) + "\n" + c.header + kTimes + "\nbody");
        if (!c.read)
        {
            ExpectEmptyDocument(doc);
            continue;
        }
        EXPECT_TRUE(doc.IsRead());
        EXPECT_EQ(doc.GetStation(), L"\u30C6\u30EC\u30D3\u671D\u65E5");
        EXPECT_EQ(doc.GetTitle(), L"\u756A\u7D44");
        EXPECT_EQ(doc.GetDescription(), L"body");
    }
}

TEST_F(TvpiFileTest, WrongVersionStopsTheParseWithoutError)
{
    // What came before the version line stays; nothing after it is read.
    const std::string analog =
        Doc(kAnalogType, std::string("station: NHK\nversion: 2\nprogram-title: T\n") + kTimes, "body");
    const CTvpiFile a = FromText(analog);
    EXPECT_FALSE(a.IsRead());
    EXPECT_EQ(a.GetStation(), L" NHK");
    EXPECT_TRUE(a.GetTitle().IsEmpty());
    EXPECT_TRUE(a.GetDescription().IsEmpty());
    EXPECT_EQ(a.m_tStart.GetTime(), 0);
    EXPECT_EQ(a.m_tEnd.GetTime(), 0);

    const CTvpiFile d = FromText(Doc(kDigitalType, std::string("version: 1\n") + kTimes + "genre-1: 3\n", "body"));
    EXPECT_FALSE(d.IsRead());
    EXPECT_EQ(d.m_nGenre, 0);
    EXPECT_TRUE(d.GetDescription().IsEmpty());
    EXPECT_EQ(d.m_tStart.GetTime(), 0);

    // Without a version line, or with the kind's own, the parse goes on.
    for (const std::string& text :
         {Doc(kDigitalType, std::string("version: 2\n") + kTimes, "body"), Doc(kAnalogType, kTimes, "body")})
    {
        const CTvpiFile doc = FromText(text);
        EXPECT_TRUE(doc.IsRead());
        EXPECT_EQ(doc.GetDescription(), L"body");
    }
}

TEST_F(TvpiFileTest, DescriptionKeepsLinesThatLookLikeHeaderLines)
{
    const std::string description = "line 1\nprogram-title: not the title\nyear: 1899\n\nstart: 99:99\nlast";
    const CTvpiFile doc = FromText(Doc(kAnalogType, std::string(kTimes) + "program-title: T\n", description));
    EXPECT_EQ(doc.GetTitle(), L"T");
    EXPECT_EQ(doc.GetDescription(), afx::AnsiToWide(description).c_str());
    EXPECT_EQ(doc.m_tStart, CTime(2009, 4, 5, 21, 0, 0));

    // A header that runs to the end of the text leaves the description empty.
    const std::string noBlank = std::string(kAnalogType) + kTimes + "program-title: T";
    EXPECT_EQ(FromText(noBlank).GetTitle(), L"T");
    EXPECT_TRUE(FromText(noBlank).GetDescription().IsEmpty());
}

TEST_F(TvpiFileTest, RaisesWhenTheDateOrTimeCannotBeRead)
{
    const char* const lines[] = {"year: 2009\n", "month: 4\n", "date: 5\n", "start: 21:00\n", "end: 21:54\n"};
    for (const char* pszType : {kAnalogType, kDigitalType})
    {
        for (const char* pszMissing : lines)
        {
            std::string header;
            for (const char* pszLine : lines)
            {
                if (pszLine != pszMissing)
                {
                    header += pszLine;
                }
            }
            SCOPED_TRACE(std::string("without ") + pszMissing);
            EXPECT_EQ(ErrorOf(Doc(pszType, header, "body")), E_FAIL);
            // The lines after the header do not count.
            EXPECT_EQ(ErrorOf(Doc(pszType, header, pszMissing)), E_FAIL);
        }
        EXPECT_EQ(ErrorOf(pszType), E_FAIL);
    }

    const struct
    {
        const char* pszHeader;
        HRESULT hr;
    } cases[] = {
        {"year: 1899\nmonth: 4\ndate: 5\nstart: 21:00\nend: 21:54\n", E_FAIL},
        {"year: 2009\nmonth: 13\ndate: 5\nstart: 21:00\nend: 21:54\n", E_FAIL},
        {"year: 2009\nmonth: 4\ndate: 0\nstart: 21:00\nend: 21:54\n", E_FAIL},
        {"year: 2009\nmonth: 4\ndate: 32\nstart: 21:00\nend: 21:54\n", E_FAIL},
        {"year: 2009\nmonth: 4\ndate: 5\nstart: 24:00\nend: 21:54\n", E_FAIL},
        {"year: 2009\nmonth: 4\ndate: 5\nstart: 21:00\nend: 21:60\n", E_FAIL},
        {"year: 1969\nmonth: 4\ndate: 5\nstart: 21:00\nend: 21:54\n", E_INVALIDARG},
        {"year: 99999999999\nmonth: 4\ndate: 5\nstart: 21:00\nend: 21:54\n", E_INVALIDARG},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ErrorOf(Doc(kDigitalType, c.pszHeader)), c.hr) << c.pszHeader;
    }
}

TEST_F(TvpiFileTest, CtrlZAndNulEndTheText)
{
    TempDir dir;
    const std::string header = std::string(kTimes) + "program-title: T\n";
    const struct
    {
        std::string bytes;
        const wchar_t* pszDescription; // null: the header is cut, an error
    } cases[] = {
        {Doc(kAnalogType, header,
             "abc\x1A"
             "def"),
         L"abc"},
        {Doc(kAnalogType, header, std::string("abc\0def", 7)), L"abc"},
        {std::string(kAnalogType) + "year: 2009\x1A\nmonth: 4\n", nullptr},
        {std::string(kAnalogType) + "year: 2009\n" + std::string(1, '\0') + kTimes, nullptr},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(n);
        const std::wstring path = dir.Write("case" + std::to_string(n++) + ".tvpi", c.bytes).wstring();
        if (!c.pszDescription)
        {
            EXPECT_THROW(CTvpiFile doc(path.c_str()), CAtlException);
            continue;
        }
        const CTvpiFile doc(path.c_str());
        EXPECT_EQ(doc.GetTitle(), L"T");
        EXPECT_EQ(doc.GetDescription(), c.pszDescription);
    }
}

TEST_F(TvpiFileTest, ReadsOnly4500BytesAndCutsWhatDoesNotFit)
{
    TempDir dir;
    // Keep the header an even number of bytes, so that double-byte
    // characters after it end exactly at byte 4500.
    std::string head = Doc(kDigitalType, std::string(kTimes) + "program-title: T\n");
    if (head.size() % 2)
    {
        head = Doc(kDigitalType, std::string(kTimes) + "program-title: TT\n");
    }
    const size_t cbBody = CTvpiFile::kMaxBytes - head.size();

    // 4500 single-byte characters need 4501 with the terminator: the last
    // one is cut.
    const CTvpiFile exact(dir.Write("exact.tvpid", head + std::string(cbBody, 'x')).wstring().c_str());
    EXPECT_EQ(exact.GetDescription(), CString(L'x', static_cast<int>(cbBody - 1)));

    // Bytes past 4500 are not read.
    const CTvpiFile longer(dir.Write("long.tvpid", head + std::string(cbBody + 2000, 'x')).wstring().c_str());
    EXPECT_EQ(longer.GetDescription(), CString(L'x', static_cast<int>(cbBody - 1)));

    // Double-byte text fits whole: 2 bytes for each character.
    std::string kana;
    while (kana.size() < cbBody + 1000)
    {
        kana += "\x82\xA0"; // あ (HIRAGANA A)
    }
    const CTvpiFile wide(dir.Write("kana.tvpid", head + kana).wstring().c_str());
    EXPECT_EQ(wide.GetDescription(), CString(L'\u3042', static_cast<int>(cbBody / 2)));
    EXPECT_EQ(wide.GetTitle().Left(1), L"T");
}

TEST_F(TvpiFileTest, KeepsALoneCarriageReturn)
{
    TempDir dir;
    const std::string text = WithCrLf(Doc(kAnalogType, std::string(kTimes) + "program-title: a\rb\n", "x\ry"));
    const CTvpiFile doc(dir.Write("cr.tvpi", text).wstring().c_str());
    EXPECT_EQ(doc.GetTitle(), L"a\rb");
    EXPECT_EQ(doc.GetDescription(), L"x\ry");
}

TEST_F(TvpiFileTest, FileThatCannotBeOpenedGivesAnEmptyDocument)
{
    TempDir dir;
    ExpectEmptyDocument(CTvpiFile((dir / "missing.tvpi").wstring().c_str()));
    ExpectEmptyDocument(CTvpiFile(L""));

    // A path of 260 characters or more is not opened, even when the file is
    // there: the same file through a path padded with "." folders.
    const std::filesystem::path file = dir.Write("a.tvpi", Doc(kAnalogType, kTimes));
    EXPECT_EQ(CTvpiFile(file.wstring().c_str()).m_tStart, CTime(2009, 4, 5, 21, 0, 0));
    const std::wstring sep(1, std::filesystem::path::preferred_separator);
    std::wstring padded = dir.path().wstring() + sep;
    while (padded.size() < 260)
    {
        padded += L"." + sep;
    }
    padded += L"a.tvpi";
    ExpectEmptyDocument(CTvpiFile(padded.c_str()));
}
