// The functions of shell32.dll, shlwapi.dll, ole32.dll, bcrypt.dll and
// comctl32.dll that the program calls, each bound at its first call rather than by the system's
// loader before the program's first line. Loading shell32.dll (with what it
// loads in turn), shlwapi.dll, ole32.dll and bcrypt.dll costs every start several
// milliseconds, and a start with one file, as a browser passes it, calls none
// of them; comctl32.dll every start needs, but only once it makes its first
// window.
//
// Most of them the headers declare as imported: a call goes through the
// pointer named __imp_<name> (on x86 __imp__<name>@<argument bytes>). This
// file defines those pointers, each first aiming at a function that loads the
// library from the system folder, looks the function up, aims the pointer at
// it and calls it. The two that the headers declare as ordinary functions
// (SHGetKnownFolderPath, BCryptGenRandom) are defined here, each calling
// through a pointer bound the same way. Linked before the import libraries,
// the definitions here are the ones every call uses; a function missing from
// this file comes from its import library and has the loader load the
// library at the start again (tests/tools/imports checks that Yorvane.exe's
// start loads none of them).
#include <windows.h>

#include <bcrypt.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>

namespace
{

const wchar_t kShell32[] = L"shell32.dll";
const wchar_t kShlwapi[] = L"shlwapi.dll";
const wchar_t kOle32[] = L"ole32.dll";
const wchar_t kBcrypt[] = L"bcrypt.dll";
const wchar_t kComctl32[] = L"comctl32.dll";

// The library from the system folder only, never from a folder the program
// was started in; null when it cannot be loaded. A library once loaded stays
// for the life of the process, as an imported one does.
HMODULE SystemLibrary(const wchar_t* pszName)
{
    if (pszName == kComctl32)
    {
        // By name: the version the program's manifest asks for (common
        // controls 6) lives outside the system folder.
        return ::LoadLibraryW(pszName);
    }
    wchar_t szFolder[MAX_PATH] = {};
    const UINT cch = ::GetSystemDirectoryW(szFolder, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH)
    {
        return nullptr;
    }
    return ::LoadLibraryW((std::wstring(szFolder) + L"\\" + pszName).c_str());
}

// Aims the pointer at the library's function and gives it. Without the
// function the program cannot go on, as it could not start without an
// imported one: it ends with the system's message.
template <typename Fn> Fn Bind(Fn& pfnSlot, const wchar_t* pszLibrary, const char* pszName)
{
    const HMODULE hModule = SystemLibrary(pszLibrary);
    const FARPROC proc = hModule != nullptr ? ::GetProcAddress(hModule, pszName) : nullptr;
    if (proc == nullptr)
    {
        ::FatalAppExitW(0, (std::wstring(L"Windowsの") + pszLibrary + L"を読み込めません。").c_str());
    }
    const Fn pfn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
    // Two threads that bind at once store the same address.
    ::InterlockedExchangePointer(reinterpret_cast<PVOID*>(&pfnSlot), reinterpret_cast<PVOID>(pfn));
    return pfn;
}

} // namespace

#if defined(__i386__)
#define LATE_IMPORT_SYMBOL(name, bytes) "__imp__" #name "@" #bytes
#else
#define LATE_IMPORT_SYMBOL(name, bytes) "__imp_" #name
#endif

// The pointer a call of the function goes through, first aimed at Late<name>.
#define LATE_IMPORT_POINTER(name, bytes)                                                                               \
    extern "C" decltype(&::name) g_pfnLate##name __asm__(LATE_IMPORT_SYMBOL(name, bytes));                             \
    decltype(&::name) g_pfnLate##name = &Late##name

namespace
{

LPWSTR* WINAPI LateCommandLineToArgvW(LPCWSTR pszCmdLine, int* pnArgs);
void WINAPI LateSHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);
int WINAPI LateSHFileOperationW(LPSHFILEOPSTRUCTW pOperation);
HRESULT WINAPI LateSHGetFolderPathW(HWND hWnd, int nFolder, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
BOOL WINAPI LateSHGetSpecialFolderPathW(HWND hWnd, LPWSTR pszPath, int nFolder, BOOL bCreate);
HINSTANCE WINAPI LateShellExecuteW(HWND hWnd, LPCWSTR pszVerb, LPCWSTR pszFile, LPCWSTR pszParameters,
                                   LPCWSTR pszFolder, INT nShow);
HRESULT WINAPI LateAssocQueryStringW(ASSOCF flags, ASSOCSTR str, LPCWSTR pszAssoc, LPCWSTR pszExtra, LPWSTR pszOut,
                                     DWORD* pcchOut);
HRESULT WINAPI LateCoCreateInstance(REFCLSID clsid, LPUNKNOWN pOuter, DWORD dwContext, REFIID iid, LPVOID* ppv);
HRESULT WINAPI LateCoInitializeEx(LPVOID pReserved, DWORD dwCoInit);
void WINAPI LateCoTaskMemFree(LPVOID pv);
void WINAPI LateCoUninitialize();
BOOL WINAPI LateInitCommonControlsEx(const INITCOMMONCONTROLSEX* pInit);

} // namespace

LATE_IMPORT_POINTER(CommandLineToArgvW, 8);
LATE_IMPORT_POINTER(SHChangeNotify, 16);
LATE_IMPORT_POINTER(SHFileOperationW, 4);
LATE_IMPORT_POINTER(SHGetFolderPathW, 20);
LATE_IMPORT_POINTER(SHGetSpecialFolderPathW, 16);
LATE_IMPORT_POINTER(ShellExecuteW, 24);
LATE_IMPORT_POINTER(AssocQueryStringW, 24);
LATE_IMPORT_POINTER(CoCreateInstance, 20);
LATE_IMPORT_POINTER(CoInitializeEx, 8);
LATE_IMPORT_POINTER(CoTaskMemFree, 4);
LATE_IMPORT_POINTER(CoUninitialize, 0);
LATE_IMPORT_POINTER(InitCommonControlsEx, 4);

namespace
{

LPWSTR* WINAPI LateCommandLineToArgvW(LPCWSTR pszCmdLine, int* pnArgs)
{
    return Bind(g_pfnLateCommandLineToArgvW, kShell32, "CommandLineToArgvW")(pszCmdLine, pnArgs);
}

void WINAPI LateSHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2)
{
    Bind(g_pfnLateSHChangeNotify, kShell32, "SHChangeNotify")(wEventId, uFlags, dwItem1, dwItem2);
}

int WINAPI LateSHFileOperationW(LPSHFILEOPSTRUCTW pOperation)
{
    return Bind(g_pfnLateSHFileOperationW, kShell32, "SHFileOperationW")(pOperation);
}

HRESULT WINAPI LateSHGetFolderPathW(HWND hWnd, int nFolder, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath)
{
    return Bind(g_pfnLateSHGetFolderPathW, kShell32, "SHGetFolderPathW")(hWnd, nFolder, hToken, dwFlags, pszPath);
}

BOOL WINAPI LateSHGetSpecialFolderPathW(HWND hWnd, LPWSTR pszPath, int nFolder, BOOL bCreate)
{
    return Bind(g_pfnLateSHGetSpecialFolderPathW, kShell32, "SHGetSpecialFolderPathW")(hWnd, pszPath, nFolder, bCreate);
}

HINSTANCE WINAPI LateShellExecuteW(HWND hWnd, LPCWSTR pszVerb, LPCWSTR pszFile, LPCWSTR pszParameters,
                                   LPCWSTR pszFolder, INT nShow)
{
    return Bind(g_pfnLateShellExecuteW, kShell32, "ShellExecuteW")(hWnd, pszVerb, pszFile, pszParameters, pszFolder,
                                                                   nShow);
}

HRESULT WINAPI LateAssocQueryStringW(ASSOCF flags, ASSOCSTR str, LPCWSTR pszAssoc, LPCWSTR pszExtra, LPWSTR pszOut,
                                     DWORD* pcchOut)
{
    return Bind(g_pfnLateAssocQueryStringW, kShlwapi, "AssocQueryStringW")(flags, str, pszAssoc, pszExtra, pszOut,
                                                                           pcchOut);
}

HRESULT WINAPI LateCoCreateInstance(REFCLSID clsid, LPUNKNOWN pOuter, DWORD dwContext, REFIID iid, LPVOID* ppv)
{
    return Bind(g_pfnLateCoCreateInstance, kOle32, "CoCreateInstance")(clsid, pOuter, dwContext, iid, ppv);
}

HRESULT WINAPI LateCoInitializeEx(LPVOID pReserved, DWORD dwCoInit)
{
    return Bind(g_pfnLateCoInitializeEx, kOle32, "CoInitializeEx")(pReserved, dwCoInit);
}

void WINAPI LateCoTaskMemFree(LPVOID pv)
{
    Bind(g_pfnLateCoTaskMemFree, kOle32, "CoTaskMemFree")(pv);
}

void WINAPI LateCoUninitialize()
{
    Bind(g_pfnLateCoUninitialize, kOle32, "CoUninitialize")();
}

BOOL WINAPI LateInitCommonControlsEx(const INITCOMMONCONTROLSEX* pInit)
{
    return Bind(g_pfnLateInitCommonControlsEx, kComctl32, "InitCommonControlsEx")(pInit);
}

decltype(&::SHGetKnownFolderPath) g_pfnSHGetKnownFolderPath = nullptr;
decltype(&::BCryptGenRandom) g_pfnBCryptGenRandom = nullptr;

} // namespace

HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD dwFlags, HANDLE hToken, PWSTR* ppszPath)
{
    const auto pfn = g_pfnSHGetKnownFolderPath != nullptr
                         ? g_pfnSHGetKnownFolderPath
                         : Bind(g_pfnSHGetKnownFolderPath, kShell32, "SHGetKnownFolderPath");
    return pfn(id, dwFlags, hToken, ppszPath);
}

NTSTATUS WINAPI BCryptGenRandom(BCRYPT_ALG_HANDLE hAlgorithm, PUCHAR pbBuffer, ULONG cbBuffer, ULONG dwFlags)
{
    const auto pfn =
        g_pfnBCryptGenRandom != nullptr ? g_pfnBCryptGenRandom : Bind(g_pfnBCryptGenRandom, kBcrypt, "BCryptGenRandom");
    return pfn(hAlgorithm, pbBuffer, cbBuffer, dwFlags);
}
