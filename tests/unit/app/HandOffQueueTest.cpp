#include "app/HandOffQueue.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::vector<std::wstring> Texts(const std::vector<CString>& paths)
{
    std::vector<std::wstring> texts;
    for (const CString& path : paths)
    {
        texts.emplace_back(path.GetString());
    }
    return texts;
}

std::vector<std::string> Names(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

} // namespace

// Each start's files come back as they were left, starts in the order they
// left them, the folder (and the one above it) made on the way; once taken
// they are gone, and nothing is left behind in the folder.
TEST(HandOffQueueTest, FilesComeBackInOrderOnce)
{
    const TempDir temp;
    const CString folder((temp.path() / "Yorvane" / "HandOff").wstring().c_str());
    DWORD error = 0;
    ASSERT_TRUE(handoff::QueueFiles(folder, {L"C:\\a b\\first.tvpid", L"D:\\second.tvpi"}, error)) << error;
    ::Sleep(20); // a later start: a later tick of the system's clock
    ASSERT_TRUE(handoff::QueueFiles(folder, {L"\\\\server\\share\\third.tvpid"}, error)) << error;
    ASSERT_TRUE(handoff::QueueFiles(folder, {}, error)) << "a start without a file leaves an empty entry";

    EXPECT_EQ(
        Texts(handoff::TakeQueuedFiles(folder)),
        (std::vector<std::wstring>{L"C:\\a b\\first.tvpid", L"D:\\second.tvpi", L"\\\\server\\share\\third.tvpid"}));
    EXPECT_TRUE(handoff::TakeQueuedFiles(folder).empty()) << "taken twice";
    EXPECT_TRUE(Names(temp.path() / "Yorvane" / "HandOff").empty());
}

// Takers at once (a running copy and a next start) share the entries: every
// file goes to exactly one of them.
TEST(HandOffQueueTest, TakersAtOnceNeverShareAFile)
{
    const TempDir temp;
    const CString folder(temp.path().wstring().c_str());
    constexpr int kEntries = 200;
    std::vector<std::wstring> left;
    for (int i = 0; i < kEntries; ++i)
    {
        left.push_back(L"C:\\file" + std::to_wstring(i) + L".tvpid");
        DWORD error = 0;
        ASSERT_TRUE(handoff::QueueFiles(folder, {left.back().c_str()}, error)) << error;
    }

    std::vector<std::wstring> taken[4];
    std::vector<std::thread> takers;
    for (auto& mine : taken)
    {
        takers.emplace_back(
            [&folder, &mine]
            {
                for (int round = 0; round < 3; ++round)
                {
                    const std::vector<std::wstring> got = Texts(handoff::TakeQueuedFiles(folder));
                    mine.insert(mine.end(), got.begin(), got.end());
                }
            });
    }
    for (std::thread& taker : takers)
    {
        taker.join();
    }
    std::vector<std::wstring> all;
    for (const auto& mine : taken)
    {
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(all, left);
}

// Only a whole entry of this program's is read: an entry still being written
// is left for later, anything else under an entry's name is removed unread.
TEST(HandOffQueueTest, OnlyWholeEntriesOfThisProgramAreRead)
{
    const TempDir temp;
    const CString folder(temp.path().wstring().c_str());
    const std::wstring header = L"Yorvane queued files 1";
    auto utf16 = [](const std::wstring& text)
    { return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2); };
    temp.Write("00000001-00000000.part", utf16(header + L'\0' + L"C:\\half.tvpid" + L'\0'));
    temp.Write("00000002-00000000.queued", utf16(L"Another program" + std::wstring(1, L'\0') + L"C:\\x.tvpid" + L'\0'));
    temp.Write("00000003-00000000.queued", std::string(300 * 1024, 'A'));
    temp.Write("00000004-00000000.queued", utf16(header + L'\0' + L"C:\\whole.tvpid" + L'\0' + L"C:\\cut"));
    temp.Write("notes.txt", "kept");

    EXPECT_EQ(Texts(handoff::TakeQueuedFiles(folder)), std::vector<std::wstring>{L"C:\\whole.tvpid"});
    std::vector<std::string> names = Names(temp.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"00000001-00000000.part", "notes.txt"}));
}

// Where the folder cannot be made, the caller learns so and why.
TEST(HandOffQueueTest, AFolderThatCannotBeMadeIsTold)
{
    const TempDir temp;
    temp.Write("HandOff", "a file where the folder should be");
    DWORD error = 0;
    EXPECT_FALSE(handoff::QueueFiles(CString((temp.path() / "HandOff").wstring().c_str()), {L"C:\\a.tvpid"}, error));
    EXPECT_NE(error, 0u);
    EXPECT_FALSE(handoff::QueueFiles(CString(), {L"C:\\a.tvpid"}, error));
    EXPECT_NE(error, 0u);
}
