/*
 * Checks the character set conversions, Japanese date and time texts, time parsing and string
 * helpers of CMoji, mainly through tables of input and expected result. The buffer conversions
 * return the size needed and write only when the capacity exceeds it, so their tests look at both
 * the return value and a marker-filled destination. The date and time tests share a fixture that
 * fixes the time zone, since their texts and times are made of local fields. The splitting helpers
 * shorten the CString passed to them, so each case starts from a fresh copy of its line.
 */
#include "moji/Moji.h"

#include "support/TimeZone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace
{

// A wide buffer filled with a marker, to see whether a conversion wrote to it.
struct WideBuffer
{
    wchar_t sz[16];
    // The fill holds no terminator, so comparing the buffer as a string makes sense only after a
    // conversion has written one.
    WideBuffer() { std::wmemset(sz, L'#', 16); }
    bool Untouched() const
    {
        for (wchar_t ch : sz)
        {
            if (ch != L'#')
            {
                return false;
            }
        }
        return true;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Character sets

TEST(MojiCharsetTest, BufferFormsConvertOnlyWithASpareUnit)
{
    CMoji moji;
    struct Case
    {
        const char* pszSrc;
        unsigned int nSize;
        // Counts the terminator, so "abc" needs 4. Capacity 4 is refused and 5 accepted, as one
        // unit must stay spare; capacity 0 still reports 4, and a null source needs 0.
        unsigned int nNeed;
        const wchar_t* pszWant; // null: the destination stays untouched
    } cases[] = {
        {"abc", 4, 4, nullptr}, {"abc", 5, 4, L"abc"}, {"abc", 0, 4, nullptr},
        {"", 1, 1, nullptr},    {"", 2, 1, L""},       {nullptr, 16, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.pszSrc ? c.pszSrc : "(null)") << " capacity " << c.nSize);
        WideBuffer dst;
        EXPECT_EQ(moji.utf8ToUnicode(dst.sz, c.pszSrc, c.nSize), c.nNeed);
        if (c.pszWant)
        {
            EXPECT_STREQ(dst.sz, c.pszWant);
        }
        else
        {
            EXPECT_TRUE(dst.Untouched());
        }
    }
}

TEST(MojiCharsetTest, ConvertsUtf8AndShiftJisToWide)
{
    CMoji moji;
    WideBuffer dst;
    // E3 83 86 E3 82 B9 E3 83 88: テスト (TE, SU, TO) in UTF-8.
    EXPECT_EQ(moji.utf8ToUnicode(dst.sz, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", 16), 4u);
    EXPECT_STREQ(dst.sz, L"\u30C6\u30B9\u30C8");

    WideBuffer sjis;
    // 83 65 83 58 83 67: テスト in Shift_JIS; 4 wide units for 7 bytes.
    EXPECT_EQ(moji.sjisToUnicode(sjis.sz, "\x83\x65\x83\x58\x83\x67", 16), 4u);
    EXPECT_STREQ(sjis.sz, L"\u30C6\u30B9\u30C8");

    WideBuffer tight;
    EXPECT_EQ(moji.sjisToUnicode(tight.sz, "\x83\x65\x83\x58\x83\x67", 4), 4u);
    EXPECT_TRUE(tight.Untouched());
}

TEST(MojiCharsetTest, WideToShiftJisCountsBytes)
{
    CMoji moji;
    char dst[8];
    std::memset(dst, '#', sizeof dst);
    // テレ (TE, RE) needs two double-byte characters and the terminator.
    EXPECT_EQ(moji.unicodeToSjis(dst, L"\u30C6\u30EC", 5), 5u);
    // Compared by length over all 8 bytes, as the marker fill has no terminator: a need of 5
    // against capacity 5 must change nothing.
    EXPECT_EQ(std::string(dst, sizeof dst), std::string(8, '#'));
    EXPECT_EQ(moji.unicodeToSjis(dst, L"\u30C6\u30EC", 6), 5u);
    EXPECT_EQ(std::string(dst, 5), std::string("\x83\x65\x83\x8C\0", 5)); // 83 65 テ, 83 8C レ
    EXPECT_EQ(moji.unicodeToSjis(dst, nullptr, 8), 0u);
}

TEST(MojiCharsetTest, Utf8BeyondTheBasicPlaneCountsUtf16Units)
{
    // With a 32-bit wchar_t the character is a single unit, and the need would be 2 instead of the
    // 3 expected below.
    if (sizeof(wchar_t) != 2)
    {
        GTEST_SKIP() << "counts UTF-16 units";
    }
    CMoji moji;
    WideBuffer dst;
    // F0 9F 93 BA: U+1F4FA TELEVISION, a surrogate pair in UTF-16.
    EXPECT_EQ(moji.utf8ToUnicode(dst.sz, "\xF0\x9F\x93\xBA", 3), 3u);
    EXPECT_TRUE(dst.Untouched());
    EXPECT_EQ(moji.utf8ToUnicode(dst.sz, "\xF0\x9F\x93\xBA", 4), 3u);
    EXPECT_EQ(std::wstring(dst.sz), std::wstring(L"\xD83D\xDCFA"));
}

TEST(MojiCharsetTest, SjisToUnicodeTakesUpTo4094Characters)
{
    CMoji moji;
    EXPECT_EQ(moji.SjisToUnicode("\x83\x65\x83\x58\x83\x67"), L"\u30C6\u30B9\u30C8"); // テスト
    EXPECT_EQ(moji.SjisToUnicode(""), L"");
    EXPECT_EQ(moji.SjisToUnicode(nullptr), L"");

    // 4094 characters and the terminator make 4095, which leaves one spare unit in 4096; one
    // character more uses it up and gives an empty string.
    const std::string fits(4094, 'a');
    const CString got = moji.SjisToUnicode(fits.c_str());
    EXPECT_EQ(got.GetLength(), 4094);
    EXPECT_EQ(got, CString(L'a', 4094));
    // 4095 characters and the terminator do not fit into 4096.
    EXPECT_EQ(moji.SjisToUnicode(std::string(4095, 'a').c_str()), L"");
    // 2047 double-byte characters: 4094 bytes, 2047 wide characters.
    std::string kana;
    for (int i = 0; i < 2047; ++i)
    {
        kana += "\x82\xA0"; // あ (HIRAGANA A)
    }
    EXPECT_EQ(moji.SjisToUnicode(kana.c_str()), CString(L'\u3042', 2047));
}

// ---------------------------------------------------------------------------
// Date and time texts

class MojiTimeTest : public testing::Test
{
protected:
    // In this notation JST-9 lies nine hours ahead of UTC. It is built before the test bodies run,
    // so their CTime values turn local fields into a time in this zone.
    ScopedTimeZone m_tz{"JST-9"};
    CMoji m_moji;
    // A time the run time cannot break down.
    const CTime m_tBad{-1};
};

TEST_F(MojiTimeTest, BuildsTextsFromLocalFields)
{
    const CTime t0705(2009, 4, 5, 7, 5, 0);
    const CTime t2100(2009, 4, 5, 21, 0, 0);
    const CTime t2154(2009, 4, 5, 21, 54, 0);
    const CTime t2330(2009, 4, 5, 23, 30, 0);
    const CTime t0030(2009, 4, 6, 0, 30, 0);
    struct Case
    {
        // Filled while the table is built, so the calls have all run before the loop compares. A
        // period names only the date of its start, even past midnight. Minute spans drop seconds
        // toward zero: 119 seconds give 1 and -90 give -1. The bad time shows -1 for hour and
        // minute, but zeros and no weekday in a date.
        CString got;
        const wchar_t* pszWant;
    } cases[] = {
        {m_moji.StringTime(t0705), L"07:05"},
        {m_moji.StringTime(m_tBad), L"-1:-1"},
        {m_moji.StringDate(t2100), L"2009/04/05 (日)"},
        {m_moji.StringDate(CTime(2009, 4, 11, 0, 0, 0)), L"2009/04/11 (土)"},
        {m_moji.StringDate(m_tBad), L"0000/00/00 ()"},
        {m_moji.StringHizuke(t2100, false), L"2009年04月05日(日)"},
        {m_moji.StringHizuke(t2100, true), L"2009年04月05日(日) [継続]"},
        {m_moji.StringHizuke(m_tBad, false), L"0000年00月00日()"},
        // U+FF5E FULLWIDTH TILDE between the clock times.
        {m_moji.StringPeriod(t2100, t2154), L"2009/04/05 (日) 21:00\uFF5E21:54"},
        {m_moji.StringPeriod(t2330, t0030), L"2009/04/05 (日) 23:30\uFF5E00:30"},
        {m_moji.StringPeriod(t2100, m_tBad), L"2009/04/05 (日) 21:00\uFF5E-1:-1"},
        {m_moji.StringMinuteSpan(t2100, t2154), L"54分"},
        {m_moji.StringMinuteSpan(t2100, t2100 + CTimeSpan(119)), L"1分"},
        {m_moji.StringMinuteSpan(t2100, t2100 + CTimeSpan(59)), L"0分"},
        {m_moji.StringMinuteSpan(t2100, t2100 - CTimeSpan(90)), L"-1分"},
        // 2^31 minutes: only the low 32 bits are shown, as a signed number.
        {m_moji.StringMinuteSpan(CTime(0), CTime(2147483648LL * 60)), L"-2147483648分"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.got, c.pszWant);
    }
}

TEST_F(MojiTimeTest, ContinueWeekListsTheDaysOfTheMask)
{
    struct Case
    {
        // Bit 0 is Sunday and bit 6 Saturday: 0x12 has bits 1 and 4 set, hence Monday and
        // Thursday. Bits 7 and 8 are ignored, so 0x80 gives no text and 0x1FF the same as 0x7F.
        unsigned long dwWeek;
        const wchar_t* pszWant;
    } cases[] = {
        {0, L""},
        {0x80, L""},
        {0x100, L""},
        {0x12, L"[月][木]"},
        {0x41, L"[日][土]"},
        {0x7F, L"[日][月][火][水][木][金][土]"},
        {0x1FF, L"[日][月][火][水][木][金][土]"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_moji.StringContinueWeek(c.dwWeek), c.pszWant) << std::hex << c.dwWeek;
    }
}

TEST_F(MojiTimeTest, GenreNamesTheTwelveGenres)
{
    const wchar_t* const want[] = {L"未設定",         L"ドラマ",     L"映画",         L"スポーツ",
                                   L"芸能",           L"音楽",       L"バラエティー", L"教養",
                                   L"アニメ・人形劇", L"社会・報道", L"趣味・暮らし", L"その他"};
    for (unsigned long n = 0; n < 12; ++n)
    {
        EXPECT_EQ(m_moji.StringGenre(n), want[n]) << n;
    }
    // 12 is the first number past the table, and the largest 32-bit value would be -1 as a signed
    // index; both must give an empty text.
    EXPECT_EQ(m_moji.StringGenre(12), L"");
    EXPECT_EQ(m_moji.StringGenre(0xFFFFFFFFul), L"");
}

TEST_F(MojiTimeTest, ReadsATimeAtFixedPlaces)
{
    struct Case
    {
        // Year, month, day, hour and minute are read at offsets 0, 5, 8, 11 and 14. The characters
        // between them are not compared with fixed separators, so a blank, an underscore or a T
        // all pass. In the short date, ":3" reads as hour 0 because it does not start with a
        // digit.
        const wchar_t* pszText;
        CTime want;
    } cases[] = {
        {L"2009/04/05 21:30", CTime(2009, 4, 5, 21, 30, 0)},
        {L"2009/04/05_21:30", CTime(2009, 4, 5, 21, 30, 0)},
        {L"2009-04-05T21:30", CTime(2009, 4, 5, 21, 30, 0)},
        // The pieces of a short date slip: month "4/", day " 2", hour ":3",
        // minute past the end.
        {L"2009/4/5 21:30", CTime(2009, 4, 2, 0, 0, 0)},
        // Pieces past the end read 0.
        {L"2009/04/05", CTime(2009, 4, 5, 0, 0, 0)},
        // A day the month does not have rolls over.
        {L"2009/04/31 00:00", CTime(2009, 5, 1, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_moji.StringToTime(c.pszText), c.want) << testing::PrintToString(std::wstring(c.pszText));
    }
}

TEST_F(MojiTimeTest, ReadsADateAndAClockToTheNearestMinute)
{
    struct Case
    {
        const wchar_t* pszDate;
        // Seconds round to the minute: 29 goes down, 30 goes up, and 23:59:45 on 31 December
        // carries into the next year. Without seconds the clock time is taken as it stands.
        const wchar_t* pszTime;
        CTime want;
    } cases[] = {
        {L"2009/04/05", L"21:30", CTime(2009, 4, 5, 21, 30, 0)},
        {L"20090405", L"2130", CTime(2009, 4, 5, 21, 30, 0)},
        {L"2009年04月05日", L"21時30分", CTime(2009, 4, 5, 21, 30, 0)},
        {L"2009/04/05", L"21:30:29", CTime(2009, 4, 5, 21, 30, 0)},
        {L"2009/04/05", L"21:30:30", CTime(2009, 4, 5, 21, 31, 0)},
        {L"2009/12/31", L"23:59:45", CTime(2010, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszDate) + L" " + c.pszTime));
        EXPECT_EQ(m_moji.StringToTime(c.pszDate, c.pszTime), c.want);
    }
}

TEST_F(MojiTimeTest, TenZerosStandForNow)
{
    // The 56 seconds show that this path does not round; the ordinary one would turn 12:34:56 into
    // 12:35.
    const Time64 now = CTime(2009, 4, 5, 12, 34, 0).GetTime() + 56;
    // The fixed time is set on the CTime class, not on an object, so it has to be cleared before
    // other tests ask for the current time.
    CTime::SetFixedCurrentTime(now);
    const CTime got = m_moji.StringToTime(L"0000000000", L"not a time");
    CTime::ClearFixedCurrentTime();
    EXPECT_EQ(got.GetTime(), now);
}

TEST_F(MojiTimeTest, RefusesFieldsOutOfRange)
{
    struct Case
    {
        const wchar_t* pszDate; // null: the one-text form with pszTime
        const wchar_t* pszTime;
        // E_FAIL means a field out of range, such as year 1899, month 13 or hour 24. E_INVALIDARG
        // means that the fields pass but the date as a whole is refused, as in 1969 or 3001. A
        // text that stops after the year reads month 0 and gives E_FAIL. 0000/00/00 is not the run
        // of ten zeros that stands for now, so it fails too.
        HRESULT hr;
    } cases[] = {
        {nullptr, L"1899/12/31 00:00", E_FAIL},
        {nullptr, L"2009/13/05 00:00", E_FAIL},
        {nullptr, L"2009/04/00 00:00", E_FAIL},
        {nullptr, L"2009/04/05 24:00", E_FAIL},
        {nullptr, L"2009/04/05 21:60", E_FAIL},
        {nullptr, L"2009", E_FAIL},
        {nullptr, L"", E_FAIL},
        {nullptr, L"1969/12/31 00:00", E_INVALIDARG},
        {nullptr, L"3001/01/02 00:00", E_INVALIDARG},
        {L"0000/00/00", L"00:00", E_FAIL},
        {L"2009/13/05", L"00:00", E_FAIL},
        {L"2009/04/00", L"00:00", E_FAIL},
        {L"2009/04/05", L"24:00", E_FAIL},
        {L"2009/04/05", L"21:60", E_FAIL},
        {L"1969/12/31", L"00:00", E_INVALIDARG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszDate ? c.pszDate : L"") + L"|" + c.pszTime));
        try
        {
            const CTime t = c.pszDate ? m_moji.StringToTime(c.pszDate, c.pszTime) : m_moji.StringToTime(c.pszTime);
            ADD_FAILURE() << "no error, got " << t.GetTime();
        }
        catch (const CAtlException& e)
        {
            EXPECT_EQ(static_cast<HRESULT>(e), c.hr);
        }
    }
}

// ---------------------------------------------------------------------------
// Strings

TEST(MojiTextTest, DeleteTopSpaceTrimsBlanksOnly)
{
    CMoji moji;
    // Blanks go from both ends, not just the front, and those inside stay. A line feed is no
    // blank: trimming stops there, so a space before CR LF stays as well.
    EXPECT_EQ(moji.DeleteTopSpace(L"\u3000 abc def\t"), L"abc def"); // U+3000 IDEOGRAPHIC SPACE
    EXPECT_EQ(moji.DeleteTopSpace(L" \t\u3000 "), L"");
    EXPECT_EQ(moji.DeleteTopSpace(L""), L"");
    EXPECT_EQ(moji.DeleteTopSpace(nullptr), L"");
    EXPECT_EQ(moji.DeleteTopSpace(L"\nabc \r\n"), L"\nabc \r\n");
    EXPECT_EQ(moji.DeleteTopSpace(L"\u00A0abc"), L"\u00A0abc"); // NO-BREAK SPACE is no blank
}

TEST(MojiTextTest, ComparTopStringTestsAnExactPrefix)
{
    CMoji moji;
    EXPECT_TRUE(moji.ComparTopString(L"ABC", L"ABCテレビ"));
    EXPECT_FALSE(moji.ComparTopString(L"ABC", L"abcテレビ"));
    EXPECT_FALSE(moji.ComparTopString(L"ABC", L"AB"));
    EXPECT_FALSE(moji.ComparTopString(L"ABC", L"ＡＢＣ")); // full-width forms differ
    EXPECT_TRUE(moji.ComparTopString(L"", L"abc"));
    EXPECT_TRUE(moji.ComparTopString(L"", L""));
    EXPECT_TRUE(moji.ComparTopString(nullptr, L"abc"));
    EXPECT_FALSE(moji.ComparTopString(L"a", nullptr));
}

TEST(MojiTextTest, FindsAPieceBetweenMarkers)
{
    CMoji moji;
    struct Case
    {
        const wchar_t* pszText;
        const wchar_t* pszStart;
        const wchar_t* pszEnd;
        // The first piece from start marker to end marker, both included. It is empty when either
        // marker is null or not found, or when the end marker is empty.
        const wchar_t* pszFind;
        // The same piece with the markers removed and the text cleaned as ReplaceTag does it:
        // entities are decoded, line feeds go. If the piece is just the start marker, nothing
        // remains.
        const wchar_t* pszExtract;
    } cases[] = {
        {L"x<p>a&amp;b</p>y</p>", L"<p>", L"</p>", L"<p>a&amp;b</p>", L"a&b"},
        // The end marker is searched inside the start marker too.
        {L"x<b>bold</b>", L"<b>", L">", L"<b>", L""},
        // Inner markers go as well as the outer two.
        {L"<td>a<td>b</td>", L"<td>", L"</td>", L"<td>a<td>b</td>", L"ab"},
        {L"<td>a<br />b\n</td>", L"<td>", L"</td>", L"<td>a<br />b\n</td>", L"ab"},
        {L"abc", L"<p>", L"</p>", L"", L""},
        {L"<p>abc", L"<p>", L"</p>", L"", L""},
        {L"<p>abc", L"<p>", nullptr, L"", L""},
        {L"<p>abc", nullptr, L"c", L"", L""},
        {L"<p>abc", L"<p>", L"", L"", L""},
        {nullptr, L"<p>", L"</p>", L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszText ? c.pszText : L"(null)")));
        EXPECT_EQ(moji.GetFindString(c.pszText, c.pszStart, c.pszEnd), c.pszFind);
        EXPECT_EQ(moji.GetExtractionString(c.pszText, c.pszStart, c.pszEnd), c.pszExtract);
    }
}

TEST(MojiTextTest, SplitStringTakesTheTextBeforeTheSeparator)
{
    CMoji moji;
    struct Case
    {
        const wchar_t* pszLine;
        // A separator that is null or does not occur gives the whole line and leaves nothing. An
        // empty one matches at the start: the head is empty and the line unchanged, so a loop that
        // runs until the line is empty must not pass one.
        const wchar_t* pszSeparator;
        const wchar_t* pszHead;
        const wchar_t* pszRest;
    } cases[] = {
        {L"a,b,c", L",", L"a", L"b,c"}, {L"a,b,c", L";", L"a,b,c", L""},    {L"a::b", L"::", L"a", L"b"},
        {L"a,b,c", L"", L"", L"a,b,c"}, {L"a,b,c", nullptr, L"a,b,c", L""}, {L",", L",", L"", L""},
        {L"", L",", L"", L""},
    };
    for (const Case& c : cases)
    {
        CString line(c.pszLine);
        EXPECT_EQ(moji.SplitString(line, c.pszSeparator), c.pszHead) << testing::PrintToString(std::wstring(c.pszLine));
        EXPECT_EQ(line, c.pszRest);
    }
}

TEST(MojiTextTest, SplitCSVReadsFieldByField)
{
    CMoji moji;
    struct Case
    {
        const wchar_t* pszLine;
        // A field counts as quoted only if the quotation mark is its first character; after a
        // blank the marks are plain text. It ends at a mark followed by a comma, so marks inside
        // stay and doubled ones are not folded. Without a closing mark it takes the rest of the
        // line.
        std::vector<std::wstring> fields;
    } cases[] = {
        {L"0900,0030,ab,\"x, y\"", {L"0900", L"0030", L"ab", L"x, y"}},
        {L"\"say \"hi\" now\",z", {L"say \"hi\" now", L"z"}},
        {L"\"a\"\"b\",z", {L"a\"\"b", L"z"}},
        {L"\"open,z", {L"open,z"}},
        {L"", {L""}},
        {L"a,,b", {L"a", L"", L"b"}},
        {L"a,", {L"a"}},
        {L"\"\",x", {L"", L"x"}},
        {L" \"a\",b", {L" \"a\"", L"b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszLine)));
        CString line(c.pszLine);
        std::vector<std::wstring> got;
        // The body runs once even for an empty line, which still yields one empty field. The loop
        // stops once the line is empty, so "a," gives one field and not two. The limit of 10 ends
        // it should the line never shrink.
        do
        {
            got.push_back(moji.SplitCSV(line).str());
        } while (!line.IsEmpty() && got.size() < 10);
        EXPECT_EQ(got, c.fields);
    }
}

TEST(MojiTextTest, ReplaceTagCleansEntitiesAndTags)
{
    CMoji moji;
    struct Case
    {
        // The ampersand entity is decoded before the one for the less-than sign, so a doubly
        // escaped sign comes out plain. A quotation mark on either side of a comma becomes U+201D;
        // unchanged, one before a comma would end a quoted field in SplitCSV. The break tag goes
        // only when spelled with a blank before the slash.
        const wchar_t* pszText;
        const wchar_t* pszWant;
    } cases[] = {
        {L"a&amp;b,\"c\"", L"a&b,\u201Dc\""}, // U+201D RIGHT DOUBLE QUOTATION MARK
        {L"&lt;&gt;&quot;&nbsp;", L"<>\" "},
        {L"&amp;lt;", L"<"},
        {L"\"a\",b", L"\"a\u201D,b"},
        {L"a\nb<wbr/>c<br />d", L"abcd"},
        {L"a<br>b<br/>c\r", L"a<br>b<br/>c\r"},
        {L"9:00\u301C10:00", L"9:00\uFF5E10:00"}, // WAVE DASH to FULLWIDTH TILDE
        {nullptr, L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(moji.ReplaceTag(c.pszText), c.pszWant);
    }
}

TEST(MojiTextTest, StringStationGivesAPlaceholderForNoName)
{
    CMoji moji;
    EXPECT_EQ(moji.StringStation(L"NHK"), L"NHK");
    EXPECT_EQ(moji.StringStation(L""), L"\u226A不明\u226B"); // ≪不明≫
    EXPECT_EQ(moji.StringStation(nullptr), L"\u226A不明\u226B");
}

TEST(MojiTextTest, BytesToStringUsesPowersOf1024)
{
    CMoji moji;
    struct Case
    {
        // The next unit is taken once the whole part would need four digits, so 1000 bytes already
        // show as KB and 1024000, exactly 1000 KB, as MB. The fraction is not the plain quotient:
        // 1000 bytes are about 0.976 KB but show 0.99, and 15872 bytes, exactly 15.5 KB, show
        // 15.4. The last row is the largest 64-bit value.
        ULONGLONG nBytes;
        const wchar_t* pszWant;
    } cases[] = {
        {0, L"0 Byte"},
        {999, L"999 Byte"},
        {1000, L"0.99 KB"},
        {1024, L"1.00 KB"},
        {1043, L"1.01 KB"}, // remainder 19: the first step of the fraction
        {1536, L"1.50 KB"},
        {2032, L"1.99 KB"}, // remainder 1008
        {2033, L"1.99 KB"}, // remainder 1009 would need three digits
        {2047, L"1.99 KB"},
        {10240, L"10.0 KB"},
        {15872, L"15.4 KB"},
        {102400, L"100 KB"},
        {1023999, L"999 KB"},
        {1024000, L"0.99 MB"},
        {1048576, L"1.00 MB"},
        {5368709120ULL, L"5.00 GB"},
        {1099511627776ULL, L"1.00 TB"},
        {1125899906842624ULL, L"1.00 PB"},
        {18446744073709551615ULL, L"15.9 EB"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(moji.BytesToString(c.nBytes), c.pszWant) << c.nBytes;
    }
}
