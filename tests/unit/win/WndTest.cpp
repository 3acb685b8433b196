/*
 * Tests the CWnd wrapper on real windows by comparing its results with raw handles and direct
 * system calls. SetUp builds a new top-level window with an edit child for each test and puts the
 * handle in m_wnd, which the tests then work through. The message box test also needs a second
 * thread, because the box blocks the thread that shows it.
 */
#include "afx/Wnd.h"
#include "afx/WinApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int kEditId = 7;

// Posts instead of sending, so the calling thread does not wait for the window to answer.
// Returning TRUE carries the enumeration on to the thread's next window.
BOOL CALLBACK CancelWindow(HWND hWnd, LPARAM)
{
    ::PostMessageW(hWnd, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

// A top-level window with a system menu and one edit control.
class WndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"YorvaneWndTest";
        ::RegisterClassW(&wc); // fails harmlessly when a previous test registered it
        m_hWnd = ::CreateWindowExW(0, L"YorvaneWndTest", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        // For a child window the menu argument holds the control's id, which is what GetDlgItem
        // looks up.
        m_hEdit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 100, 50, m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), wc.hInstance, nullptr);
        ASSERT_NE(m_hEdit, nullptr);
        m_wnd.m_hWnd = m_hWnd;
    }

    void TearDown() override
    {
        // Still null if creating the window failed, since TearDown runs even after a fatal failure
        // in SetUp. Destroying the parent destroys the edit control with it.
        if (m_hWnd)
        {
            ::DestroyWindow(m_hWnd);
        }
    }

    HWND m_hWnd = nullptr;
    HWND m_hEdit = nullptr;
    CWnd m_wnd;
};
} // namespace

TEST_F(WndTest, WindowTextsRoundTripWhole)
{
    const CString longText(L'長', 700); // beyond any fixed path-sized buffer
    const wchar_t* texts[] = {L"", L"Yorvane", L"番組名\r\n番組情報", longText};
    CWnd* pEdit = m_wnd.GetDlgItem(kEditId);
    ASSERT_NE(pEdit, nullptr);
    for (const wchar_t* text : texts)
    {
        pEdit->SetWindowText(text);
        // Starts non-empty, so the empty text fails the test if GetWindowText leaves the string
        // untouched.
        CString got(L"old");
        pEdit->GetWindowText(got);
        EXPECT_EQ(got, text);
        EXPECT_EQ(pEdit->GetWindowTextLength(), got.GetLength());
    }
}

TEST_F(WndTest, DialogItemsAreFoundById)
{
    CWnd* pEdit = m_wnd.GetDlgItem(kEditId);
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->GetSafeHwnd(), m_hEdit);
    EXPECT_EQ(m_wnd.GetDlgItem(kEditId), pEdit); // the same wrapper again
    EXPECT_EQ(m_wnd.GetDlgItem(kEditId + 1), nullptr);
}

TEST_F(WndTest, SystemMenuTakesAppendedItems)
{
    CMenu* pMenu = m_wnd.GetSystemMenu(FALSE);
    ASSERT_NE(pMenu, nullptr);
    // Counted first because the system menu already has items: the separator lands at index
    // before, the text item at before + 1.
    const int before = ::GetMenuItemCount(pMenu->GetSafeHmenu());
    EXPECT_TRUE(pMenu->AppendMenu(MF_SEPARATOR));
    // The system uses the low four bits of a system command's id itself, so an added item's id
    // keeps them clear, as 0x10 does.
    EXPECT_TRUE(pMenu->AppendMenu(MF_STRING, 0x10, L"バージョン情報 Yorvane(&A)..."));

    const HMENU hMenu = m_wnd.GetSystemMenu(FALSE)->GetSafeHmenu();
    ASSERT_EQ(::GetMenuItemCount(hMenu), before + 2);
    EXPECT_EQ(::GetMenuItemID(hMenu, before + 1), 0x10u);
    wchar_t text[64] = {};
    ::GetMenuStringW(hMenu, 0x10, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"バージョン情報 Yorvane(&A)...");

    EXPECT_EQ(m_wnd.GetSystemMenu(TRUE), nullptr); // reverted, no menu handed out
}

TEST_F(WndTest, IconsGoToTheirSize)
{
    const HICON hBig = ::LoadIconW(nullptr, IDI_INFORMATION);
    const HICON hSmall = ::LoadIconW(nullptr, IDI_WARNING);
    m_wnd.SetIcon(hBig, TRUE);
    m_wnd.SetIcon(hSmall, FALSE);
    // Read back after both calls, to show that setting the small icon did not replace the big one.
    EXPECT_EQ(reinterpret_cast<HICON>(m_wnd.SendMessage(WM_GETICON, ICON_BIG)), hBig);
    EXPECT_EQ(reinterpret_cast<HICON>(m_wnd.SendMessage(WM_GETICON, ICON_SMALL)), hSmall);
    EXPECT_EQ(m_wnd.SetIcon(hSmall, TRUE), hBig); // gives back the previous one
}

TEST_F(WndTest, MessageBoxIsOwnedAndCaptioned)
{
    // Another thread answers the box the way a user would.
    std::atomic<HWND> owner{nullptr};
    std::atomic<bool> seen{false};
    std::atomic<bool> found{false};
    // Taken outside the lambda, where the same call would give the answering thread's id.
    const DWORD testThread = ::GetCurrentThreadId();
    std::thread answerer(
        [&]
        {
            // Polls up to 500 times, 20 ms apart, so about 10 seconds, because the box appears
            // only after this thread has started.
            for (int i = 0; i < 500; ++i)
            {
                // #32770 is the system's dialog class, which message boxes use. Searching by
                // caption as well makes finding the box the check of its caption.
                const HWND hBox = ::FindWindowW(L"#32770", L"Yorvane");
                if (hBox)
                {
                    wchar_t text[128] = {};
                    ::GetDlgItemTextW(hBox, 0xFFFF, text, 128); // the message's static text
                    seen = true;
                    owner = ::GetWindow(hBox, GW_OWNER);
                    // Only recorded here: a box with the wrong text is still answered, so the test
                    // fails at the end and does not hang.
                    found = wcscmp(text, L"予約内時間が過ぎています。") == 0;
                    ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
                    break;
                }
                ::Sleep(20);
            }
            if (!seen)
            {
                // Not found under its caption: close whatever the test thread
                // shows, so that the test fails instead of hanging.
                ::EnumThreadWindows(testThread, &CancelWindow, 0);
            }
        });
    const int answer = m_wnd.MessageBox(L"予約内時間が過ぎています。", L"Yorvane", MB_ICONINFORMATION);
    answerer.join();
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(found);
    EXPECT_EQ(owner.load(), m_hWnd);
}
