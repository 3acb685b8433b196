// The application object and the program's entry. One object of a class
// derived from CWinApp (or CWinAppEx) exists per program; the framework's
// wWinMain finds it, fills in the instance handle, the command line and the
// application name, and runs InitInstance.
#pragma once

#include "afx/Object.h"
#include "afx/String.h"
#include "afx/Types.h"

class CWnd;

class CWinApp : public CObject
{
public:
    // Without a name the application takes the executable's file name
    // without its extension.
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Returning FALSE ends the program at once: ExitInstance runs and its
    // result is the exit code. TRUE enters the message loop (Run).
    virtual BOOL InitInstance();
    // Gives the exit code: the one WM_QUIT carried, or 0.
    virtual int ExitInstance();
    // Dispatches messages until WM_QUIT, then returns ExitInstance().
    virtual int Run();

    // Records the company key under which the framework would keep settings.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    // Icon nIDResource of the resource module, at the system's large size.
    HICON LoadIcon(UINT nIDResource) const;

    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr; // the text after the program's name, unchanged
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr; // null until SetRegistryKey
    // The main window; owner of dialogs run without a parent. The framework
    // clears it when InitInstance returns FALSE, as it may point into
    // InitInstance's own frame.
    CWnd* m_pMainWnd = nullptr;

private:
    friend int AfxWinMain(HINSTANCE hInstance, LPWSTR lpCmdLine, int nCmdShow);

    CString m_strAppName;
    CString m_strRegistryKey;
    int m_nExitCode = 0;
};

class CWinAppEx : public CWinApp
{
public:
    explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE) : m_bResourceSmartUpdate(bResourceSmartUpdate) {}

    // Kept for the interface; resources are always read from the module.
    BOOL m_bResourceSmartUpdate;
};

// The one application object; null when none has been constructed.
CWinApp* AfxGetApp();
// The module of the application (the executable when no application object
// has been started).
HINSTANCE AfxGetInstanceHandle();
// The module that dialogs, strings and icons are loaded from.
HINSTANCE AfxGetResourceHandle();
// Nothing to prepare: the program hosts no ActiveX controls.
inline void AfxEnableControlContainer() {}

// The body of the framework's wWinMain: starts the one application object.
// Returns -1 when there is none.
int AfxWinMain(HINSTANCE hInstance, LPWSTR lpCmdLine, int nCmdShow);

namespace afx
{
// The full path of a loaded module (the program's for null); empty when it
// cannot be read.
CString ModuleFileName(HMODULE hModule);
// The application name a module path gives: its file name without the last
// extension ("C:\\Apps\\Yorvane.exe" gives "Yorvane").
CString AppNameFromModulePath(LPCWSTR pszPath);
} // namespace afx
