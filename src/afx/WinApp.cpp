#include "afx/WinApp.h"

#include "afx/TimingMarks.h"
#include "afx/Wnd.h"

#include <vector>

namespace
{
CWinApp* s_pApp = nullptr;
} // namespace

CString afx::ModuleFileName(HMODULE hModule)
{
    // Paths may exceed MAX_PATH; grow until the whole path fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;)
    {
        const DWORD n = ::GetModuleFileNameW(hModule, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
        {
            return CString();
        }
        // On success the count leaves out the terminator and is below the buffer size; a count
        // equal to the size means the path was cut off. The sizes tried are 260, 520, 1040 and so
        // on.
        if (n < buffer.size())
        {
            return CString(buffer.data(), static_cast<int>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

CWinApp::CWinApp(LPCWSTR lpszAppName)
{
    if (lpszAppName)
    {
        m_strAppName = lpszAppName;
        // Points into m_strAppName's own buffer, so the pointer must be set again whenever that
        // string changes.
        m_pszAppName = m_strAppName;
    }
    // The first object constructed stays registered; a later one neither replaces it nor, in its
    // destructor, clears it.
    if (!s_pApp)
    {
        s_pApp = this;
    }
}

CWinApp::~CWinApp()
{
    if (s_pApp == this)
    {
        s_pApp = nullptr;
    }
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return m_nExitCode;
}

int CWinApp::Run()
{
    MSG msg;
    for (;;)
    {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1)
        {
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    m_nExitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : L"";
    m_pszRegistryKey = m_strRegistryKey;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
}

CWinApp* AfxGetApp()
{
    return s_pApp;
}

HINSTANCE AfxGetInstanceHandle()
{
    if (s_pApp && s_pApp->m_hInstance)
    {
        return s_pApp->m_hInstance;
    }
    return ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

int AfxWinMain(HINSTANCE hInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    afx::TimingMark("entry");
    CWinApp* app = AfxGetApp();
    if (!app)
    {
        return -1;
    }
    app->m_hInstance = hInstance;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    if (!app->m_pszAppName)
    {
        app->m_strAppName = afx::AppNameFromModulePath(afx::ModuleFileName(hInstance));
        app->m_pszAppName = app->m_strAppName;
    }

    if (!app->InitInstance())
    {
        app->m_pMainWnd = nullptr;
        return app->ExitInstance();
    }
    return app->Run();
}

CString afx::AppNameFromModulePath(LPCWSTR pszPath)
{
    std::wstring path(pszPath ? pszPath : L"");
    const size_t slash = path.find_last_of(L"\\/");
    CString name(slash == std::wstring::npos ? path : path.substr(slash + 1));
    const int dot = name.ReverseFind(L'.');
    // A dot at index 0 is kept, since cutting there would leave an empty name: ".tool" stays
    // whole, while "a.b.exe" gives "a.b".
    if (dot > 0)
    {
        name = name.Left(dot);
    }
    return name;
}
