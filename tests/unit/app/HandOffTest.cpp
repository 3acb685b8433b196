#include "app/HandOff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An object that exists already under a claim's name is another's, whatever
// its kind: the claim takes the next new name, with a count of its own.
TEST(HandOffTest, AClaimIsMadeUnderANewNameOnly)
{
    const std::wstring base = L"Local\\Yorvane hand-off test " + std::to_wstring(::GetCurrentProcessId()) + L" ";
    const afx::KernelHandle semaphore(::CreateSemaphoreW(nullptr, 0, 1, (base + L"0").c_str()));
    const afx::KernelHandle mutex(::CreateMutexW(nullptr, FALSE, (base + L"1").c_str()));
    ASSERT_TRUE(semaphore && mutex);

    int next = 0;
    CString strName;
    const afx::KernelHandle claim =
        handoff::CreateClaim([&] { return CString((base + std::to_wstring(next++)).c_str()); }, strName);
    ASSERT_TRUE(claim);
    EXPECT_EQ(std::wstring(strName.GetString()), base + L"2");
    EXPECT_EQ(::WaitForSingleObject(claim.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "not a count of its own";

    // No new name at all: no claim, and no offer.
    next = 0;
    const afx::KernelHandle none = handoff::CreateClaim([&] { return CString((base + L"0").c_str()); }, strName);
    EXPECT_FALSE(none);
}

// An older sender's unmarked command line, read no further than the bytes it
// sent; marked data of any other kind is no command line.
TEST(HandOffTest, AnOlderSendersCommandLineIsReadWithinItsBytes)
{
    wchar_t text[] = L"\"C:\\a.tvpid\" b.tvpi\0junk";
    struct Case
    {
        const char* name;
        ULONG_PTR dwData;
        DWORD cbData;
        void* lpData;
        bool taken;
        const wchar_t* want;
    } cases[] = {
        {"ended by a null", 0, sizeof text, text, true, L"\"C:\\a.tvpid\" b.tvpi"},
        {"cut short of its null", 0, 6 * sizeof(wchar_t), text, true, L"\"C:\\a."},
        {"odd byte count", 0, 5, text, true, L"\"C"},
        {"no data", 0, 0, nullptr, true, L""},
        {"marked", 0x59525646, sizeof text, text, false, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        COPYDATASTRUCT cds = {c.dwData, c.cbData, c.lpData};
        CString strLine(L"old");
        EXPECT_EQ(handoff::TakeCommandLine(&cds, strLine), c.taken);
        EXPECT_EQ(std::wstring(strLine.GetString()), c.want);
    }
}

namespace
{

struct Filtered
{
    HWND hWnd;
    UINT uMessage;
    DWORD dwAction;
};
std::vector<Filtered> g_filtered;

BOOL WINAPI RecordFilter(HWND hWnd, UINT uMessage, DWORD dwAction, PCHANGEFILTERSTRUCT)
{
    g_filtered.push_back({hWnd, uMessage, dwAction});
    return TRUE;
}

} // namespace

// A dialog marked as taking files lets through, from a lower integrity level,
// every message a later start sends or posts it: the offer and the word that
// files wait in the queue. Unmarked, it opens nothing further.
TEST(HandOffTest, ATakingDialogLetsTheHandOffsMessagesThrough)
{
    const HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    g_filtered.clear();
    handoff::MarkTaking(hWnd, true, RecordFilter);
    ASSERT_EQ(g_filtered.size(), 2u);
    EXPECT_NE(handoff::QueuedMessage(), 0u);
    for (const Filtered& f : g_filtered)
    {
        EXPECT_EQ(f.hWnd, hWnd);
        EXPECT_EQ(f.dwAction, static_cast<DWORD>(MSGFLT_ALLOW));
    }
    EXPECT_EQ(g_filtered[0].uMessage, static_cast<UINT>(WM_COPYDATA));
    EXPECT_EQ(g_filtered[1].uMessage, handoff::QueuedMessage());

    g_filtered.clear();
    handoff::MarkTaking(hWnd, false, RecordFilter);
    EXPECT_TRUE(g_filtered.empty());
    ::DestroyWindow(hWnd);
}
