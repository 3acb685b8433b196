// CYorvaneApp: the program's entry. The first copy marks itself with a named
// mutex and runs the main dialog; a later copy hands its command line to the
// running copy's dialog and ends, or runs as the first copy once the running
// one has ended. The command line may name several files.
#pragma once

#include "afx/Handles.h"
#include "afx/String.h"
#include "afx/WinApp.h"

#include <vector>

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
    // Offers the files to the running copy's main dialog, waiting at most
    // dwTimeoutMs in all; true when a dialog took them.
    bool HandOff(const std::vector<CString>& files, DWORD dwTimeoutMs);
};

extern CYorvaneApp theApp;

// The name that marks a running copy; the sibling tools know it too.
extern const wchar_t kYorvaneMutexName[];
