// The texts of the program's messages as they are composed: what they name
// and in which words; and what a file that is no iEPG document looks like.
#include "app/Messages.h"
#include "app/FileLook.h"
#include "magictv/Records.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The weekly repeat word: weekdays in the low byte, then the last date.
DWORD Weekly(DWORD dwWeekdays, int nYear, int nMonth, int nDay)
{
    // Nothing is masked, so each part must fit its own byte: the year has to lie in 1970 to 2225.
    // Weekly(0x12, 2010, 4, 5) stores the year as 40 (0x28) and gives 0x05042812.
    return dwWeekdays | static_cast<DWORD>(nYear - 1970) << 8 | static_cast<DWORD>(nMonth) << 16 |
           static_cast<DWORD>(nDay) << 24;
}

// PROGRAMINFO has no copy constructor of its own: records are filled in place.
void Set(PROGRAMINFO& programme, const wchar_t* pszTitle, CTime tStart, CTime tEnd, const wchar_t* pszStation = L"",
         const wchar_t* pszInput = L"", DWORD dwContinue = 0)
{
    programme.m_strTitle = pszTitle;
    programme.m_tStart = tStart;
    programme.m_tEnd = tEnd;
    programme.m_strStation = pszStation;
    programme.m_strChannelName = pszInput;
    programme.m_dwContinue = dwContinue;
}

} // namespace

TEST(MessagesTest, ComposesEachMessageFromWhatItIsAbout)
{
    PROGRAMINFO programme;
    Set(programme, L"ニュース", CTime(2009, 4, 20, 21, 0, 0), CTime(2009, 4, 20, 22, 0, 0), L"ＴＶＱ");
    // Both records exist from the start because Set fills them through a reference; adding
    // finished records one by one would need them to be copied or moved.
    std::vector<PROGRAMINFO> collisions(2);
    // 0x12 has bits 1 and 4 set. Bit 0 is Sunday, so the expected line shows [月][木].
    Set(collisions[0], L"毎週の番組", CTime(2009, 4, 20, 21, 30, 0), CTime(2009, 4, 20, 22, 30, 0), L"", L"外部入力1",
        Weekly(0x12, 2010, 4, 5));
    // Station, input and repeat stay at Set's defaults, so the expected line ends right after the
    // times, with no trailing separator.
    Set(collisions[1], L"", CTime(2009, 4, 20, 20, 30, 0), CTime(2009, 4, 20, 21, 15, 0));

    struct Case
    {
        const char* name;
        // Composed while the table is being built, so the trace set in the loop does not cover the
        // call itself.
        CString text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"over", messages::ProgrammeOver(programme),
         L"予約内時間が過ぎています。\n\n"
         L"番組名：ニュース\n日時：2009/04/20 (月) 21:00～22:00\n放送局：ＴＶＱ\n\n"
         L"放送が終わった番組は予約できません。次の放送のiEPGファイルを開いてください。"},
        // A weekly reservation with its repeat; one without a title or an
        // input name still gets a line.
        {"collision", messages::Collides(programme, collisions),
         L"予約重複等でmAgicTV5に予約できません。\n\n"
         L"番組名：ニュース\n日時：2009/04/20 (月) 21:00～22:00\n放送局：ＴＶＱ\n\n"
         L"同じ外部入力で時間が重なっているmAgicTV5の予約：\n"
         L"・「毎週の番組」2009/04/20 (月) 21:30～22:30、外部入力1、毎週[月][木]（終了日：2010/04/05 (月)）\n"
         L"・「（番組名なし）」2009/04/20 (月) 20:30～21:15\n\n"
         L"一つの外部入力では、同じ時間に一つの番組しか録画できません。mAgicTV5で重なっている予約を変更するか削除"
         L"してから、もう一度iEPGファイルを開いてください。"},
        {"collision with none told", messages::Collides(programme, {}),
         L"予約重複等でmAgicTV5に予約できません。\n\n"
         L"番組名：ニュース\n日時：2009/04/20 (月) 21:00～22:00\n放送局：ＴＶＱ\n\n"
         L"一つの外部入力では、同じ時間に一つの番組しか録画できません。mAgicTV5で重なっている予約を変更するか削除"
         L"してから、もう一度iEPGファイルを開いてください。"},
        {"not installed", messages::NotInstalled(L"TvmCtl.dll", {L"C:\\Yorvane", L"C:\\Windows"}),
         L"mAgicTV5がインストールされていません。\n\n"
         L"mAgicTV5のライブラリTvmCtl.dllが、次のフォルダーのどれにもありませんでした。\n"
         L"・C:\\Yorvane（Yorvane.exeのあるフォルダー）\n・C:\\Windows（環境変数PATH）\n\n"
         L"mAgicTV5をインストールしてください。インストールしてあるときは、Yorvane.exeをmAgicTV5のフォルダー"
         L"（TvpAcs.dllとTvmCtl.dllのあるフォルダー）に移すか、そのフォルダーを環境変数PATHに加えてから、もう一度"
         L"開いてください。"},
        {"for a file", messages::ForFile(L"一文目。", L"C:\\ダウンロード\\a.tvpid"),
         L"一文目。\n\niEPGファイル：C:\\ダウンロード\\a.tvpid"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The whole text is compared, so a changed blank line or a different order of the parts
        // fails as well as a changed word.
        EXPECT_EQ(c.text, c.expected);
    }
}

// Of the fifteen folders F0 to F14, the first twelve (F0 to F11) get a line each and the remaining
// three are only counted.
TEST(MessagesTest, ALongPathIsCountedNotListed)
{
    std::vector<CString> folders;
    for (int i = 0; i < 15; ++i)
    {
        folders.push_back(CString(L"C:\\F") + CString(std::to_wstring(i).c_str()));
    }
    const std::wstring text = messages::NotInstalled(L"TvpAcs.dll", folders).GetString();
    // The match runs from the last listed folder through the count to the blank line, so nothing
    // can slip in between them.
    EXPECT_NE(text.find(L"・C:\\F11（環境変数PATH）\n・ほかに環境変数PATHのフォルダーが3個\n\n"), std::wstring::npos)
        << testing::PrintToString(text);
    EXPECT_EQ(text.find(L"C:\\F12"), std::wstring::npos);
}

TEST(MessagesTest, EachUnreadableFileSaysWhatToDo)
{
    const FileLook looks[] = {FileLook::Missing, FileLook::NotOpened, FileLook::ReadFailed,
                              FileLook::Empty,   FileLook::WebPage,   FileLook::Other};
    // Holds the texts of the looks already checked; comparing each new text with these covers
    // every pair.
    std::vector<std::wstring> seen;
    for (FileLook look : looks)
    {
        const std::wstring text = messages::Unreadable(look).GetString();
        const std::wstring first = L"iEPGファイルを読み取れません。\n\n";
        // This has to stop the test on failure: a text that passes is not empty, which back()
        // below relies on.
        ASSERT_EQ(text.compare(0, first.size(), first), 0) << testing::PrintToString(text);
        // A reason and a step of its own for each.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), text), 0) << testing::PrintToString(text);
        EXPECT_EQ(text.back(), L'。');
        // Added only after the count above, or each text would find itself.
        seen.push_back(text);
    }
    EXPECT_NE(std::wstring(messages::Unreadable(FileLook::WebPage)).find(L"「名前を付けてリンク先を保存」"),
              std::wstring::npos);
}

// Without a weekday there is no repeat text, even when the date is valid. With weekdays but an
// impossible date (month 13, day 0), the weekdays stay and only the end date is dropped.
TEST(MessagesTest, AWeeklyRepeatShowsItsWeekdaysAndLastDate)
{
    struct Case
    {
        DWORD dwContinue;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, L""},
        {Weekly(0x80, 2010, 4, 5), L""}, // bit 7 is no weekday
        {Weekly(0x41, 2010, 4, 5), L"毎週[日][土]（終了日：2010/04/05 (月)）"},
        {0x41 | 13u << 16, L"毎週[日][土]"}, // a last date the calendar refuses
    };
    for (const Case& c : cases)
    {
        // In hexadecimal a failing word can be read byte by byte: day, month, year since 1970,
        // weekdays.
        EXPECT_EQ(messages::WeeklyRepeat(c.dwContinue), c.expected) << std::hex << c.dwContinue;
    }
}

TEST(FileLookTest, TellsAPageFromOtherFiles)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        const char* bytes; // null: no file
        FileLook look;
    };
    // The page rows put a byte-order mark, blanks or plain text before the markup, and use both
    // letter cases. The last row has iEPG-like header lines and still counts as Other.
    const Case cases[] = {
        {"missing.tvpid", nullptr, FileLook::Missing},
        {"empty.tvpid", "", FileLook::Empty},
        {"page.tvpid", "\xEF\xBB\xBF\r\n  <!DOCTYPE html>\r\n<html><body>x</body></html>", FileLook::WebPage},
        {"late-page.tvpid", "saved from the guide\r\n<HTML><BODY>x</BODY></HTML>", FileLook::WebPage},
        {"text.tvpid", "Content-type: application/x-tv-program-info\r\nversion: 9\r\n", FileLook::Other},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A null leaves the file uncreated, while an empty string creates one of zero bytes; the
        // two must give different looks.
        const std::filesystem::path path = c.bytes ? dir.Write(c.name, c.bytes) : dir / c.name;
        EXPECT_EQ(LookAtFile(path.wstring().c_str()), c.look);
    }
    // A missing folder on the way counts as a missing file, although Windows reports the two with
    // different error codes.
    EXPECT_EQ(LookAtFile((dir / "no folder" / "x.tvpid").wstring().c_str()), FileLook::Missing);
}
