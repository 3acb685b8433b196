#include "afx/LibrarySearch.h"

#include "afx/String.h"
#include "afx/WinApp.h"

#include <vector>

namespace
{

typedef BOOL(WINAPI SetDefaultDllDirectoriesFn)(DWORD dwDirectoryFlags);
typedef DLL_DIRECTORY_COOKIE(WINAPI AddDllDirectoryFn)(PCWSTR pszNewDirectory);

// An entry point of kernel32.dll fetched by name, or null: Windows 7 has the
// library search calls only with its loader update, and a program that
// imported them would not start without that.
template <typename Fn> Fn* KernelEntry(const char* pszName)
{
    return reinterpret_cast<Fn*>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), pszName)));
}

// Windows 7 has these search flags only with its loader update (KB2533623);
// without it they are refused as an invalid parameter.
constexpr DWORD kSearchOwnAndSystemFolders = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

CString Folder(const CString& strPath)
{
    const int iSlash = strPath.ReverseFind(L'\\');
    return iSlash < 0 ? CString() : strPath.Left(iSlash);
}

// The folder as an absolute path without a trailing separator; empty when it
// cannot be made one.
CString FullFolder(const CString& strFolder)
{
    const DWORD cch = ::GetFullPathNameW(strFolder, 0, nullptr, nullptr);
    if (cch == 0)
    {
        return CString();
    }
    std::vector<wchar_t> buffer(cch);
    const DWORD got = ::GetFullPathNameW(strFolder, cch, buffer.data(), nullptr);
    if (got == 0 || got >= cch)
    {
        return CString();
    }
    CString strFull(buffer.data(), static_cast<int>(got));
    strFull.TrimRight(L'\\');
    return strFull;
}

CString CurrentFolder()
{
    const DWORD cch = ::GetCurrentDirectoryW(0, nullptr);
    if (cch == 0)
    {
        return CString();
    }
    std::vector<wchar_t> buffer(cch);
    const DWORD got = ::GetCurrentDirectoryW(cch, buffer.data());
    return got == 0 || got >= cch ? CString() : FullFolder(CString(buffer.data(), static_cast<int>(got)));
}

CString PathVariable()
{
    const DWORD cch = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (cch == 0)
    {
        return CString();
    }
    std::vector<wchar_t> buffer(cch);
    const DWORD got = ::GetEnvironmentVariableW(L"PATH", buffer.data(), cch);
    return got == 0 || got >= cch ? CString() : CString(buffer.data(), static_cast<int>(got));
}

// "C:\..." or "\\server\...": a folder that does not depend on the current
// drive or folder.
bool IsAbsolute(const CString& strFolder)
{
    if (strFolder.GetLength() >= 3 && strFolder[1] == L':' && (strFolder[2] == L'\\' || strFolder[2] == L'/'))
    {
        const wchar_t chDrive = strFolder[0];
        return (chDrive >= L'A' && chDrive <= L'Z') || (chDrive >= L'a' && chDrive <= L'z');
    }
    return strFolder.Left(2) == L"\\\\";
}

// Folder names compare as the file system compares them: without regard to
// case.
bool SameFolder(const CString& strA, const CString& strB)
{
    return ::CompareStringOrdinal(strA, strA.GetLength(), strB, strB.GetLength(), TRUE) == CSTR_EQUAL;
}

// Adds a library's folder to the process's search, for what that library
// loads later by bare name (a helper of its own installation). Only a folder
// that is not the current one. Without the call the process searches PATH
// anyway (RestrictLibrarySearch).
void AddToSearch(const CString& strFolder, const CString& strCurrent)
{
    if (!strCurrent.IsEmpty() && SameFolder(strFolder, strCurrent))
    {
        return;
    }
    auto* pfnAdd = KernelEntry<AddDllDirectoryFn>("AddDllDirectory");
    if (pfnAdd != nullptr)
    {
        // Kept for the process's life: the library may load its helpers
        // whenever it likes.
        pfnAdd(strFolder);
    }
}

afx::LibraryModule LoadFrom(const CString& strFolder, LPCWSTR pszFileName)
{
    const CString strPath = strFolder + L"\\" + pszFileName;
    HMODULE hModule = ::LoadLibraryExW(strPath, nullptr, kSearchOwnAndSystemFolders);
    if (hModule == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER)
    {
        // No search flags on this system: a full path with the altered search
        // looks for the dependencies in the library's folder first, and
        // RestrictLibrarySearch has taken the current folder out of the rest.
        hModule = ::LoadLibraryExW(strPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    return afx::LibraryModule(hModule);
}

} // namespace

void afx::RestrictLibrarySearch()
{
    auto* pfnSetDefault = KernelEntry<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories");
    if (pfnSetDefault == nullptr || !pfnSetDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS))
    {
        ::SetDllDirectoryW(L"");
    }
}

namespace
{

struct SearchFolder
{
    CString strFolder;
    bool bFromPath;
};

// The one list of where a library is looked for: the program's folder, then
// each absolute folder of PATH in order but the current one. A folder that
// stands twice is looked in once.
std::vector<SearchFolder> SearchFolders()
{
    std::vector<SearchFolder> folders;
    const auto add = [&folders](const CString& strFolder, bool bFromPath)
    {
        for (const SearchFolder& known : folders)
        {
            if (SameFolder(known.strFolder, strFolder))
            {
                return;
            }
        }
        folders.push_back({strFolder, bFromPath});
    };

    const CString strProgramFolder = Folder(afx::ModuleFileName(nullptr));
    if (!strProgramFolder.IsEmpty())
    {
        add(strProgramFolder, false);
    }

    const CString strCurrent = CurrentFolder();
    CString strRest = PathVariable();
    while (!strRest.IsEmpty())
    {
        const int iSemicolon = strRest.Find(L';');
        CString strEntry = iSemicolon < 0 ? strRest : strRest.Left(iSemicolon);
        strRest = iSemicolon < 0 ? CString() : strRest.Mid(iSemicolon + 1);

        // A folder with blanks may stand in quotes.
        strEntry.Remove(L'"');
        strEntry.Trim();
        if (!IsAbsolute(strEntry))
        {
            continue;
        }
        const CString strFolder = FullFolder(strEntry);
        if (strFolder.IsEmpty() || (!strCurrent.IsEmpty() && SameFolder(strFolder, strCurrent)))
        {
            continue;
        }
        add(strFolder, true);
    }
    return folders;
}

} // namespace

afx::LibraryModule afx::LoadLibraryFromProgramOrPath(LPCWSTR pszFileName)
{
    const CString strCurrent = CurrentFolder();
    for (const SearchFolder& folder : SearchFolders())
    {
        if (LibraryModule library = LoadFrom(folder.strFolder, pszFileName))
        {
            if (folder.bFromPath)
            {
                AddToSearch(folder.strFolder, strCurrent);
            }
            return library;
        }
    }
    return LibraryModule();
}

std::vector<CString> afx::LibrarySearchFolders()
{
    std::vector<CString> folders;
    for (const SearchFolder& folder : SearchFolders())
    {
        folders.push_back(folder.strFolder);
    }
    return folders;
}
