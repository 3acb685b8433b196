// The family's external schedule file, ExSchedule.dat: its exact bytes, the
// date keys, the read-back of one reservation's line, the sweep that rewrites
// the file after mAgicTV5's reservations, and the entry written for one.
#include "ReserveScene.h"

#include "afx/NamedLock.h"
#include "support/ScopedVariable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <set>
#include <thread>

namespace
{

const char kHeader[] = "ExSchedule File(2.0.0) charset=UTF-8";

// The writers' lock as every process of the family names it, and the variable
// that shortens the wait for it.
const wchar_t kWriterLock[] = L"Tollam.ExSchedule.dat";
const wchar_t kLockWaitVariable[] = L"YORVANE_SCHEDULE_LOCK_WAIT_MS";

// What the test program does when a test starts it again as a second
// process: write the entries of a range of reservations, or leave a
// temporary file as a writer killed before its replace would.
const wchar_t kChildWrites[] = L"YORVANE_TEST_SCHEDULE_WRITES";
const wchar_t kChildLeavesTemporary[] = L"YORVANE_TEST_SCHEDULE_TEMPORARY";
// The entries each writing child writes.
constexpr int kChildEntries = 12;

// This test program, started again with one test and one variable set.
PROCESS_INFORMATION StartChild(const wchar_t* pszTest, const wchar_t* pszVariable, const std::wstring& value)
{
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(szSelf) + L"\" --gtest_filter=" + pszTest;
    ::SetEnvironmentVariableW(pszVariable, value.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(szSelf, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    {
        ADD_FAILURE() << "the test program did not start again";
    }
    ::SetEnvironmentVariableW(pszVariable, nullptr);
    return process;
}

// Waits for a child (at most a minute) and answers its exit code.
DWORD EndOfChild(PROCESS_INFORMATION& process)
{
    DWORD dwExit = 0xFFFFFFFF;
    if (process.hProcess != nullptr && ::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
    {
        ::GetExitCodeProcess(process.hProcess, &dwExit);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    process = {};
    return dwExit;
}

// The value of a child's variable; empty when this is no child.
std::wstring ChildValue(const wchar_t* pszVariable)
{
    wchar_t szValue[64] = {};
    const DWORD cch = ::GetEnvironmentVariableW(pszVariable, szValue, 64);
    return cch > 0 && cch < 64 ? szValue : L"";
}

class ExScheduleTest : public ReserveScene
{
protected:
    // A one-off reservation of the test, as mAgicTV5 would hand it out.
    static void SetRecord(RESERVEINFO& info, DWORD dwId, DWORD dwChannel, WORD wHour, WORD wMinute)
    {
        tagTVMRESERVEINFO& r = info.m_tvmReserve;
        r.dwReserveID = dwId;
        r.ChannelInfo.wChannelNo = 1;
        r.ChannelInfo.dwChannel = dwChannel;
        r.stStart = {2009, 4, 0, 5, wHour, wMinute, 0, 0};
        r.stEnd = {2009, 4, 0, 5, static_cast<WORD>(wHour + 1), wMinute, 0, 0};
    }

    // The names in the data folder, sorted.
    std::vector<std::wstring> SortedDataFiles() const
    {
        std::vector<std::wstring> names = DataFiles();
        std::sort(names.begin(), names.end());
        return names;
    }

    CmAgicTV m_tv;
};

TEST_F(ExScheduleTest, FirstEntryMakesTheFileWithHeaderAndLine)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({12, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})}));
    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    ASSERT_FALSE(ScheduleExists());

    // As a registration does it: the reservation read back from mAgicTV5,
    // with the station the caller gave.
    RESERVEINFO info;
    info.m_strStation = L"テストチャンネル";
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 12, &info));
    EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));

    // EF BB BF, the header, the line, each line ended by CR LF.
    EXPECT_EQ(ReadSchedule(), "\xEF\xBB\xBF"
                              "ExSchedule File(2.0.0) charset=UTF-8\r\n"
                              "0012,0003,2009/04/05_21:00,\"テストチャンネル\"\r\n");
    EXPECT_EQ(DataFiles(), std::vector<std::wstring>{L"ExSchedule.dat"}); // no temporary file left
    EXPECT_EQ(CmAgicTVTestAccess::ScheduleName(m_tv), SchedulePath().c_str());
}

TEST_F(ExScheduleTest, DateKeys)
{
    struct Case
    {
        DWORD dwContinue;
        SYSTEMTIME stStart;
        const wchar_t* key;
    };
    const Case cases[] = {
        {0x12, {2009, 4, 1, 6, 6, 30, 0, 0}, L"WEK0100100_06:30"},              // Monday and Thursday
        {0x01, {2009, 4, 0, 5, 23, 5, 0, 0}, L"WEK1000000_23:05"},              // Sunday
        {0x0504280A | 0x01, {2009, 4, 0, 5, 23, 5, 0, 0}, L"WEK1101000_23:05"}, // the last date is no part of it
        {0x81, {2009, 4, 0, 5, 23, 5, 0, 0}, L"WEK1000000_23:05"},              // nor is bit 7
        {0x7F, {2009, 4, 0, 5, 0, 0, 0, 0}, L"WEK1111111_00:00"},
        {0, {2010, 1, 5, 1, 9, 5, 0, 0}, L"2010/01/01_09:05"},
        {0x0504280A & 0xFFFFFF00, {2010, 1, 5, 1, 9, 5, 0, 0}, L"2010/01/01_09:05"}, // a mask of 0 is one-off
        {0, {999, 1, 0, 1, 9, 5, 0, 0}, L" 999/01/01_09:05"},                        // padded with blanks
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.dwContinue);
        tagTVMRESERVEINFO r = {};
        r.dwContinue = c.dwContinue;
        r.stStart = c.stStart;
        EXPECT_EQ(CmAgicTVTestAccess::DateKey(m_tv, &r), c.key);
    }
}

TEST_F(ExScheduleTest, EntryLines)
{
    RESERVEINFO once;
    SetRecord(once, 12, 3, 21, 0);
    once.m_strStation = L"テストチャンネル";
    EXPECT_EQ(CmAgicTVTestAccess::ScheduleLine(m_tv, &once), L"0012,0003,2009/04/05_21:00,\"テストチャンネル\"\n");

    RESERVEINFO weekly;
    SetRecord(weekly, 7, 1, 6, 30);
    weekly.m_dwKind = 20000;
    weekly.m_tvmReserve.dwContinue = 0x12;
    weekly.m_strStation = L"テストチャンネル";
    EXPECT_EQ(CmAgicTVTestAccess::ScheduleLine(m_tv, &weekly), L"20007,0001,WEK0100100_06:30,\"テストチャンネル\"\n");

    // Quotation marks in a station are written as they are.
    once.m_strStation = L"a\"b,c";
    EXPECT_EQ(CmAgicTVTestAccess::ScheduleLine(m_tv, &once), L"0012,0003,2009/04/05_21:00,\"a\"b,c\"\n");
}

TEST_F(ExScheduleTest, ReadsBackStationAndKindOfOneReservation)
{
    struct Case
    {
        const char* name;
        bool exists;
        std::string bytes;
        bool result;
        const wchar_t* station;
        DWORD kind;
    };
    const std::string line = "20005,0003,2009/04/05_21:00,\"局A\"";
    const Case cases[] = {
        {"no file", false, "", false, L"", 0},
        {"empty file", true, "", false, L"", 0},
        {"wrong header", true, " " + ScheduleFile({line.c_str()}).substr(3), false, L"", 0},
        {"the line", true, ScheduleFile({line.c_str()}), true, L"局A", 20005},
        {"no byte-order mark, lone LF", true, std::string(kHeader) + "\n0005,0003,2009/04/05_21:00,\"局A\"\n", true,
         L"局A", 5},
        {"another version", true, "ExSchedule File(9.9) charset=Shift_JIS\r\n" + line + "\r\n", true, L"局A", 20005},
        {"another input", true, ScheduleFile({"0005,0004,2009/04/05_21:00,\"局A\""}), true, L"", 0},
        {"another start", true, ScheduleFile({"0005,0003,2009/04/05_21:01,\"局A\""}), true, L"", 0},
        {"the first of two", true,
         ScheduleFile({"0001,0003,2009/04/05_21:00,\"局1\"", "0002,0003,2009/04/05_21:00,\"局2\""}), true, L"局1", 1},
        {"short and empty lines first", true, ScheduleFile({"0005,0003", "", line.c_str()}), true, L"局A", 20005},
        {"a comma in the station", true, ScheduleFile({"0005,0003,2009/04/05_21:00,\"局,A\""}), true, L"局,A", 5},
        {"a quotation mark before a comma", true, ScheduleFile({"0005,0003,2009/04/05_21:00,\"局\",A\""}), true, L"局",
         5},
        // 局 in Shift_JIS: the file is not UTF-8, so none of it is read.
        {"not UTF-8", true, ScheduleFile({line.c_str(), "0006,0003,2009/04/05_22:00,\"\x8B\xC7\""}), false, L"", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(SchedulePath().c_str());
        if (c.exists)
        {
            WriteSchedule(c.bytes);
        }
        RESERVEINFO info;
        SetRecord(info, 5, 3, 21, 0);
        info.m_strStation = L"前の局";
        info.m_dwKind = 9;
        EXPECT_EQ(CmAgicTVTestAccess::ReadSchedule(m_tv, &info), c.result); // needs no connection
        EXPECT_EQ(info.m_strStation, c.station);
        EXPECT_EQ(info.m_dwKind, c.kind);
    }
}

TEST_F(ExScheduleTest, SweepKeepsTheLinesOfListedReservationsInTheirOrder)
{
    // mAgicTV5 renumbered the first reservation (5 to 9) and moved nothing;
    // reservation 6 is gone.
    WriteState(Scene({Input(1, 3, "外部入力3")},
                     {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                      Reservation({10, 1, 3, "2009-04-05 22:00", "2009-04-05 23:00"}),
                      Reservation({11, 1, 3, "2009-04-05 23:00", "2009-04-06 00:00"}),
                      Reservation({12, 1, 3, "2009-04-06 06:30", "2009-04-06 07:00", 0x12, "2010-04-05"})}));
    WriteSchedule(ScheduleFile({
        "0012,0003,WEK0100100_06:30,\"局W\"",
        "0006,0003,2009/04/05_20:00,\"消えた局\"", // its reservation is gone
        "0004,0003,2009/04/05_22:00,\"局B\"", "20005,0003,2009/04/05_21:00,\"局A\"",
        "0001,0003,2009/04/05_21:00,\"局A2\"", // a second line for reservation 9
        "0011,0003,2009/04/05_23:00,\"\"",     // no station
        "", "0011",
        "-0001,0003,2009/04/05_22:00,\"局B2\"", // after the first line for 10
    }));
    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    EXPECT_TRUE(CmAgicTVTestAccess::SweepSchedule(m_tv, nullptr));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({
                                  "20009,0003,2009/04/05_21:00,\"局A\"",
                                  "0010,0003,2009/04/05_22:00,\"局B\"",
                                  "0012,0003,WEK0100100_06:30,\"局W\"",
                              }));

    // The reservation left out loses its line; the others stay.
    RESERVEINFO leaveOut;
    leaveOut.m_tvmReserve.dwReserveID = 10;
    EXPECT_TRUE(CmAgicTVTestAccess::SweepSchedule(m_tv, &leaveOut));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({
                                  "20009,0003,2009/04/05_21:00,\"局A\"",
                                  "0012,0003,WEK0100100_06:30,\"局W\"",
                              }));
    EXPECT_EQ(DataFiles(), std::vector<std::wstring>{L"ExSchedule.dat"});
}

TEST_F(ExScheduleTest, SweepKindIsHighForAnyFirstColumnOf20000OrMore)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                                                  Reservation({10, 1, 3, "2009-04-05 22:00", "2009-04-05 23:00"}),
                                                  Reservation({11, 1, 3, "2009-04-05 23:00", "2009-04-06 00:00"})}));
    WriteSchedule(ScheduleFile({
        "19999,0003,2009/04/05_21:00,\"局A\"",
        "-0001,0003,2009/04/05_22:00,\"局B\"", // negative: 20000 or more, unsigned
        "99999,0003,2009/04/05_23:00,\"局C\"",
    }));
    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    EXPECT_TRUE(CmAgicTVTestAccess::SweepSchedule(m_tv, nullptr));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({
                                  "0009,0003,2009/04/05_21:00,\"局A\"",
                                  "20010,0003,2009/04/05_22:00,\"局B\"",
                                  "20011,0003,2009/04/05_23:00,\"局C\"",
                              }));
}

TEST_F(ExScheduleTest, SweepLeavesTheHeaderAloneWhenNothingIsKept)
{
    const standin::State withReservation =
        Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})});
    standin::State listingFails = withReservation;
    listingFails.switches.failing.push_back({"_TVM_GetFirstReservation@12", 1});
    struct Case
    {
        const char* name;
        standin::State state;
        std::string bytes;
    };
    const Case cases[] = {
        {"no reservation", Scene({Input(1, 3, "外部入力3")}), ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\""})},
        {"listing fails", listingFails, ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\""})},
        {"empty file", withReservation, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteState(c.state);
        WriteSchedule(c.bytes);
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(nullptr, 0));
        EXPECT_TRUE(CmAgicTVTestAccess::SweepSchedule(tv, nullptr));
        EXPECT_EQ(ReadSchedule(), ScheduleFile({}));
    }
}

TEST_F(ExScheduleTest, SweepMakesAMissingFileAndLeavesAClosedObjectsFileAlone)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})}));
    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    EXPECT_FALSE(CmAgicTVTestAccess::SweepSchedule(m_tv, nullptr));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({}));

    m_tv.Close();
    const std::string bytes = ScheduleFile({"0005,0003,2009/04/05_20:00,\"局A\""});
    WriteSchedule(bytes);
    EXPECT_FALSE(CmAgicTVTestAccess::SweepSchedule(m_tv, nullptr));
    EXPECT_EQ(ReadSchedule(), bytes);
}

// Every write puts the whole file in place in one step: when the new content
// cannot be written completely, the file keeps its old content byte for byte,
// and an entry is never added to a file that its sweep could not rewrite.
TEST_F(ExScheduleTest, WriteThatCannotCompleteLeavesTheOldFile)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})}));
    const std::string bytes =
        ScheduleFile({"0005,0003,2009/04/05_21:00,\"局A\"", "0006,0003,2009/04/05_20:00,\"局B\""});
    WriteSchedule(bytes);
    // A folder where the temporary file would go.
    const std::wstring temp = SchedulePath() + L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                              std::to_wstring(::GetCurrentThreadId()) + L".tmp";
    ASSERT_TRUE(::CreateDirectoryW(temp.c_str(), nullptr));

    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    EXPECT_FALSE(CmAgicTVTestAccess::SweepSchedule(m_tv, nullptr));
    EXPECT_EQ(ReadSchedule(), bytes);
    RESERVEINFO info;
    info.m_strStation = L"局C";
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 9, &info));
    info.m_dwKind = 0; // the read-back brought the stored line's first column; a registration puts its own kind back
    EXPECT_FALSE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    EXPECT_EQ(ReadSchedule(), bytes);

    // No file: none is made, rather than one without its header.
    ASSERT_TRUE(::DeleteFileW(SchedulePath().c_str()));
    EXPECT_FALSE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    EXPECT_FALSE(ScheduleExists());

    ASSERT_TRUE(::RemoveDirectoryW(temp.c_str()));
    EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({"0009,0003,2009/04/05_21:00,\"局C\""}));
    EXPECT_EQ(DataFiles(), std::vector<std::wstring>{L"ExSchedule.dat"});
}

// A sibling tool that has the file open, for reading or writing, does not
// make a read fail; one that holds it while it is replaced delays the
// replace, for a short while, instead of making it fail.
TEST_F(ExScheduleTest, ToolHoldingTheFileDoesNotMakeAReadOrAWriteFail)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                                                  Reservation({10, 1, 3, "2009-04-05 22:00", "2009-04-05 23:00"})}));
    WriteSchedule(ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\"", "0008,0003,2009/04/05_20:00,\"局B\""}));
    ASSERT_TRUE(m_tv.Open(nullptr, 0));

    // Held as the run time's text streams hold it, reading or appending.
    HANDLE hHeld = ::CreateFileW(SchedulePath().c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    RESERVEINFO info;
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 9, &info));
    EXPECT_EQ(info.m_strStation, L"局A");

    // Let go a little later, while the entry is being written.
    std::thread release(
        [hHeld]
        {
            ::Sleep(300);
            ::CloseHandle(hHeld);
        });
    RESERVEINFO entry;
    entry.m_strStation = L"局C";
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 10, &entry));
    const bool bWritten = CmAgicTVTestAccess::WriteSchedule(m_tv, &entry);
    release.join();
    EXPECT_TRUE(bWritten);
    EXPECT_FALSE(m_tv.ScheduleNotReplaced());
    const std::string written =
        ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\"", "0010,0003,2009/04/05_22:00,\"局C\""});
    EXPECT_EQ(ReadSchedule(), written);
    EXPECT_EQ(DataFiles(), std::vector<std::wstring>{L"ExSchedule.dat"});

    // Held past every try: the file keeps its old content, and the object
    // says that the new one could not take its place.
    hHeld = ::CreateFileW(SchedulePath().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    entry.m_strStation = L"局D";
    EXPECT_FALSE(CmAgicTVTestAccess::WriteSchedule(m_tv, &entry));
    EXPECT_TRUE(m_tv.ScheduleNotReplaced());
    EXPECT_FALSE(m_tv.ScheduleLeftAlone());
    ::CloseHandle(hHeld);
    EXPECT_EQ(ReadSchedule(), written);
    EXPECT_EQ(DataFiles(), std::vector<std::wstring>{L"ExSchedule.dat"});
}

// A list of mAgicTV5's that never ends (its Next call gives the same
// reservation again) is no list to drop lines by: the sweep keeps every line
// that names a station (an empty line names none), and an entry only takes
// the place of its own reservation's line.
TEST_F(ExScheduleTest, ListThatNeverEndsDropsNoLine)
{
    standin::State state =
        Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                                           Reservation({10, 1, 3, "2009-04-05 22:00", "2009-04-05 23:00"})});
    state.switches.bRepeatNextReservation = true;
    WriteState(state);
    WriteSchedule(ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\"", "", "0008,0003,2009/04/05_20:00,\"局B\"",
                                "0010,0003,2009/04/05_22:00,\"古い局\""}));
    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    EXPECT_TRUE(CmAgicTVTestAccess::SweepSchedule(m_tv, nullptr));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\"", "0008,0003,2009/04/05_20:00,\"局B\"",
                                            "0010,0003,2009/04/05_22:00,\"古い局\""}));

    RESERVEINFO entry;
    SetRecord(entry, 10, 3, 22, 0);
    entry.m_strStation = L"局C";
    EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(m_tv, &entry));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\"", "0008,0003,2009/04/05_20:00,\"局B\"",
                                            "0010,0003,2009/04/05_22:00,\"局C\""}));
}

TEST_F(ExScheduleTest, EntryReplacesTheReservationsOldLine)
{
    // Reservation 9 has moved from 21:00 to 23:00.
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 23:00", "2009-04-06 00:00"}),
                                                  Reservation({10, 1, 3, "2009-04-05 22:00", "2009-04-05 23:00"})}));
    WriteSchedule(ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\"", "0010,0003,2009/04/05_22:00,\"局B\""}));
    ASSERT_TRUE(m_tv.Open(nullptr, 0));

    RESERVEINFO info;
    info.m_strStation = L"局A";
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 9, &info));
    EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    const std::string expected =
        ScheduleFile({"0010,0003,2009/04/05_22:00,\"局B\"", "0009,0003,2009/04/05_23:00,\"局A\""});
    EXPECT_EQ(ReadSchedule(), expected);
    // Written again: still one line for it.
    EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    EXPECT_EQ(ReadSchedule(), expected);
    // And read back.
    RESERVEINFO readBack;
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 9, &readBack));
    EXPECT_EQ(readBack.m_strStation, L"局A");
    EXPECT_EQ(readBack.m_dwKind, 9u);
}

TEST_F(ExScheduleTest, EntryWithoutStationWritesNothing)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})}));
    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    RESERVEINFO info;
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 9, &info));
    ASSERT_TRUE(info.m_strStation.IsEmpty());
    EXPECT_FALSE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    EXPECT_FALSE(ScheduleExists());
}

// mAgicTV5 answers a busy call as it ends its list, so no listing proves a
// reservation gone. A line of a reservation the listing lacks stays, unless
// it certainly names none any more, by a listing that can be trusted (two
// walks in a row agree and lack nothing an earlier walk listed): a one-off
// reservation that is over, or the old line of the reservation whose entry is
// written (without such a listing, a line under its ID may be another
// reservation's, renumbered). A stale line costs a line; a lost one loses its
// station for good.
// Now is 10 April 2009.
TEST_F(ExScheduleTest, LinesGoOnlyWhenTheyCertainlyNameNoReservation)
{
    SetNow(2009, 4, 10, 12, 0);
    const standin::State held =
        Scene({Input(1, 3, "外部入力3")}, {Reservation({5, 1, 3, "2009-04-12 21:00", "2009-04-12 22:00"}),
                                           Reservation({7, 1, 3, "2009-04-13 21:00", "2009-04-13 22:00"})});
    const char kLine5[] = "0005,0003,2009/04/12_21:00,\"局A\"";
    const char kOver[] = "0009,0003,2009/04/05_23:00,\"局C\"";    // held no more, over
    const char kFuture[] = "0011,0003,2009/04/20_23:00,\"局D\"";  // not listed, not over
    const char kWeekly[] = "0012,0003,WEK0100000_20:00,\"局E\"";  // not listed, no end to tell
    const char kOld7[] = "0007,0003,2009/04/12_23:00,\"古い局\""; // 7 has moved since
    const char kEntry7[] = "0007,0003,2009/04/13_21:00,\"局B\"";
    WriteState(held);
    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    RESERVEINFO entry;
    entry.m_strStation = L"局B";
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 7, &entry));

    struct Case
    {
        const char* name;
        standin::State state;
        bool trusted;
    };
    const Case cases[] = {
        {"whole", held, true},
        {"busy once, then listed twice", Switched(held, {FailListingNext(1)}), true},
        // Each walk lacks what an earlier one (the read-back of 7) listed.
        {"first call busy at every walk", Switched(held, {Fail("_TVM_GetFirstReservation@12", 9)}), false},
        {"next call busy at every walk", Switched(held, {Fail("_TVM_GetNextReservation@12", 9)}), false},
        {"never ends", Switched(held, {RepeatNextReservations()}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteState(c.state);
        WriteSchedule(ScheduleFile({kLine5, kOver, kFuture, kWeekly, kOld7}));
        EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(m_tv, &entry));
        EXPECT_EQ(ReadSchedule(), c.trusted ? ScheduleFile({kLine5, kFuture, kWeekly, kEntry7})
                                            : ScheduleFile({kLine5, kOver, kFuture, kWeekly, kOld7, kEntry7}));
    }

    // A sweep after a deletion: the deleted reservation's line goes, what
    // the listing lacks stays unless it is over.
    WriteState(Scene({Input(1, 3, "外部入力3")}, {held.reservations[1]}));
    WriteSchedule(ScheduleFile({kLine5, kOver, kFuture, kEntry7}));
    m_tv.GetReserveList(); // what earlier walks listed is no more evidence
    RESERVEINFO deleted;
    deleted.m_tvmReserve.dwReserveID = 5;
    EXPECT_TRUE(CmAgicTVTestAccess::SweepSchedule(m_tv, &deleted));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({kEntry7, kFuture}));
}

// A schedule file this program cannot read is never rewritten: not by an
// entry, not by a sweep. It stays byte for byte, and the object says so.
TEST_F(ExScheduleTest, FileThatCannotBeReadIsNeverRewritten)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})}));
    const std::string line = "0009,0003,2009/04/05_21:00,\"局A\"";
    const std::string file = ScheduleFile({line.c_str()});
    // The header and the line in UTF-16 LE with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char ch : std::string(kHeader) + "\r\n0009,0003,2009/04/05_21:00,\"A\"\r\n")
    {
        utf16 += ch;
        utf16 += '\0';
    }
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a second byte-order mark", "\xEF\xBB\xBF" + file},
        {"UTF-16", utf16},
        {"a blank line first", "\xEF\xBB\xBF\r\n" + file.substr(3)},
        {"half written", "\xEF\xBB\xBF"
                         "ExSche"},
        {"another file's first line", "[Settings]\r\n" + line + "\r\n"},
        // 局 in Shift_JIS in a second line.
        {"not UTF-8", ScheduleFile({line.c_str(), "0006,0003,2009/04/05_22:00,\"\x8B\xC7\""})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteSchedule(c.bytes);
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(nullptr, 0));
        RESERVEINFO info;
        info.m_strStation = L"局C";
        ASSERT_TRUE(CmAgicTVTestAccess::FindById(tv, 9, &info));
        info.m_dwKind = 0;
        EXPECT_FALSE(CmAgicTVTestAccess::WriteSchedule(tv, &info));
        EXPECT_TRUE(tv.ScheduleLeftAlone());
        EXPECT_EQ(ReadSchedule(), c.bytes);
        EXPECT_FALSE(CmAgicTVTestAccess::SweepSchedule(tv, nullptr));
        EXPECT_TRUE(tv.ScheduleLeftAlone());
        EXPECT_EQ(ReadSchedule(), c.bytes);
        EXPECT_FALSE(CmAgicTVTestAccess::ReadSchedule(tv, &info));
        EXPECT_EQ(DataFiles(), std::vector<std::wstring>{L"ExSchedule.dat"});
    }

    // A file it can read is written, and the word is taken back.
    WriteSchedule(file);
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    RESERVEINFO info;
    info.m_strStation = L"局C";
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(tv, 9, &info));
    info.m_dwKind = 0;
    WriteSchedule("\xEF\xBB\xBF\xEF\xBB\xBF");
    EXPECT_FALSE(CmAgicTVTestAccess::WriteSchedule(tv, &info));
    ASSERT_TRUE(tv.ScheduleLeftAlone());
    WriteSchedule(file);
    EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(tv, &info));
    EXPECT_FALSE(tv.ScheduleLeftAlone());
    EXPECT_EQ(ReadSchedule(), ScheduleFile({"0009,0003,2009/04/05_21:00,\"局C\""}));
}

// A write waits for the writers' lock while another holder keeps it, and
// leaves the file alone when the wait's bound passes first.
TEST_F(ExScheduleTest, WriteWaitsForTheWritersLockAndGivesUpAtItsBound)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})}));
    const std::string bytes = ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\""});
    WriteSchedule(bytes);
    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    RESERVEINFO info;
    info.m_strStation = L"局C";
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 9, &info));
    info.m_dwKind = 0;

    // Another holder (a thread here, another process as well) that lets go
    // when told, or after holdMs.
    std::atomic<bool> bHeld{false};
    std::atomic<bool> bRelease{false};
    auto holder = [&](DWORD holdMs)
    {
        return std::thread(
            [&, holdMs]
            {
                const afx::NamedLock lock(kWriterLock, 5000);
                bHeld = lock.IsHeld();
                for (DWORD n = 0; n < holdMs / 5 && !bRelease; ++n)
                {
                    ::Sleep(5);
                }
            });
    };

    std::thread held = holder(20000);
    for (int n = 0; n < 2000 && !bHeld; ++n)
    {
        ::Sleep(5);
    }
    ASSERT_TRUE(bHeld);
    {
        const ScopedVariable wait(kLockWaitVariable, L"300");
        EXPECT_FALSE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
        EXPECT_TRUE(m_tv.ScheduleLeftAlone());
        EXPECT_FALSE(CmAgicTVTestAccess::SweepSchedule(m_tv, nullptr));
        EXPECT_TRUE(m_tv.ScheduleLeftAlone());
        EXPECT_EQ(ReadSchedule(), bytes);
    }
    bRelease = true;
    held.join();

    // One that lets go within the bound: the write waits for it.
    bHeld = false;
    bRelease = false;
    held = holder(500);
    for (int n = 0; n < 2000 && !bHeld; ++n)
    {
        ::Sleep(5);
    }
    ASSERT_TRUE(bHeld);
    EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    EXPECT_FALSE(m_tv.ScheduleLeftAlone());
    held.join();
    EXPECT_EQ(ReadSchedule(), ScheduleFile({"0009,0003,2009/04/05_21:00,\"局C\""}));
}

// Two processes that write entries at the same time: each read-sweep-replace
// holds the writers' lock, so no replace starts from content that lacks the
// other's latest line, and every entry is there in the end.
TEST_F(ExScheduleTest, TwoProcessesWritingAtOnceLoseNoLine)
{
    constexpr int kEach = kChildEntries;
    std::vector<std::string> starts, ends;
    for (int i = 0; i < 2 * kEach; ++i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "2009-04-05 %02d:%02d", i / 2, i % 2 * 30);
        starts.push_back(text);
        std::snprintf(text, sizeof text, "2009-04-05 %02d:%02d", i / 2, i % 2 * 30 + 29);
        ends.push_back(text);
    }
    std::vector<standin::Reservation> reservations;
    for (int i = 0; i < 2 * kEach; ++i)
    {
        reservations.push_back(Reservation({static_cast<DWORD>(i + 1), 1, 3, starts[static_cast<size_t>(i)].c_str(),
                                            ends[static_cast<size_t>(i)].c_str()}));
    }
    WriteState(Scene({Input(1, 3, "外部入力3")}, reservations));
    WriteSchedule(ScheduleFile({}));

    PROCESS_INFORMATION first = StartChild(L"ExScheduleChild.WritesEntries", kChildWrites, L"1");
    PROCESS_INFORMATION second = StartChild(L"ExScheduleChild.WritesEntries", kChildWrites, std::to_wstring(kEach + 1));
    EXPECT_EQ(EndOfChild(first), 0u);
    EXPECT_EQ(EndOfChild(second), 0u);

    // Every reservation's entry, whatever the order.
    std::set<std::string> expected;
    for (int i = 0; i < 2 * kEach; ++i)
    {
        char text[80];
        std::snprintf(text, sizeof text, "%04d,0003,2009/04/05_%02d:%02d,\"局%d\"", i + 1, i / 2, i % 2 * 30, i + 1);
        expected.insert(text);
    }
    const std::string bytes = ReadSchedule();
    const std::string head = ScheduleFile({});
    ASSERT_EQ(bytes.compare(0, head.size(), head), 0);
    std::set<std::string> lines;
    for (size_t begin = head.size(); begin < bytes.size();)
    {
        const size_t end = bytes.find("\r\n", begin);
        ASSERT_NE(end, std::string::npos);
        lines.insert(bytes.substr(begin, end - begin));
        begin = end + 2;
    }
    EXPECT_EQ(lines, expected);
}

// A writer killed between its temporary file and the replace: it held the
// writers' lock, which passes to the next writer once its process is gone.
// Its temporary file stays while its process runs, and through any read; the
// first write after its process is gone removes it. Other names in the
// folder stay, among them the file of a writer of a process that runs.
TEST_F(ExScheduleTest, KilledWritersLockPassesOnAndItsTemporaryFileIsRemovedByALaterWrite)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({9, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})}));
    const std::string bytes = ScheduleFile({"0009,0003,2009/04/05_21:00,\"局A\""});
    WriteSchedule(bytes);
    const std::wstring folder = m_datas.path().wstring() + L"\\";
    const std::wstring mine = L"ExSchedule.dat." + std::to_wstring(::GetCurrentProcessId()) + L".1.tmp";
    for (const wchar_t* pszName : {L"ExSchedule.dat.tmp", L"ExSchedule.dat.x.1.tmp", mine.c_str()})
    {
        scene::MakeFile(folder + pszName, "x");
    }

    PROCESS_INFORMATION writer = StartChild(L"ExScheduleChild.DiesWhileWriting", kChildLeavesTemporary, L"1");
    ASSERT_NE(writer.hProcess, nullptr);
    const std::wstring left =
        L"ExSchedule.dat." + std::to_wstring(writer.dwProcessId) + L"." + std::to_wstring(writer.dwThreadId) + L".tmp";
    for (int n = 0; n < 6000 && !scene::Exists(folder + left); ++n)
    {
        ::Sleep(5);
    }
    ASSERT_TRUE(scene::Exists(folder + left));
    std::vector<std::wstring> all = {L"ExSchedule.dat", L"ExSchedule.dat.tmp", L"ExSchedule.dat.x.1.tmp", mine, left};
    std::sort(all.begin(), all.end());

    ASSERT_TRUE(m_tv.Open(nullptr, 0));
    RESERVEINFO info;
    info.m_strStation = L"局C";
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 9, &info));
    info.m_dwKind = 0;
    // While it runs, it holds the lock: a write gives up and leaves all.
    {
        const ScopedVariable wait(kLockWaitVariable, L"300");
        EXPECT_FALSE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    }
    EXPECT_TRUE(m_tv.ScheduleLeftAlone());
    EXPECT_EQ(ReadSchedule(), bytes);
    EXPECT_EQ(SortedDataFiles(), all);

    // A handle on the lock kept across the kill, as another writer waiting
    // for it would keep one: the lock outlives its holder, which leaves it
    // abandoned rather than gone.
    afx::KernelHandle kept(::CreateMutexW(nullptr, FALSE, (std::wstring(L"Local\\") + kWriterLock).c_str()));
    ASSERT_TRUE(kept);
    ::TerminateProcess(writer.hProcess, 1);
    EndOfChild(writer);
    // A read leaves its file.
    RESERVEINFO readBack;
    ASSERT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 9, &readBack));
    m_tv.GetReserveList();
    EXPECT_EQ(SortedDataFiles(), all);
    // The next write gets the lock, removes that file, and nothing else.
    EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    EXPECT_FALSE(m_tv.ScheduleLeftAlone());
    all.erase(std::find(all.begin(), all.end(), left));
    EXPECT_EQ(SortedDataFiles(), all);
    EXPECT_EQ(ReadSchedule(), ScheduleFile({"0009,0003,2009/04/05_21:00,\"局C\""}));
}

// The second process of TwoProcessesWritingAtOnceLoseNoLine: writes the
// entries of reservations from the given ID on, one write each.
TEST(ExScheduleChild, WritesEntries)
{
    const std::wstring value = ChildValue(kChildWrites);
    if (value.empty())
    {
        GTEST_SKIP() << "started by ExScheduleTest.TwoProcessesWritingAtOnceLoseNoLine";
    }
    const DWORD dwFirst = static_cast<DWORD>(std::wcstoul(value.c_str(), nullptr, 10));
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    for (DWORD dwId = dwFirst; dwId < dwFirst + kChildEntries; ++dwId)
    {
        RESERVEINFO info;
        info.m_strStation = (L"局" + std::to_wstring(dwId)).c_str();
        ASSERT_TRUE(CmAgicTVTestAccess::FindById(tv, dwId, &info));
        info.m_dwKind = 0;
        EXPECT_TRUE(CmAgicTVTestAccess::WriteSchedule(tv, &info));
    }
}

// The writer of KilledWritersLockPassesOnAndItsTemporaryFileIsRemovedByALaterWrite:
// takes the writers' lock and makes its temporary file beside the schedule
// file, as a write does before its replace, and waits to be killed.
TEST(ExScheduleChild, DiesWhileWriting)
{
    if (ChildValue(kChildLeavesTemporary).empty())
    {
        GTEST_SKIP() << "started by ExScheduleTest.KilledWritersLockPassesOnAndItsTemporaryFileIsRemovedByALaterWrite";
    }
    const afx::NamedLock lock(kWriterLock, 5000);
    ASSERT_TRUE(lock.IsHeld());
    CmAgicTV tv;
    const CString strTemp = CmAgicTVTestAccess::ScheduleName(tv) + L"." +
                            std::to_wstring(::GetCurrentProcessId()).c_str() + L"." +
                            std::to_wstring(::GetCurrentThreadId()).c_str() + L".tmp";
    scene::MakeFile(strTemp.str(), "half");
    ::Sleep(60000);
}

} // namespace
