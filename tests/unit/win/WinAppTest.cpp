/*
 * Checks how the application name is cut from a module path, and how AfxWinMain takes an
 * application object from start to exit code. AfxWinMain is not handed the object: a living
 * RecordingApp is what AfxGetApp returns. The app notes what it sees while InitInstance runs, and
 * the tests read those notes once AfxWinMain has returned.
 */
#include "afx/WinApp.h"
#include "afx/Wnd.h"

#include <gtest/gtest.h>

TEST(WinAppTest, AppNameIsTheFileNameWithoutItsLastExtension)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\Program Files\\Yorvane\\Yorvane.exe", L"Yorvane"},
        {L"C:\\tools.d\\Yorvane.exe", L"Yorvane"}, // a dot in a folder name
        {L"C:\\tools\\Yorvane", L"Yorvane"},
        {L"\\\\server\\share\\my.tool.exe", L"my.tool"},
        {L"Z:/builds/Yorvane.EXE", L"Yorvane"},
        {L"Yorvane.exe", L"Yorvane"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(afx::AppNameFromModulePath(c.path), c.name) << c.path;
    }
}

namespace
{
// An application whose start-up records what the framework gave it.
class RecordingApp : public CWinAppEx
{
public:
    // The value given here picks the path: FALSE goes to ExitInstance without the message loop,
    // TRUE enters the loop first.
    explicit RecordingApp(BOOL bInitResult) : CWinAppEx(TRUE), m_bInitResult(bInitResult) {}

    BOOL InitInstance() override
    {
        ++m_nInits;
        m_strCmdLine = m_lpCmdLine;
        m_strName = m_pszAppName;
        m_bWasCurrent = AfxGetApp() == this;
        // Set on both paths, so the tests can tell that a refused start clears the pointer and an
        // accepted one keeps it.
        m_pMainWnd = &m_wnd;
        if (m_bInitResult)
        {
            ::PostQuitMessage(5); // ends Run's loop at once
        }
        return m_bInitResult;
    }

    int ExitInstance() override
    {
        ++m_nExits;
        // The 40 marks the exit code as having passed through this override: a refused start gives
        // 0 + 40.
        return CWinAppEx::ExitInstance() + 40;
    }

    BOOL m_bInitResult;
    CWnd m_wnd;
    int m_nInits = 0;
    int m_nExits = 0;
    CString m_strCmdLine;
    CString m_strName;
    bool m_bWasCurrent = false;
};
} // namespace

TEST(WinAppTest, RefusedStartEndsWithExitInstance)
{
    RecordingApp app(FALSE);
    wchar_t cmdLine[] = L"\"C:\\tv guide\\番組.tvpid\"";

    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), cmdLine, SW_SHOWNORMAL), 40);

    EXPECT_EQ(app.m_nInits, 1);
    EXPECT_EQ(app.m_nExits, 1);
    EXPECT_TRUE(app.m_bWasCurrent);
    EXPECT_EQ(app.m_strCmdLine, L"\"C:\\tv guide\\番組.tvpid\""); // quotes kept
    EXPECT_EQ(app.m_strName, L"yorvane_win_tests");
    EXPECT_EQ(app.m_hInstance, ::GetModuleHandleW(nullptr));
    // The main window may have lived in InitInstance's frame.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(WinAppTest, AcceptedStartRunsTheLoopUntilQuit)
{
    RecordingApp app(TRUE);
    wchar_t cmdLine[] = L"";

    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), cmdLine, SW_SHOWNORMAL), 45); // WM_QUIT's 5, plus 40

    EXPECT_EQ(app.m_nExits, 1);
    EXPECT_EQ(app.m_pMainWnd, &app.m_wnd);
}

TEST(WinAppTest, WithoutAnApplicationObjectTheStartFails)
{
    {
        // The scope ends the application's life before AfxWinMain is called, so that AfxGetApp has
        // no object left to return.
        RecordingApp app(FALSE);
        ASSERT_EQ(AfxGetApp(), &app);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    wchar_t cmdLine[] = L"";
    EXPECT_EQ(AfxWinMain(::GetModuleHandleW(nullptr), cmdLine, SW_SHOWNORMAL), -1);
}
