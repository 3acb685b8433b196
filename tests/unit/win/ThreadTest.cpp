#include "afx/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

std::atomic<int> s_nRuns{0};

UINT __cdecl CountRun(LPVOID pParam)
{
    ++s_nRuns;
    return *static_cast<const UINT*>(pParam);
}

// A thread started suspended runs only once resumed; one that is not deleted
// with its end can be waited for and read afterwards.
TEST(ThreadTest, StarterMayKeepTheThreadObjectToWaitForIt)
{
    s_nRuns = 0;
    const UINT nCode = 42;
    CWinThread* pThread =
        AfxBeginThread(&CountRun, const_cast<UINT*>(&nCode), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(pThread, nullptr);
    pThread->m_bAutoDelete = FALSE;
    EXPECT_EQ(::WaitForSingleObject(pThread->m_hThread, 200), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(s_nRuns, 0);

    EXPECT_EQ(pThread->ResumeThread(), 1u);
    ASSERT_EQ(::WaitForSingleObject(pThread->m_hThread, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD dwExit = 0;
    EXPECT_TRUE(::GetExitCodeThread(pThread->m_hThread, &dwExit));
    EXPECT_EQ(dwExit, nCode);
    EXPECT_EQ(s_nRuns, 1);
    delete pThread;
}

} // namespace
