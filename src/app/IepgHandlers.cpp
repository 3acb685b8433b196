#include "app/IepgHandlers.h"

#include "afx/Handles.h"
#include "afx/String.h"

#include <cwchar>

namespace
{

// Opens (creating it and the keys on its path when missing) a key under
// HKEY_CLASSES_ROOT with full access. Keys and values already there that the
// registration does not name are left as they are.
afx::RegKey CreateClassKey(LPCWSTR lpszSubKey)
{
    afx::RegKey key;
    wchar_t szClass[] = L"";
    if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, lpszSubKey, 0, szClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS)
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

BOOL RegisterIepgHandlers()
{
    // A path of 520 characters or more is cut to the buffer by the system; the
    // command then names a file that does not exist.
    wchar_t szPath[520] = {};
    ::GetModuleFileNameW(nullptr, szPath, 520);

    // The path is quoted, so a folder with blanks works; the shell puts the
    // file's path for %1, and the program receives it quoted.
    CString strCommand;
    strCommand.Format(L"\"%ls\" \"%%1\"", szPath);

    const BOOL bTvpi = RegisterTvpiCommand(strCommand);
    const BOOL bTvpid = RegisterTvpidType(strCommand);
    return bTvpi && bTvpid;
}

BOOL RegisterTvpiCommand(LPCWSTR lpszCommand)
{
    // Only the command: the system already maps .tvpi files to "tvpifile".
    const afx::RegKey command = CreateClassKey(L"tvpifile\\shell\\open\\command");
    if (!command)
    {
        return FALSE;
    }
    SetText(command, nullptr, lpszCommand);
    return TRUE;
}

BOOL RegisterTvpidType(LPCWSTR lpszCommand)
{
    const afx::RegKey extension = CreateClassKey(L".tvpid");
    if (!extension)
    {
        return FALSE;
    }
    SetText(extension, nullptr, L"tvpidfile");
    SetText(extension, L"Content Type", L"application/x-tv-program-digital-info");

    const afx::RegKey type = CreateClassKey(L"tvpidfile");
    if (!type)
    {
        return FALSE;
    }
    SetText(type, nullptr, L"TV番組情報");
    // FTA_OpenIsSafe (0x00010000): the open command may run for downloaded
    // files, so a browser can hand the file over directly.
    const BYTE editFlags[4] = {0x00, 0x00, 0x01, 0x00};
    ::RegSetValueExW(type.get(), L"EditFlags", 0, REG_BINARY, editFlags, sizeof editFlags);

    const afx::RegKey command = CreateClassKey(L"tvpidfile\\shell\\open\\command");
    if (!command)
    {
        return FALSE;
    }
    SetText(command, nullptr, lpszCommand);

    const afx::RegKey mime = CreateClassKey(L"MIME\\Database\\Content Type\\application/x-tv-program-digital-info");
    if (!mime)
    {
        return FALSE;
    }
    SetText(mime, L"Extension", L".tvpid");
    return TRUE;
}
