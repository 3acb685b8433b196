// CTollam: the family's shared environment. Where the family keeps its files,
// mAgicTV5's external preset table and the clean-up of the family's registry
// keys, file deletion, the recycle bin, shortcuts, and the sibling tools that
// are installed beside the running program. The class holds nothing but the
// window of a running PomFray; callers make one on the stack where they need
// it. The sibling tools are built against this layout: the class keeps exactly
// one member and no virtual functions.
#pragma once

#include "afx/Export.h"
#include "afx/String.h"
#include "afx/Time.h"
#include "afx/Types.h"

#include <shtypes.h>

#include <vector>

class YORVANE_FAMILY_API CTollam
{
public:
    CTollam();

    // Data folders and file names. Every call reads the folder override and
    // the shell again, and creates the folder it names when it is missing
    // (never the file).
    CString GetTvGuideFolder();
    CString GetDatasFolder();
    CString GetStartupFolder();
    // Beside the program, so the same for every user of an installation.
    CString GetStationListFileName();
    CString GetTvGuideListFileName();
    CString GetTvSearchFileName();
    // A TV day runs from 05:00 to 04:59 of the next calendar day. The time of
    // day of "now" is kept: only whole days of 86400 seconds are added.
    CTime GetTvCuideTime(int nDays);
    CString GetTvGuideFileName(int nDays);
    CString GetTvGuideFileName(CTime tTime);

    // mAgicTV5's external preset table: true when the entry was written, false
    // when it already held that identifier, the station name is empty or the
    // table cannot be opened.
    bool SetExternalPreset(const wchar_t* pszStation, DWORD dwChannel);
    // Remove a settings key under the maker's key, and the maker's key once it
    // has no subkey left. An empty tool name removes nothing.
    void DeleteTollamRegistry();
    void DeletemAppliRegistry(const wchar_t* pszAppName);

    // Removes the family root in use with everything in it, and the maker
    // folder above it when that is left empty. Refuses (and deletes nothing)
    // when the root is not a full path, is a drive or share root, or is one of
    // the protected folders (tollam::ProtectedFolders) or one that holds it.
    void DeleteTollamDatas();

    // The sibling tools beside the program: the full path, or empty when the
    // file is not there.
    CString GetQuarvelPath();
    CString GetSendrickPath();
    CString GetPomFrayPath();
    // False when PomFray is not installed beside the program; otherwise true,
    // whether or not it could be started. bSilent adds " /s".
    bool PomFrayExecute(bool bSilent);
    // Whether PomFray runs; remembers its window (null when not found).
    bool CheckPomFrayExecute();
    // Sends the code to the window CheckPomFrayExecute found, and waits until
    // PomFray has handled it. Nothing is sent when no window was found.
    void SendPomFrayExecute(HWND hWnd, DWORD dwCode);

    // Paths separated by "|" go to the recycle bin. bConfirm nonzero lets the
    // shell ask and show progress. The shell's result: 0 on success.
    int MoveRecycleBox(const wchar_t* pszFiles, int bConfirm);
    // A file or a folder.
    bool FileExist(const wchar_t* pszPath);
    // 1 when the shortcut was saved; nothing is written unless every setting
    // was taken. pszIcon and pszArgs may be null; nUnused is not used.
    int CreateShortcutFile(const wchar_t* pszLink, const wchar_t* pszTarget, const wchar_t* pszDescription,
                           const wchar_t* pszIcon, int nUnused, const wchar_t* pszArgs);

    // PomFray's main window as CheckPomFrayExecute last found it; it goes
    // stale when PomFray ends.
    HWND m_hPomFrayWnd;

private:
    CString _GetSpecialFolder(REFKNOWNFOLDERID rFolder);
    CString _GetAppDataFolders(const wchar_t* pszSubFolder);
    CString _GetFolders(const wchar_t* pszSubFolder);

    int _DeleteFile(const wchar_t* pszPath);
    int _DeleteFolderFiles(const wchar_t* pszPath);
    CString _GetExePath();
    wchar_t* _SHBufferSet(wchar_t* pszBuffer);
};

// The folder override under HKCU "Software\Tollam\Folders": a REG_SZ value
// named after the sub-folder (the empty name for the family root) fills
// strValue; anything else leaves it as it was. Always true.
bool GetFoldersValue(const wchar_t* pszName, CString& strValue);

// One entry of mAgicTV5's external preset table. GetExtTableValue writes
// *pdwValue only when the entry exists as a REG_DWORD, and is always true.
// SetExtTableValue is false when the station name is empty (it would name the
// key's default value) or the table's key can be neither opened nor created.
bool GetExtTableValue(const wchar_t* pszStation, DWORD* pdwValue);
bool SetExtTableValue(const wchar_t* pszStation, DWORD dwValue);

// "Software\Brennock\<name>" with all below it, then the maker's key if no
// subkey is left. Stops when the subkey does not exist. A name that would name
// the maker's key itself (empty, or only separators) removes nothing.
void DeleteMakerSubkey(const wchar_t* pszName);
// Deletes hParent\pszPath with its subkeys and values, depth first. False when
// the key cannot be opened; what resists deletion stays.
bool DeleteKeyTree(HKEY hParent, const wchar_t* pszPath);
// Deletes HKCU\pszMakerKey when it has no subkey (values do not keep it).
void DeleteMakerKeyIfEmpty(const wchar_t* pszMakerKey);

// The pieces behind the methods that work on the program's folder, taking that
// folder (or the path found in it) explicitly: the same behaviour for another
// installation folder.
namespace tollam
{

// The running program's folder, without a trailing backslash.
CString ProgramFolder();
// strFolder + pszFile ("\Name.exe") when that file exists, else empty.
CString FileBeside(const CString& strFolder, const wchar_t* pszFile);
// Starts the PomFray at strPath, its path quoted on the command line and
// followed by " /s" when bSilent. False only when strPath is empty.
bool StartPomFray(const CString& strPath, bool bSilent);
// The folders that must never go with the family's data: the program's
// folder and the shell's folders of the user, the system and the programs
// (the profile, AppData, Local AppData, Documents, Desktop, Windows, the
// program folders, ...), as this system has them.
std::vector<CString> ProtectedFolders();
// Whether the family root may be deleted with all in it: a full path that is
// not a drive or share root, nor one of the protected folders or a folder
// that holds one (compared as full paths, ignoring case). False when a
// protected folder has no full path.
bool IsDeletableFamilyRoot(const CString& strRoot, const std::vector<CString>& protectedFolders);

} // namespace tollam
