// CTollam: deleting files and folder trees, the family's data, the recycle bin
// and shortcuts.
#include "family/Tollam.h"

#include "afx/ComHandles.h"
#include "afx/Handles.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

namespace
{

const wchar_t kMakerFolder[] = L"Brennock";

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

bool IsDriveLetter(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
}

// "X:\..." or "\\server\share..." (the extended forms included); a path that
// depends on the current drive or folder is not one.
bool IsFullPath(const CString& strPath)
{
    if (strPath.GetLength() >= 3 && IsDriveLetter(strPath[0]) && strPath[1] == L':' && IsSeparator(strPath[2]))
    {
        return true;
    }
    return strPath.GetLength() >= 2 && IsSeparator(strPath[0]) && IsSeparator(strPath[1]);
}

// The folder's full path with "." and ".." resolved, long names, backslashes
// and no trailing separator (a drive root stays "X:"); empty when the path is
// not a full path.
CString FullFolderPath(const CString& strPath)
{
    if (!IsFullPath(strPath))
    {
        return CString();
    }

    DWORD cch = ::GetFullPathNameW(strPath, 0, nullptr, nullptr);
    if (cch == 0)
    {
        return CString();
    }
    std::vector<wchar_t> full(cch + 1, L'\0');
    if (::GetFullPathNameW(strPath, cch + 1, full.data(), nullptr) == 0)
    {
        return CString();
    }
    CString strFull(full.data());

    cch = ::GetLongPathNameW(strFull, nullptr, 0);
    if (cch != 0)
    {
        std::vector<wchar_t> longer(cch + 1, L'\0');
        if (::GetLongPathNameW(strFull, longer.data(), cch + 1) != 0)
        {
            strFull = longer.data();
        }
    }
    strFull.Replace(L'/', L'\\');
    strFull.TrimRight(L'\\');
    return strFull;
}

// A drive ("X:") or a share ("\\server\share", "\\server") as FullFolderPath
// gives them, the extended forms included.
bool IsRootFolder(CString strFull)
{
    if (strFull.Left(8).CompareNoCase(L"\\\\?\\UNC\\") == 0)
    {
        strFull = L"\\\\" + strFull.Mid(8);
    }
    else if (strFull.Left(4) == L"\\\\?\\" || strFull.Left(4) == L"\\\\.\\")
    {
        strFull = strFull.Mid(4);
    }

    if (strFull.GetLength() <= 2 && (strFull.GetLength() < 2 || strFull[1] == L':'))
    {
        return true;
    }
    if (strFull.Left(2) != L"\\\\")
    {
        return false;
    }
    // Server, then share: a root has at most one separator after the "\\".
    const int iShare = strFull.Find(L'\\', 2);
    return iShare < 0 || strFull.Find(L'\\', iShare + 1) < 0;
}

bool SamePathNoCase(const wchar_t* pszA, int cchA, const wchar_t* pszB, int cchB)
{
    return ::CompareStringOrdinal(pszA, cchA, pszB, cchB, TRUE) == CSTR_EQUAL;
}

// The shell's folders that hold what a user keeps, or what the system and
// the programs need: neither they nor a folder that holds one may go with the
// family's data, whatever the folder override says.
const KNOWNFOLDERID* const kShellFolders[] = {
    &FOLDERID_Profile,
    &FOLDERID_UserProfiles,
    &FOLDERID_RoamingAppData,
    &FOLDERID_LocalAppData,
    &FOLDERID_LocalAppDataLow,
    &FOLDERID_Documents,
    &FOLDERID_Desktop,
    &FOLDERID_Downloads,
    &FOLDERID_Pictures,
    &FOLDERID_Music,
    &FOLDERID_Videos,
    &FOLDERID_Favorites,
    &FOLDERID_Templates,
    &FOLDERID_StartMenu,
    &FOLDERID_Programs,
    &FOLDERID_Startup,
    &FOLDERID_SendTo,
    &FOLDERID_Windows,
    &FOLDERID_System,
    &FOLDERID_SystemX86,
    &FOLDERID_Fonts,
    &FOLDERID_ProgramFiles,
    &FOLDERID_ProgramFilesX86,
    &FOLDERID_ProgramFilesX64,
    &FOLDERID_ProgramFilesCommon,
    &FOLDERID_ProgramFilesCommonX86,
    &FOLDERID_ProgramFilesCommonX64,
    &FOLDERID_ProgramData,
    &FOLDERID_Public,
    &FOLDERID_PublicDesktop,
    &FOLDERID_PublicDocuments,
    &FOLDERID_CommonStartMenu,
    &FOLDERID_CommonPrograms,
    &FOLDERID_CommonStartup,
    &FOLDERID_CommonTemplates,
};

bool IsFolderLink(DWORD dwAttributes)
{
    const DWORD dwLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return (dwAttributes & dwLink) == dwLink;
}

} // namespace

std::vector<CString> tollam::ProtectedFolders()
{
    std::vector<CString> folders{ProgramFolder()};
    for (const KNOWNFOLDERID* pId : kShellFolders)
    {
        // A folder that this system does not have (the 64-bit program files
        // in a 32-bit program, say) protects nothing.
        PWSTR pszPath = nullptr;
        if (SUCCEEDED(::SHGetKnownFolderPath(*pId, KF_FLAG_DONT_VERIFY, nullptr, &pszPath)) && pszPath && *pszPath)
        {
            folders.emplace_back(pszPath);
        }
        ::CoTaskMemFree(pszPath);
    }
    return folders;
}

bool tollam::IsDeletableFamilyRoot(const CString& strRoot, const std::vector<CString>& protectedFolders)
{
    const CString strFullRoot = FullFolderPath(strRoot);
    if (strFullRoot.IsEmpty() || IsRootFolder(strFullRoot))
    {
        return false;
    }

    const int cchRoot = strFullRoot.GetLength();
    for (const CString& strProtected : protectedFolders)
    {
        // Without the folder's path there is no telling what the deletion
        // would take.
        const CString strFull = FullFolderPath(strProtected);
        if (strFull.IsEmpty())
        {
            return false;
        }
        const int cch = strFull.GetLength();
        if (SamePathNoCase(strFullRoot, cchRoot, strFull, cch))
        {
            return false;
        }
        // A folder that holds the protected one.
        if (cch > cchRoot && strFull[cchRoot] == L'\\' && SamePathNoCase(strFullRoot, cchRoot, strFull, cchRoot))
        {
            return false;
        }
    }
    return true;
}

int CTollam::_DeleteFile(const wchar_t* pszPath)
{
    const DWORD dwAttributes = ::GetFileAttributesW(pszPath);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_READONLY))
    {
        ::SetFileAttributesW(pszPath, FILE_ATTRIBUTE_NORMAL);
    }
    return ::DeleteFileW(pszPath);
}

int CTollam::_DeleteFolderFiles(const wchar_t* pszPath)
{
    // A path that does not exist takes the folder branch, finds nothing and
    // fails at the removal.
    const DWORD dwAttributes = ::GetFileAttributesW(pszPath);
    if (!(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        return _DeleteFile(pszPath);
    }
    // A junction or a folder symbolic link goes by itself: what it points to
    // lies outside the tree and stays.
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && IsFolderLink(dwAttributes))
    {
        return ::RemoveDirectoryW(pszPath);
    }

    CString strPattern;
    strPattern.Format(L"%ls\\*.*", pszPath);
    WIN32_FIND_DATAW find = {};
    const afx::FindHandle search(::FindFirstFileW(strPattern, &find));
    if (search)
    {
        do
        {
            if (std::wcscmp(find.cFileName, L".") == 0 || std::wcscmp(find.cFileName, L"..") == 0)
            {
                continue;
            }
            CString strEntry;
            strEntry.Format(L"%ls\\%ls", pszPath, find.cFileName);
            if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                _DeleteFolderFiles(strEntry);
            }
            else
            {
                _DeleteFile(strEntry);
            }
        } while (::FindNextFileW(search.get(), &find));
    }
    return ::RemoveDirectoryW(pszPath);
}

void CTollam::DeleteTollamDatas()
{
    const CString strRoot = FullFolderPath(_GetFolders(L""));
    if (!tollam::IsDeletableFamilyRoot(strRoot, tollam::ProtectedFolders()))
    {
        return;
    }

    _DeleteFolderFiles(strRoot);

    // The maker folder goes too once no other tool of the maker keeps a folder
    // in it: removing a folder fails while anything is left inside.
    const int iLast = strRoot.ReverseFind(L'\\');
    if (iLast < 0)
    {
        return;
    }
    const CString strParent = strRoot.Left(iLast);
    if (strParent.Find(kMakerFolder) >= 0)
    {
        ::RemoveDirectoryW(strParent);
    }
}

wchar_t* CTollam::_SHBufferSet(wchar_t* pszBuffer)
{
    const size_t cch = std::wcslen(pszBuffer);
    for (size_t i = 0; i < cch; ++i)
    {
        if (pszBuffer[i] == L'|')
        {
            pszBuffer[i] = L'\0';
        }
    }
    pszBuffer[cch + 1] = L'\0';
    return pszBuffer;
}

int CTollam::MoveRecycleBox(const wchar_t* pszFiles, int bConfirm)
{
    const size_t cch = pszFiles ? std::wcslen(pszFiles) : 0;
    std::vector<wchar_t> list(cch + 2, L'\0');
    if (cch)
    {
        std::wmemcpy(list.data(), pszFiles, cch);
    }
    _SHBufferSet(list.data());

    SHFILEOPSTRUCTW op = {};
    op.hwnd = nullptr;
    op.wFunc = FO_DELETE;
    op.pFrom = list.data();
    op.pTo = nullptr;
    op.fFlags = bConfirm ? FOF_ALLOWUNDO : FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;
    return ::SHFileOperationW(&op);
}

bool CTollam::FileExist(const wchar_t* pszPath)
{
    return ::GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES;
}

int CTollam::CreateShortcutFile(const wchar_t* pszLink, const wchar_t* pszTarget, const wchar_t* pszDescription,
                                const wchar_t* pszIcon, int /*nUnused*/, const wchar_t* pszArgs)
{
    if (!pszLink || !pszTarget)
    {
        return 0;
    }

    // The references go before COM does: they are declared after it.
    const afx::ComInitialization com;
    afx::ComPtr<IShellLinkW> link;
    afx::ComPtr<IPersistFile> file;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, file.put_void())))
    {
        return 0;
    }

    HRESULT hr = link->SetPath(pszTarget);
    if (hr == S_OK)
    {
        hr = link->SetDescription(pszDescription ? pszDescription : L"");
    }
    if (hr == S_OK && pszIcon)
    {
        hr = link->SetIconLocation(pszIcon, 0);
    }
    if (hr == S_OK && pszArgs)
    {
        hr = link->SetArguments(pszArgs);
    }
    // A link whose settings were not all taken is not written, and a save
    // that fails is not reported as a shortcut.
    return hr == S_OK && SUCCEEDED(file->Save(pszLink, TRUE)) ? 1 : 0;
}
