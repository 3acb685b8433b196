// Worker threads started the framework's way: a function taking one pointer,
// running at once (or suspended, on request). The thread object deletes itself
// when the thread ends, unless its starter clears m_bAutoDelete before the
// thread runs: the starter may then wait on m_hThread and deletes the object
// itself.
#pragma once

#include "afx/Types.h"

typedef UINT(__cdecl* AFX_THREADPROC)(LPVOID);

class CWinThread
{
public:
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;

    ~CWinThread();

    // Lets a thread started with CREATE_SUSPENDED run; the previous suspend
    // count, or (DWORD)-1 on failure.
    DWORD ResumeThread();

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    static DWORD WINAPI Start(LPVOID self);

    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
};

// Starts pfnThreadProc(pParam) on a new thread. Null when the thread cannot be
// created. The returned object lives until the thread ends (while
// m_bAutoDelete is set); callers must not use it after that.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
