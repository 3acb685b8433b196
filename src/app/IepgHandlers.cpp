#include "app/IepgHandlers.h"

#include "afx/Handles.h"
#include "afx/String.h"

#include <shlobj.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The classes key under HKEY_LOCAL_MACHINE (every user's) and under
// HKEY_CURRENT_USER (this user's).
const wchar_t kClasses[] = L"Software\\Classes";

// What a value of the registration holds.
enum class Data
{
    Command,   // the open command (REG_SZ)
    Text,      // a fixed text (REG_SZ)
    EditFlags, // FTA_OpenIsSafe (REG_BINARY)
};

// One value the registration writes; a kind's values in the order written,
// those of one key together.
struct ClassValue
{
    const wchar_t* pszKey;
    const wchar_t* pszName; // null: the key's default value
    Data data;
    const wchar_t* pszText; // for Data::Text
};

// Only the command: the system already maps .tvpi files to "tvpifile".
const ClassValue kTvpiValues[] = {
    {L"tvpifile\\shell\\open\\command", nullptr, Data::Command, nullptr},
};

const ClassValue kTvpidValues[] = {
    {L".tvpid", nullptr, Data::Text, L"tvpidfile"},
    {L".tvpid", L"Content Type", Data::Text, L"application/x-tv-program-digital-info"},
    {L"tvpidfile", nullptr, Data::Text, L"TV番組情報"},
    {L"tvpidfile", L"EditFlags", Data::EditFlags, nullptr},
    {L"tvpidfile\\shell\\open\\command", nullptr, Data::Command, nullptr},
    {L"MIME\\Database\\Content Type\\application/x-tv-program-digital-info", L"Extension", Data::Text, L".tvpid"},
};

// The type and bytes of a value as the registration writes it: a REG_SZ with
// its terminating null; EditFlags 0x00010000 (FTA_OpenIsSafe: the open command
// may run for downloaded files, so a browser can hand the file over directly).
std::pair<DWORD, std::vector<BYTE>> BytesOf(const ClassValue& value, LPCWSTR lpszCommand)
{
    if (value.data == Data::EditFlags)
    {
        return {REG_BINARY, {0x00, 0x00, 0x01, 0x00}};
    }
    const wchar_t* pszText = value.data == Data::Command ? lpszCommand : value.pszText;
    const BYTE* p = reinterpret_cast<const BYTE*>(pszText);
    return {REG_SZ, std::vector<BYTE>(p, p + (std::wcslen(pszText) + 1) * sizeof(wchar_t))};
}

// Opens (creating it and the keys on its path when missing) a key under a
// classes key with full access. Keys and values already there that the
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

// Writes a kind's values key by key; FALSE at the first key that cannot be
// created or opened. The values' own results are not looked at.
template <size_t N> BOOL WriteValues(HKEY hClasses, const ClassValue (&values)[N], LPCWSTR lpszCommand)
{
    afx::RegKey key;
    const wchar_t* pszOpenKey = nullptr;
    for (const ClassValue& value : values)
    {
        if (!pszOpenKey || std::wcscmp(pszOpenKey, value.pszKey) != 0)
        {
            key.reset();
            key = CreateClassKey(hClasses, value.pszKey);
            if (!key)
            {
                return FALSE;
            }
            pszOpenKey = value.pszKey;
        }
        const auto bytes = BytesOf(value, lpszCommand);
        ::RegSetValueExW(key.get(), value.pszName, 0, bytes.first, bytes.second.data(),
                         static_cast<DWORD>(bytes.second.size()));
    }
    return TRUE;
}

// A value's type and bytes; false when it cannot be read.
bool ReadValue(HKEY hClasses, const ClassValue& value, std::pair<DWORD, std::vector<BYTE>>& read)
{
    DWORD dwType = REG_NONE;
    DWORD cb = 0;
    const DWORD dwFlags = RRF_RT_ANY | RRF_NOEXPAND;
    if (::RegGetValueW(hClasses, value.pszKey, value.pszName, dwFlags, &dwType, nullptr, &cb) != ERROR_SUCCESS)
    {
        return false;
    }
    std::vector<BYTE> bytes(cb);
    if (::RegGetValueW(hClasses, value.pszKey, value.pszName, dwFlags, &dwType, bytes.data(), &cb) != ERROR_SUCCESS)
    {
        return false;
    }
    bytes.resize(cb);
    read = {dwType, std::move(bytes)};
    return true;
}

// Whether an open command runs Yorvane: its program (the first word, or the
// text in the quotes it begins with) is a file called Yorvane.exe, or called
// as this executable is (a download saved under another name).
bool RunsYorvane(const std::pair<DWORD, std::vector<BYTE>>& command, const CString& strOwnName)
{
    if (command.first != REG_SZ && command.first != REG_EXPAND_SZ)
    {
        return false;
    }
    std::wstring text(reinterpret_cast<const wchar_t*>(command.second.data()), command.second.size() / sizeof(wchar_t));
    text.erase(0, text.find_first_not_of(L" \t"));
    const bool bQuoted = !text.empty() && text[0] == L'"';
    const size_t nStart = bQuoted ? 1 : 0;
    const size_t nEnd = text.find_first_of(bQuoted ? L"\"" : L" \t", nStart);
    const std::wstring program = text.substr(nStart, nEnd == std::wstring::npos ? std::wstring::npos : nEnd - nStart);
    const size_t nSlash = program.find_last_of(L"\\/");
    const CString strFile(program.substr(nSlash == std::wstring::npos ? 0 : nSlash + 1).c_str());
    return strFile.CompareNoCase(L"Yorvane.exe") == 0 || strFile.CompareNoCase(strOwnName) == 0;
}

// Deletes the key, then each key above it, as long as it holds neither values
// nor keys.
void RemoveEmptyKeys(HKEY hClasses, std::wstring strKey)
{
    while (!strKey.empty())
    {
        afx::RegKey key;
        DWORD nSubKeys = 0;
        DWORD nValues = 0;
        if (::RegOpenKeyExW(hClasses, strKey.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        {
            key.release();
            return;
        }
        if (::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &nSubKeys, nullptr, nullptr, &nValues, nullptr,
                               nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            nSubKeys != 0 || nValues != 0)
        {
            return;
        }
        key.reset();
        if (::RegDeleteKeyW(hClasses, strKey.c_str()) != ERROR_SUCCESS)
        {
            return;
        }
        const size_t nCut = strKey.rfind(L'\\');
        strKey.erase(nCut == std::wstring::npos ? 0 : nCut);
    }
}

// Removes one kind's values of a registration of Yorvane from this user's
// classes, when that kind's open command there runs Yorvane: each value that
// holds what the registration writes, then the keys this leaves empty. Other
// programs' values and keys stay. False when the open command could not be
// removed, so that it is still in force for this user.
template <size_t N> bool RemoveValues(HKEY hUserClasses, const ClassValue (&values)[N], const CString& strOwnName)
{
    bool bRanYorvane = false;
    for (const ClassValue& value : values)
    {
        std::pair<DWORD, std::vector<BYTE>> read;
        bRanYorvane = bRanYorvane || (value.data == Data::Command && ReadValue(hUserClasses, value, read) &&
                                      RunsYorvane(read, strOwnName));
    }
    if (!bRanYorvane)
    {
        return true;
    }
    bool bRemoved = true;
    for (const ClassValue& value : values)
    {
        std::pair<DWORD, std::vector<BYTE>> read;
        if (!ReadValue(hUserClasses, value, read))
        {
            continue;
        }
        const bool bYorvanes =
            value.data == Data::Command ? RunsYorvane(read, strOwnName) : read == BytesOf(value, nullptr);
        if (bYorvanes && ::RegDeleteKeyValueW(hUserClasses, value.pszKey, value.pszName) != ERROR_SUCCESS &&
            value.data == Data::Command)
        {
            bRemoved = false;
        }
    }
    for (const ClassValue& value : values)
    {
        RemoveEmptyKeys(hUserClasses, value.pszKey);
    }
    return bRemoved;
}

// This user's own keys of an earlier registration of Yorvane, which would take
// precedence over a machine-wide one; false when one could not be removed.
bool RemoveThisUsersRegistration(const CString& strOwnName)
{
    afx::RegKey userClasses;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kClasses, 0, KEY_READ | KEY_WRITE, userClasses.put()) != ERROR_SUCCESS)
    {
        userClasses.release();
        return true; // no classes of this user's own: nothing takes precedence
    }
    const bool bTvpi = RemoveValues(userClasses.get(), kTvpiValues, strOwnName);
    const bool bTvpid = RemoveValues(userClasses.get(), kTvpidValues, strOwnName);
    return bTvpi && bTvpid;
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
    afx::RegKey machineClasses = CreateClassKey(HKEY_LOCAL_MACHINE, kClasses);
    if (machineClasses && RegisterIepgHandlersUnder(machineClasses.get(), strCommand))
    {
        const wchar_t* pszOwnName = std::wcsrchr(szPath, L'\\');
        result = RemoveThisUsersRegistration(pszOwnName ? pszOwnName + 1 : szPath)
                     ? IepgRegistration::MachineWide
                     : IepgRegistration::MachineWideUserKept;
    }
    else
    {
        // Without administrator rights: this user's own classes.
        afx::RegKey userClasses = CreateClassKey(HKEY_CURRENT_USER, kClasses);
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
    return WriteValues(hClasses, kTvpiValues, lpszCommand);
}

BOOL RegisterTvpidType(HKEY hClasses, LPCWSTR lpszCommand)
{
    return WriteValues(hClasses, kTvpidValues, lpszCommand);
}
