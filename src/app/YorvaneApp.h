// CYorvaneApp: the program's entry. The first copy marks itself with a named
// mutex and runs the main dialog; a later copy hands its command line to the
// running copy's dialog and ends, or runs as the first copy once the running
// one has ended.
#pragma once

#include "afx/Handles.h"
#include "afx/WinApp.h"

class CYorvaneApp : public CWinAppEx
{
public:
    CYorvaneApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The single-instance mutex as this copy created it; empty in a later
    // copy. It is held until the process ends: its name marks the running copy.
    afx::KernelHandle m_hMutex;

private:
    // Offers the command line to the running copy's main dialog; true when a
    // window took it.
    bool HandOff(const CString& strCmdLine);
};

extern CYorvaneApp theApp;

// The name that marks a running copy; the sibling tools know it too.
extern const wchar_t kYorvaneMutexName[];
