/*
 * Runs a caller's function on a new Win32 thread, with one heap object carrying the function, its
 * argument and the handle. AfxBeginThread fills the object and passes it to Start, which calls the
 * function on the new thread.
 */
#include "afx/Thread.h"

CWinThread::~CWinThread()
{
    // Null when CreateThread failed. Closing the handle does not stop the thread, so Start can
    // delete the object from the thread it describes.
    if (m_hThread)
    {
        ::CloseHandle(m_hThread);
    }
}

DWORD WINAPI CWinThread::Start(LPVOID self)
{
    CWinThread* thread = static_cast<CWinThread*>(self);
    const UINT code = thread->m_pfnThreadProc(thread->m_pThreadParams);
    if (thread->m_bAutoDelete)
    {
        delete thread;
    }
    return code;
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    CWinThread* thread = new CWinThread;
    thread->m_pfnThreadProc = pfnThreadProc;
    thread->m_pThreadParams = pParam;
    // Created suspended so that the object is complete before the thread can
    // delete it.
    thread->m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::Start, thread,
                                       dwCreateFlags | CREATE_SUSPENDED, &thread->m_nThreadID);
    if (!thread->m_hThread)
    {
        delete thread;
        return nullptr;
    }
    ::SetThreadPriority(thread->m_hThread, nPriority);
    // A caller that passed CREATE_SUSPENDED gets the thread still waiting, and so has time to
    // clear m_bAutoDelete.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
    {
        ::ResumeThread(thread->m_hThread);
    }
    return thread;
}
