// The conversions between a PROGRAMINFO and mAgicTV5's reservation record:
// what each writes, the texts that do not fit their arrays, the kind number,
// the seconds, and the defaults of a fresh record.
#include "ReserveScene.h"

#include <cstring>

namespace
{

// Runs the two conversions, ToReserve and ToProgram, and the reset ClearRecord through
// CmAgicTVTestAccess, and compares their results field by field. Each test starts with an object
// opened on a scene of two inputs, with one station preset to the channel of the second. Fields
// are filled beforehand with values the conversion would not produce, so a field left alone can be
// told from one that was written. Tables of cases cover the text bounds, the kind number and the
// dates.
class ConvertTest : public ReserveScene
{
protected:
    void SetUp() override
    {
        ReserveScene::SetUp();
        WriteState(Scene({Input(1, 0x0101, "外部入力1"), Input(2, 0x0102, "外部入力2")}));
        SetPreset(L"読み側テスト局A", 0x0102);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_tv.Open(nullptr, 0));
    }
    void TearDown() override
    {
        // The object goes before the scene it was opened on. The last test has already closed it,
        // so Close is called a second time there.
        m_tv.Close();
        ReserveScene::TearDown();
    }

    CmAgicTV m_tv;
};

// Leaves out the day of the week, the seconds and the milliseconds, because the conversions into a
// record do not set them. Tests that care about those check them separately.
void ExpectTime(const SYSTEMTIME& st, int nYear, int nMonth, int nDay, int nHour, int nMinute)
{
    EXPECT_EQ(st.wYear, nYear);
    EXPECT_EQ(st.wMonth, nMonth);
    EXPECT_EQ(st.wDay, nDay);
    EXPECT_EQ(st.wHour, nHour);
    EXPECT_EQ(st.wMinute, nMinute);
}

TEST_F(ConvertTest, ProgramIntoReserveRecord)
{
    PROGRAMINFO program;
    program.m_strStation = L"読み側テスト局A";
    program.m_bKindHigh = true;
    program.m_strTitle = L"番組";
    program.m_strDescription = L"説明";
    // 300 is 0x12C, and the record's genre has one byte, so 0x2C remains, which is 44.
    program.m_dwGenre = 300;
    // The 45 seconds must not reach the record, whose own 17 is expected to survive.
    program.m_tStart = At(2009, 4, 5, 21, 0, 45);
    program.m_tEnd = At(2009, 4, 6, 0, 30);
    // From the high byte down: day 5, month 4, year 0x28 (1970 + 40 = 2010), then the weekday mask
    // 0x0A, with bit 0 for Sunday, so Monday and Wednesday.
    program.m_dwContinue = 0x0504280A;

    RESERVEINFO info;
    tagTVMRESERVEINFO& r = info.m_tvmReserve;
    // From here to the milliseconds, marks in fields that ToReserve must not touch, each checked
    // again at the end.
    r.dwReserveID = 55;
    r.dwReserved = 66;
    r.dwMode = 3;
    r.bOption = 1;
    r.bReserved1 = 9;
    r.bReserved2 = 8;
    r.stStart.wDayOfWeek = 6;
    r.stStart.wSecond = 17;
    r.stEnd.wMilliseconds = 999;
    CmAgicTVTestAccess::ToReserve(m_tv, &info, &program);

    EXPECT_EQ(info.m_strStation, L"読み側テスト局A");
    EXPECT_EQ(info.m_dwKind, 20000u);
    // Reached by way of the station: its preset gives channel 0x0102, and the input with that
    // channel is number 2.
    EXPECT_EQ(r.ChannelInfo.wChannelNo, 2);
    EXPECT_EQ(r.ChannelInfo.dwChannel, 0x0102u);
    EXPECT_STREQ(r.szTitle, "\x94\xD4\x91\x67");       // 番組 in Shift_JIS
    EXPECT_STREQ(r.szDescription, "\x90\xE0\x96\xBE"); // 説明
    EXPECT_EQ(r.bGenre, 44);                           // 300 cut to its low byte
    ExpectTime(r.stStart, 2009, 4, 5, 21, 0);
    ExpectTime(r.stEnd, 2009, 4, 6, 0, 30);
    EXPECT_EQ(r.dwContinue, 0x0504280Au);
    // What the conversion does not set stays as it was.
    EXPECT_EQ(r.stStart.wDayOfWeek, 6);
    EXPECT_EQ(r.stStart.wSecond, 17);
    EXPECT_EQ(r.stEnd.wMilliseconds, 999);
    EXPECT_EQ(r.dwReserveID, 55u);
    EXPECT_EQ(r.dwReserved, 66u);
    EXPECT_EQ(r.dwMode, 3u);
    EXPECT_EQ(r.bOption, 1);
    EXPECT_EQ(r.bReserved1, 9);
    EXPECT_EQ(r.bReserved2, 8);
}

TEST_F(ConvertTest, UnregisteredStationGetsTheFirstInputAndKindZero)
{
    PROGRAMINFO program;
    program.m_strStation = L"読み側テスト局B";
    RESERVEINFO info;
    // A value that is neither kind, so the 0 below must have been written by the conversion.
    info.m_dwKind = 123;
    CmAgicTVTestAccess::ToReserve(m_tv, &info, &program);
    EXPECT_EQ(info.m_dwKind, 0u);
    EXPECT_EQ(info.m_tvmReserve.ChannelInfo.wChannelNo, 1);
}

// A title or description too long for its array is cut after the last whole
// character that fits (its size with the terminator below the array's), never
// inside a double-byte character.
TEST_F(ConvertTest, TextThatDoesNotFitItsArrayIsCut)
{
    const std::wstring a = L"a";
    const std::wstring hiragana = L"\u3042"; // あ: two bytes in Shift_JIS
    auto times = [](int n, const std::wstring& text)
    {
        std::wstring out;
        for (int i = 0; i < n; ++i)
        {
            out += text;
        }
        return out;
    };
    struct Case
    {
        const char* name;
        std::wstring title, description;               // given
        std::wstring writtenTitle, writtenDescription; // in the record afterwards
    };
    // The most that stays is 126 bytes of title and 2046 of description. 64 hiragana make 128
    // bytes, so 63 remain. One "a" and 63 hiragana make 127, and a cut at 126 would halve the
    // last, so "a" and 62 remain, 125 bytes.
    const Case cases[] = {
        {"the longest that fit", times(126, a), times(2046, a), times(126, a), times(2046, a)},
        {"one byte more", times(127, a), times(2047, a), times(126, a), times(2046, a)},
        {"far too long", times(500, a), times(5000, a), times(126, a), times(2046, a)},
        {"double-byte, fitting", times(63, hiragana), times(1023, hiragana), times(63, hiragana),
         times(1023, hiragana)},
        {"double-byte, 64 characters", times(64, hiragana), times(1024, hiragana), times(63, hiragana),
         times(1023, hiragana)},
        // The cut would fall inside the last character: it goes whole.
        {"double-byte across the bound", a + times(63, hiragana), a + times(1023, hiragana), a + times(62, hiragana),
         a + times(1022, hiragana)},
        {"empty", L"", L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PROGRAMINFO program;
        program.m_strTitle = c.title.c_str();
        program.m_strDescription = c.description.c_str();
        RESERVEINFO info;
        // Old text in both arrays makes the empty case prove that an empty string overwrites what
        // was there.
        std::strcpy(info.m_tvmReserve.szTitle, "previous");
        std::strcpy(info.m_tvmReserve.szDescription, "previous");
        CmAgicTVTestAccess::ToReserve(m_tv, &info, &program);
        // The text is read up to its terminator, so equality proves both the place of the cut and
        // the terminator right after it.
        EXPECT_EQ(CString(info.m_tvmReserve.szTitle), c.writtenTitle.c_str());
        EXPECT_EQ(CString(info.m_tvmReserve.szDescription), c.writtenDescription.c_str());
    }
}

TEST_F(ConvertTest, ReserveRecordIntoProgram)
{
    RESERVEINFO info;
    info.m_strStation = L"読み側テスト局A";
    info.m_dwKind = 20005;
    tagTVMRESERVEINFO& r = info.m_tvmReserve;
    r.dwReserveID = 5;
    r.ChannelInfo.dwChannel = 0x0102;
    std::strcpy(r.ChannelInfo.szName, "\x8A\x4F\x95\x94\x93\xFC\x97\xCD\x32"); // 外部入力2
    r.stStart = {2009, 4, 0, 5, 21, 30, 45, 0};                                // wDayOfWeek comes before wDay
    // 59 seconds would round up to 22:01; the expected 22:00 shows that they are dropped.
    r.stEnd = {2009, 4, 0, 5, 22, 0, 59, 0};
    std::strcpy(r.szTitle, "\x94\xD4\x91\x67");
    std::strcpy(r.szDescription, "\x90\xE0\x96\xBE");
    r.bGenre = 44;
    r.dwContinue = 0x0504280A;

    PROGRAMINFO program;
    program.m_nMode = 5;
    program.m_dwExtra1 = 9;
    program.m_nDayGroup = 3;
    // ToProgram also changes its source, so a caller that needs the record's seconds has to take
    // them first.
    CmAgicTVTestAccess::ToProgram(m_tv, &program, &info);

    // Kept to the minute, and the source record with it.
    EXPECT_EQ(program.m_tStart, At(2009, 4, 5, 21, 30, 0));
    EXPECT_EQ(program.m_tEnd, At(2009, 4, 5, 22, 0, 0));
    EXPECT_EQ(r.stStart.wSecond, 0);
    EXPECT_EQ(r.stEnd.wSecond, 0);
    EXPECT_EQ(program.m_strTitle, L"番組");
    EXPECT_EQ(program.m_strDescription, L"説明");
    EXPECT_EQ(program.m_strChannelName, L"外部入力2");
    EXPECT_EQ(program.m_strStation, L"読み側テスト局A");
    EXPECT_EQ(program.m_dwGenre, 44u);
    EXPECT_EQ(program.m_dwChannel, 0x0102u);
    EXPECT_EQ(program.m_dwContinue, 0x0504280Au);
    EXPECT_EQ(program.m_dwReserveID, 5u);
    EXPECT_TRUE(program.m_bKindHigh);
    // Nothing else changes.
    EXPECT_EQ(program.m_nMode, 5);
    EXPECT_EQ(program.m_dwExtra1, 9u);
    EXPECT_EQ(program.m_nDayGroup, 3);
}

TEST_F(ConvertTest, KindOf20000OrMoreIsHigh)
{
    // 0xFFFFFFFF shows that the comparison is unsigned: as a signed number it would be -1 and
    // count as low.
    const struct
    {
        DWORD kind;
        bool high;
    } cases[] = {{0, false}, {19999, false}, {20000, true}, {20123, true}, {0xFFFFFFFF, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        RESERVEINFO info;
        info.m_dwKind = c.kind;
        PROGRAMINFO program;
        // Starts from the opposite answer, so a conversion that left the flag alone would fail.
        program.m_bKindHigh = !c.high;
        CmAgicTVTestAccess::ToProgram(m_tv, &program, &info);
        EXPECT_EQ(program.m_bKindHigh, c.high);
    }
    // And back: the high kind is 20000.
    PROGRAMINFO program;
    program.m_bKindHigh = true;
    RESERVEINFO info;
    // Only the flag survives the way through a program: a kind of 20123 would come back as 20000.
    CmAgicTVTestAccess::ToReserve(m_tv, &info, &program);
    EXPECT_EQ(info.m_dwKind, 20000u);
}

TEST_F(ConvertTest, TimesBeforeTheYear1900AreZeroAndImpossibleOnesRaise)
{
    RESERVEINFO info;
    info.m_tvmReserve.stStart = {1899, 12, 0, 31, 23, 59, 0, 0};
    PROGRAMINFO program;
    // A real time to begin with, so the 0 expected below has to be written.
    program.m_tStart = At(2009, 1, 1, 0, 0);
    CmAgicTVTestAccess::ToProgram(m_tv, &program, &info);
    EXPECT_EQ(program.m_tStart, CTime(0));
    EXPECT_EQ(program.m_tEnd, CTime(0)); // year 0

    // The year is valid here, so the rule for early years does not apply and the month itself has
    // to raise the exception.
    info.m_tvmReserve.stStart = {2009, 13, 0, 1, 0, 0, 0, 0};
    try
    {
        CmAgicTVTestAccess::ToProgram(m_tv, &program, &info);
        ADD_FAILURE() << "month 13 was taken";
    }
    catch (const CAtlException& e)
    {
        EXPECT_EQ(e.m_hr, E_FAIL);
    }
}

TEST_F(ConvertTest, FreshRecordStartsInFiveMinutesForHalfAnHour)
{
    struct Case
    {
        int now[5];
        int start[5];
        int end[5];
        int last[3]; // the last date of the repeat: the end's day 365 days on
    };
    // The third case passes midnight: 23:40 gives 23:45 to 0:15 on the 14th, and the repeat's last
    // date counts from that day, not from the start's.
    const Case cases[] = {
        {{2009, 4, 13, 12, 0}, {2009, 4, 13, 12, 5}, {2009, 4, 13, 12, 35}, {2010, 4, 13}},
        {{2011, 4, 13, 12, 0}, {2011, 4, 13, 12, 5}, {2011, 4, 13, 12, 35}, {2012, 4, 12}}, // over 29 February
        {{2009, 4, 13, 23, 40}, {2009, 4, 13, 23, 45}, {2009, 4, 14, 0, 15}, {2010, 4, 14}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.now[0] << "-" << c.now[1] << "-" << c.now[2] << " " << c.now[3]);
        SetNow(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4]);
        tagTVMRESERVEINFO r;
        // Fields that ClearRecord skips keep this fill and read 0xCCCC as a WORD.
        std::memset(&r, 0xCC, sizeof r);
        CmAgicTVTestAccess::ClearRecord(m_tv, &r);
        EXPECT_EQ(r.dwReserveID, 0u);
        EXPECT_EQ(r.dwReserved, 0u);
        EXPECT_EQ(r.ChannelInfo.wChannelNo, 1); // the first input
        ExpectTime(r.stStart, c.start[0], c.start[1], c.start[2], c.start[3], c.start[4]);
        ExpectTime(r.stEnd, c.end[0], c.end[1], c.end[2], c.end[3], c.end[4]);
        // For 13 April 2010 this is 40, 4 and 13, so 0x0D042800. The low byte, the weekday mask,
        // is 0, which means no repeat.
        EXPECT_EQ(r.dwContinue, static_cast<DWORD>(c.last[0] - 1970) << 8 | static_cast<DWORD>(c.last[1]) << 16 |
                                    static_cast<DWORD>(c.last[2]) << 24);
        EXPECT_EQ(r.dwMode, 2u);
        EXPECT_EQ(r.szTitle[0], '\0');
        EXPECT_EQ(r.szDescription[0], '\0');
        // The OR is 0 only if all four bytes are.
        EXPECT_EQ(r.bReserved1 | r.bOption | r.bGenre | r.bReserved2, 0);
        // The day of the week, the second and the millisecond are not set.
        EXPECT_EQ(r.stStart.wDayOfWeek, 0xCCCC);
        EXPECT_EQ(r.stStart.wSecond, 0xCCCC);
        EXPECT_EQ(r.stEnd.wMilliseconds, 0xCCCC);
    }

    // A closed object asks mAgicTV5 for no input.
    m_tv.Close();
    tagTVMRESERVEINFO r;
    std::memset(&r, 0xCC, sizeof r);
    CmAgicTVTestAccess::ClearRecord(m_tv, &r);
    EXPECT_EQ(r.ChannelInfo.wChannelNo, 0xCCCC);
    // The mode is still set, so a closed object skips the input but not the other defaults.
    EXPECT_EQ(r.dwMode, 2u);
}

} // namespace
