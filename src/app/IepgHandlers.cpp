#include "app/IepgHandlers.h"

#include "afx/Handles.h"
#include "afx/String.h"

#include <shlobj.h>

#include <cwchar>

namespace
{

// This user's classes, the per-user view of HKEY_CLASSES_ROOT.
const wchar_t kUserClasses[] = L"Software\\Classes";

// Opens (creating it and the keys on its path when missing) a key under the
// classes root with full access. Keys and values already there that the
// registration does not name are left as they are.
afx::RegKey CreateClassKey(HKEY hClasses, LPCWSTR lpszSubKey)
{
    afx::RegKey key;
    wchar_t szClass[] = L"";
    if (::RegCreateKeyExW(hClasses, lpszSubKey, 0, szClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS)
    {
        key.release(); // nothing was opened
    }
    return key;
}

// A REG_SZ value with its terminating null.
void SetText(const afx::RegKey& key, LPCWSTR lpszName, LPCWSTR lpszText)
{
    const DWORD cb = static_cast<DWORD>((std::wcslen(lpszText) + 1) * sizeof(wchar_t));
    ::RegSetValueExW(key.get(), lpszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszText), cb);
}

} // namespace

IepgRegistration RegisterIepgHandlers()
{
    // A path of 520 characters or more is cut to the buffer by the system; the
    // command then names a file that does not exist.
    wchar_t szPath[520] = {};
    ::GetModuleFileNameW(nullptr, szPath, 520);

    // The path is quoted, so a folder with blanks works; the shell puts the
    // file's path for %1, and the program receives it quoted.
    CString strCommand;
    strCommand.Format(L"\"%ls\" \"%%1\"", szPath);

    IepgRegistration result = IepgRegistration::Failed;
    if (RegisterIepgHandlersUnder(HKEY_CLASSES_ROOT, strCommand))
    {
        result = IepgRegistration::MachineWide;
    }
    else
    {
        // Without administrator rights: this user's view of the same keys.
        afx::RegKey userClasses = CreateClassKey(HKEY_CURRENT_USER, kUserClasses);
        if (userClasses && RegisterIepgHandlersUnder(userClasses.get(), strCommand))
        {
            result = IepgRegistration::ThisUser;
        }
    }
    if (result != IepgRegistration::Failed)
    {
        // Explorer and the browsers read the new command without a restart.
        ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    }
    return result;
}

BOOL RegisterIepgHandlersUnder(HKEY hClasses, LPCWSTR lpszCommand)
{
    const BOOL bTvpi = RegisterTvpiCommand(hClasses, lpszCommand);
    const BOOL bTvpid = RegisterTvpidType(hClasses, lpszCommand);
    return bTvpi && bTvpid;
}

BOOL RegisterTvpiCommand(HKEY hClasses, LPCWSTR lpszCommand)
{
    // Only the command: the system already maps .tvpi files to "tvpifile".
    const afx::RegKey command = CreateClassKey(hClasses, L"tvpifile\\shell\\open\\command");
    if (!command)
    {
        return FALSE;
    }
    SetText(command, nullptr, lpszCommand);
    return TRUE;
}

BOOL RegisterTvpidType(HKEY hClasses, LPCWSTR lpszCommand)
{
    const afx::RegKey extension = CreateClassKey(hClasses, L".tvpid");
    if (!extension)
    {
        return FALSE;
    }
    SetText(extension, nullptr, L"tvpidfile");
    SetText(extension, L"Content Type", L"application/x-tv-program-digital-info");

    const afx::RegKey type = CreateClassKey(hClasses, L"tvpidfile");
    if (!type)
    {
        return FALSE;
    }
    SetText(type, nullptr, L"TV番組情報");
    // FTA_OpenIsSafe (0x00010000): the open command may run for downloaded
    // files, so a browser can hand the file over directly.
    const BYTE editFlags[4] = {0x00, 0x00, 0x01, 0x00};
    ::RegSetValueExW(type.get(), L"EditFlags", 0, REG_BINARY, editFlags, sizeof editFlags);

    const afx::RegKey command = CreateClassKey(hClasses, L"tvpidfile\\shell\\open\\command");
    if (!command)
    {
        return FALSE;
    }
    SetText(command, nullptr, lpszCommand);

    const afx::RegKey mime =
        CreateClassKey(hClasses, L"MIME\\Database\\Content Type\\application/x-tv-program-digital-info");
    if (!mime)
    {
        return FALSE;
    }
    SetText(mime, L"Extension", L".tvpid");
    return TRUE;
}
