// The reader of the family's schedule file, ExSchedule.dat: its bytes split
// into the header and lines, a line taken apart into its columns and written
// back, and the lookup by input and date key. What CmAgicTV makes of it (the
// read-back, the sweep, the files it leaves alone) is tested with CmAgicTV.
#include "magictv/ScheduleIndex.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

using magictv::ScheduleEntry;
using magictv::ScheduleIndex;
using namespace std::string_literals;

const char kMark[] = "\xEF\xBB\xBF";
const char kHeader[] = "ExSchedule File(2.0.0) charset=UTF-8";

std::vector<std::wstring> Texts(const std::vector<CString>& lines)
{
    std::vector<std::wstring> texts;
    for (const CString& strLine : lines)
    {
        texts.push_back(strLine.str());
    }
    return texts;
}

} // namespace

TEST(ScheduleIndexTest, TakesAnEntryLineApartColumnByColumn)
{
    struct Case
    {
        const wchar_t* pszLine;
        int nKindAndID;
        int nChannel;
        const wchar_t* pszKey;
        const wchar_t* pszStation;
    } cases[] = {
        // Numbers as the run time's decimal reading takes them: blanks and a
        // sign first, up to the first other character, 0 without a digit,
        // the bound of int beyond it.
        {L"  -12,+0003,2009/04/05_21:00,\"局\"", -12, 3, L"2009/04/05_21:00", L"局"},
        {L"99999999999,-2147483649,k,\"局\"", INT_MAX, INT_MIN, L"k", L"局"},
        {L"x12,3x,k,\"局\"", 0, 3, L"k", L"局"},
        // The key is text, blanks and all.
        {L"0001,0002, 999/01/01_09:05,\"局\"", 1, 2, L" 999/01/01_09:05", L"局"},
        {L"0001,0002,\"2009/04/05,21:00\",\"局\"", 1, 2, L"2009/04/05,21:00", L"局"},
        // Missing columns are empty, and 0.
        {L"0005,0003", 5, 3, L"", L""},
        {L"", 0, 0, L"", L""},
        // The station is the last column: it may hold commas; a quotation
        // mark followed by a comma ends it; an unquoted one ends at a comma.
        {L"0001,0002,k,\"局,A\"", 1, 2, L"k", L"局,A"},
        {L"0001,0002,k,\"局\",A\"", 1, 2, L"k", L"局"},
        {L"0001,0002,k,局,A", 1, 2, L"k", L"局"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pszLine)));
        const ScheduleEntry entry = magictv::ParseScheduleEntry(c.pszLine);
        EXPECT_EQ(entry.nKindAndID, c.nKindAndID);
        EXPECT_EQ(entry.nChannel, c.nChannel);
        EXPECT_EQ(entry.strDateKey, c.pszKey);
        EXPECT_EQ(entry.strStation, c.pszStation);
    }
}

// A line written for an entry reads back as that entry, but for a station
// that holds a quotation mark followed by a comma, which ends it there.
TEST(ScheduleIndexTest, EntryLineReadsBackAsWritten)
{
    struct Case
    {
        ScheduleEntry entry;
        const wchar_t* pszLine;
        const wchar_t* pszStationRead;
    } cases[] = {
        {{-1, -1, L"2009/04/05_21:00", L"局"}, L"-001,-001,2009/04/05_21:00,\"局\"", L"局"},
        {{INT_MIN, INT_MAX, L"WEK1000000_23:05", L"局"}, L"-2147483648,2147483647,WEK1000000_23:05,\"局\"", L"局"},
        {{20005, 3, L"k", L""}, L"20005,0003,k,\"\"", L""},
        {{5, 3, L"k", L"a\"b,c"}, L"0005,0003,k,\"a\"b,c\"", L"a\"b,c"},
        {{5, 3, L"k", L"ab\""}, L"0005,0003,k,\"ab\"\"", L"ab\""},
        {{5, 3, L"k", L"\"\""}, L"0005,0003,k,\"\"\"\"", L"\"\""},
        {{5, 3, L"k", L"局\",A"}, L"0005,0003,k,\"局\",A\"", L"局"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.entry.strStation.str()));
        const CString strLine = magictv::FormatScheduleEntry(c.entry);
        EXPECT_EQ(strLine, c.pszLine);
        const ScheduleEntry read = magictv::ParseScheduleEntry(strLine);
        EXPECT_EQ(read.nKindAndID, c.entry.nKindAndID);
        EXPECT_EQ(read.nChannel, c.entry.nChannel);
        EXPECT_EQ(read.strDateKey, c.entry.strDateKey);
        EXPECT_EQ(read.strStation, c.pszStationRead);
    }
}

TEST(ScheduleIndexTest, SplitsTheBytesIntoHeaderAndLines)
{
    const std::string header = std::string(kMark) + kHeader;
    struct Case
    {
        const char* name;
        std::string bytes;
        bool bHeader;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"no byte", "", false, {}},
        {"the mark alone", kMark, false, {}},
        {"the header alone, without a line end", kHeader, true, {}},
        {"the header's name alone", "ExSchedule File", true, {}},
        {"CR LF and LF, the last line without an end", header + "\r\na\nb\r\nc", true, {L"a", L"b", L"c"}},
        {"empty lines stay; the last line end makes none", header + "\r\n\r\na\r\n\r\n", true, {L"", L"a", L""}},
        {"one CR goes with the LF; others stay", header + "\r\na\r\r\nb\rc\r\n", true, {L"a\r", L"b\rc"}},
        // A line is read as a C string: it ends at a NUL. A file a crash
        // left with NULs at its end keeps its lines before them.
        {"a NUL in a station", header + "\r\n0001,0003,k,\"a\0b\"\r\nz"s, true, {L"0001,0003,k,\"a", L"z"}},
        {"NULs at the end", header + "\r\na\r\n\0\0\0\0"s, true, {L"a", L""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScheduleIndex index;
        EXPECT_EQ(index.Parse(c.bytes), ScheduleIndex::ReadResult::Read);
        EXPECT_EQ(index.HasHeader(), c.bHeader);
        EXPECT_EQ(Texts(index.Lines()), c.lines);
        EXPECT_EQ(index.Entries().size(), index.Lines().size());
    }

    // A first line that only resembles the header: nothing is read.
    for (const std::string& first :
         {"ExSchedule Fil"s, "EXSCHEDULE FILE(2.0.0)"s, "ExScheduleFile(2.0.0)"s, "\0ExSchedule File"s})
    {
        SCOPED_TRACE(testing::PrintToString(first));
        ScheduleIndex index;
        EXPECT_EQ(index.Parse(first + "\r\n0001,0003,k,\"局\"\r\n"), ScheduleIndex::ReadResult::Foreign);
        EXPECT_FALSE(index.HasHeader());
        EXPECT_TRUE(index.Lines().empty());
        EXPECT_TRUE(index.Entries().empty());
    }
}

TEST(ScheduleIndexTest, FindsTheFirstLineForAnInputAndDateKey)
{
    ScheduleIndex index;
    ASSERT_EQ(index.Parse(std::string(kMark) + kHeader +
                          "\r\n"
                          "0001,0003,2009/04/05_21:00,\"局1\"\r\n"
                          "0002,0003,2009/04/05_21:00,\"局2\"\r\n" // the same input and key again
                          "0003,-001,2009/04/05_21:00,\"局3\"\r\n" // the input read as unsigned
                          "0004,0003, 999/01/01_09:05,\"局4\"\r\n"),
              ScheduleIndex::ReadResult::Read);
    struct Case
    {
        DWORD dwChannel;
        const wchar_t* pszKey;
        const wchar_t* pszStation; // null: no line
    } cases[] = {
        {3, L"2009/04/05_21:00", L"局1"},          // the first of the two
        {0xFFFFFFFF, L"2009/04/05_21:00", L"局3"}, // -001
        {4, L"2009/04/05_21:00", nullptr},         // another input
        {3, L" 999/01/01_09:05", L"局4"},          // a blank in the key
        {3, L"999/01/01_09:05", nullptr},          // keys compare exactly
        {3, L"2009/04/05_21:0", nullptr},          // not as a prefix
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dwChannel << " " << testing::PrintToString(std::wstring(c.pszKey)));
        const ScheduleEntry* pEntry = index.Find(c.dwChannel, c.pszKey);
        if (c.pszStation == nullptr)
        {
            EXPECT_EQ(pEntry, nullptr);
            continue;
        }
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->strStation, c.pszStation);
        EXPECT_TRUE(pEntry->IsFor(c.dwChannel, c.pszKey));
    }

    // Taken apart anew, it holds nothing of before.
    EXPECT_EQ(index.Parse(kHeader), ScheduleIndex::ReadResult::Read);
    EXPECT_EQ(index.Find(3, L"2009/04/05_21:00"), nullptr);
}

TEST(ScheduleIndexTest, ReadsTheFileOrSaysWhyNot)
{
    TempDir dir;
    const CString strPath = (dir / "ExSchedule.dat").wstring().c_str();
    ScheduleIndex index;
    EXPECT_EQ(index.Read(strPath), ScheduleIndex::ReadResult::Missing);

    // Longer than one read of the file.
    std::string bytes = std::string(kMark) + kHeader + "\r\n";
    std::vector<std::wstring> lines;
    for (int i = 0; i < 3000; ++i)
    {
        const std::string line = std::to_string(i) + ",0003,2009/04/05_21:00,\"station\"";
        bytes += line + "\r\n";
        lines.push_back(std::wstring(line.begin(), line.end()));
    }
    ASSERT_GT(bytes.size(), 65536u);
    dir.Write("ExSchedule.dat", bytes);
    EXPECT_EQ(index.Read(strPath), ScheduleIndex::ReadResult::Read);
    EXPECT_EQ(Texts(index.Lines()), lines);

    // A folder of that name cannot be read; nothing of the file before stays.
    const CString strFolder = dir.path().wstring().c_str();
    EXPECT_EQ(index.Read(strFolder), ScheduleIndex::ReadResult::Unreadable);
    EXPECT_TRUE(index.Lines().empty());
    EXPECT_EQ(index.Find(3, L"2009/04/05_21:00"), nullptr);

    dir.Write("ExSchedule.dat", "\xEF\xBB\xBF\xEF\xBB\xBF" + std::string(kHeader));
    EXPECT_EQ(index.Read(strPath), ScheduleIndex::ReadResult::Foreign);
}
