#include "app/IepgHandlers.h"

#include "afx/Handles.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

const wchar_t kRegisteredAppName[] = L"Yorvane";

namespace
{

// The classes key under HKEY_LOCAL_MACHINE (every user's) and under
// HKEY_CURRENT_USER (this user's).
const wchar_t kClasses[] = L"Software\\Classes";

// Yorvane's own keys, beside its classes in the same hive. Windows' settings
// read the machine's from the native view, so a 32-bit copy on a 64-bit
// system writes them there (KEY_WOW64_64KEY; ignored on a 32-bit system).
const wchar_t kSoftware[] = L"Software";
const wchar_t kAppKey[] = L"Brennock\\Yorvane";
const wchar_t kCapabilities[] = L"Software\\Brennock\\Yorvane\\Capabilities";
// The extensions' types that a registration replaced, by extension; an empty
// text where the extension had none.
const wchar_t kReplaced[] = L"Software\\Brennock\\Yorvane\\Replaced";
const wchar_t kRegisteredApplications[] = L"Software\\RegisteredApplications";
constexpr REGSAM kNativeView = KEY_WOW64_64KEY;

const wchar_t kUserChoice[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\%ls\\UserChoice";

// What a value of the registration holds.
enum class Data
{
    Command,   // the open command (REG_SZ)
    Text,      // a fixed text (REG_SZ)
    EditFlags, // FTA_OpenIsSafe (REG_BINARY)
    Nothing,   // an empty REG_NONE: a name listed under OpenWithProgids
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

// The command and the candidate: the extension's own type is left to the
// system, which maps .tvpi files to "tvpifile", unless it names none.
const ClassValue kTvpiValues[] = {
    {L"tvpifile\\shell\\open\\command", nullptr, Data::Command, nullptr},
    {L".tvpi\\OpenWithProgids", L"tvpifile", Data::Nothing, nullptr},
};

const ClassValue kTvpidValues[] = {
    {L".tvpid", nullptr, Data::Text, L"tvpidfile"},
    {L".tvpid", L"Content Type", Data::Text, L"application/x-tv-program-digital-info"},
    {L".tvpid\\OpenWithProgids", L"tvpidfile", Data::Nothing, nullptr},
    {L"tvpidfile", nullptr, Data::Text, L"TV番組情報"},
    {L"tvpidfile", L"EditFlags", Data::EditFlags, nullptr},
    {L"tvpidfile\\shell\\open\\command", nullptr, Data::Command, nullptr},
    {L"MIME\\Database\\Content Type\\application/x-tv-program-digital-info", L"Extension", Data::Text, L".tvpid"},
};

// Each extension with the type the registration gives it.
struct Extension
{
    const wchar_t* pszName;
    const wchar_t* pszType;
};
const Extension kTvpi = {L".tvpi", L"tvpifile"};
const Extension kTvpid = {L".tvpid", L"tvpidfile"};

using Bytes = std::pair<DWORD, std::vector<BYTE>>;

Bytes TextBytes(const wchar_t* pszText)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(pszText);
    return {REG_SZ, std::vector<BYTE>(p, p + (std::wcslen(pszText) + 1) * sizeof(wchar_t))};
}

// The type and bytes of a value as the registration writes it: a REG_SZ with
// its terminating null; EditFlags 0x00010000 (FTA_OpenIsSafe: the open command
// may run for downloaded files, so a browser can hand the file over directly).
Bytes BytesOf(const ClassValue& value, LPCWSTR lpszCommand)
{
    switch (value.data)
    {
    case Data::EditFlags:
        return {REG_BINARY, {0x00, 0x00, 0x01, 0x00}};
    case Data::Nothing:
        return {REG_NONE, {}};
    case Data::Command:
        return TextBytes(lpszCommand);
    case Data::Text:
        break;
    }
    return TextBytes(value.pszText);
}

LONG SetBytes(HKEY hKey, LPCWSTR lpszName, const Bytes& bytes)
{
    return ::RegSetValueExW(hKey, lpszName, 0, bytes.first, bytes.second.empty() ? nullptr : bytes.second.data(),
                            static_cast<DWORD>(bytes.second.size()));
}

// Opens (creating it and the keys on its path when missing) a key with full
// access. Keys and values already there that the registration does not name
// are left as they are.
afx::RegKey CreateKey(HKEY hParent, LPCWSTR lpszSubKey, REGSAM samView = 0)
{
    afx::RegKey key;
    wchar_t szClass[] = L"";
    if (::RegCreateKeyExW(hParent, lpszSubKey, 0, szClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | samView, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS)
    {
        key.release(); // nothing was opened
    }
    return key;
}

afx::RegKey OpenKey(HKEY hParent, LPCWSTR lpszSubKey, REGSAM sam)
{
    afx::RegKey key;
    if (::RegOpenKeyExW(hParent, lpszSubKey, 0, sam, key.put()) != ERROR_SUCCESS)
    {
        key.release();
    }
    return key;
}

// Writes a kind's values key by key; FALSE at the first key that cannot be
// created or opened and at the first value that cannot be set: a registration
// with its command missing must not be reported as made.
template <size_t N> BOOL WriteValues(HKEY hClasses, const ClassValue (&values)[N], LPCWSTR lpszCommand)
{
    afx::RegKey key;
    const wchar_t* pszOpenKey = nullptr;
    for (const ClassValue& value : values)
    {
        if (!pszOpenKey || std::wcscmp(pszOpenKey, value.pszKey) != 0)
        {
            key.reset();
            key = CreateKey(hClasses, value.pszKey);
            if (!key)
            {
                return FALSE;
            }
            pszOpenKey = value.pszKey;
        }
        if (SetBytes(key.get(), value.pszName, BytesOf(value, lpszCommand)) != ERROR_SUCCESS)
        {
            return FALSE;
        }
    }
    return TRUE;
}

// A value's type and bytes; false when it cannot be read.
bool ReadValue(HKEY hParent, LPCWSTR lpszKey, LPCWSTR lpszName, Bytes& read)
{
    DWORD dwType = REG_NONE;
    DWORD cb = 0;
    const DWORD dwFlags = RRF_RT_ANY | RRF_NOEXPAND;
    if (::RegGetValueW(hParent, lpszKey, lpszName, dwFlags, &dwType, nullptr, &cb) != ERROR_SUCCESS)
    {
        return false;
    }
    std::vector<BYTE> bytes(cb);
    if (::RegGetValueW(hParent, lpszKey, lpszName, dwFlags, &dwType, cb ? bytes.data() : nullptr, &cb) != ERROR_SUCCESS)
    {
        return false;
    }
    bytes.resize(cb);
    read = {dwType, std::move(bytes)};
    return true;
}

// A text value, a REG_EXPAND_SZ with its variables expanded (the system
// expands it and hands it over as a REG_SZ); false when there is none.
bool ReadText(HKEY hParent, LPCWSTR lpszKey, LPCWSTR lpszName, CString& strText)
{
    DWORD cb = 0;
    const DWORD dwFlags = RRF_RT_REG_SZ;
    if (::RegGetValueW(hParent, lpszKey, lpszName, dwFlags, nullptr, nullptr, &cb) != ERROR_SUCCESS)
    {
        return false;
    }
    std::vector<wchar_t> text(cb / sizeof(wchar_t) + 1);
    cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegGetValueW(hParent, lpszKey, lpszName, dwFlags, nullptr, text.data(), &cb) != ERROR_SUCCESS)
    {
        return false;
    }
    strText = text.data();
    return true;
}

CString FileNameOf(const CString& strPath)
{
    const int nSlash = std::max(strPath.ReverseFind(L'\\'), strPath.ReverseFind(L'/'));
    return strPath.Mid(nSlash + 1);
}

// Whether an open command runs Yorvane: its program is called as this
// executable is, or Yorvane.exe, or as a browser saves a second download of
// it ("Yorvane (1).exe").
bool RunsYorvane(const Bytes& command, const CString& strOwnName)
{
    if (command.first != REG_SZ && command.first != REG_EXPAND_SZ)
    {
        return false;
    }
    const std::wstring text(reinterpret_cast<const wchar_t*>(command.second.data()),
                            command.second.size() / sizeof(wchar_t));
    const CString strProgram = ProgramOfCommand(CString(text.c_str()));
    CString strFile = FileNameOf(strProgram);
    if (strFile.CompareNoCase(strOwnName) == 0)
    {
        return true;
    }
    strFile.MakeLower();
    return strFile.Left(7) == L"yorvane" && strFile.Right(4) == L".exe" &&
           (strFile.GetLength() == 11 || strFile[7] == L' ');
}

// Deletes the key, then each key above it, as long as it holds neither values
// nor keys; never the parent itself. A key that is missing is passed by.
void RemoveEmptyKeys(HKEY hParent, std::wstring strKey)
{
    while (!strKey.empty())
    {
        afx::RegKey key;
        const LONG lOpen = ::RegOpenKeyExW(hParent, strKey.c_str(), 0, KEY_QUERY_VALUE, key.put());
        if (lOpen == ERROR_FILE_NOT_FOUND)
        {
            key.release();
            const size_t nCut = strKey.rfind(L'\\');
            strKey.erase(nCut == std::wstring::npos ? 0 : nCut);
            continue;
        }
        if (lOpen != ERROR_SUCCESS)
        {
            key.release();
            return;
        }
        DWORD nSubKeys = 0;
        DWORD nValues = 0;
        if (::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &nSubKeys, nullptr, nullptr, &nValues, nullptr,
                               nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            nSubKeys != 0 || nValues != 0)
        {
            return;
        }
        key.reset();
        if (::RegDeleteKeyW(hParent, strKey.c_str()) != ERROR_SUCCESS)
        {
            return;
        }
        const size_t nCut = strKey.rfind(L'\\');
        strKey.erase(nCut == std::wstring::npos ? 0 : nCut);
    }
}

// Whether one of a kind's open commands in the classes runs Yorvane.
template <size_t N> bool KindRunsYorvane(HKEY hClasses, const ClassValue (&values)[N], const CString& strOwnName)
{
    for (const ClassValue& value : values)
    {
        Bytes read;
        if (value.data == Data::Command && ReadValue(hClasses, value.pszKey, value.pszName, read) &&
            RunsYorvane(read, strOwnName))
        {
            return true;
        }
    }
    return false;
}

// Whether a kind has an open command of another program: its type and values
// are then that program's too.
template <size_t N> bool KindRunsOther(HKEY hClasses, const ClassValue (&values)[N], const CString& strOwnName)
{
    for (const ClassValue& value : values)
    {
        Bytes read;
        if (value.data == Data::Command && ReadValue(hClasses, value.pszKey, value.pszName, read) &&
            !RunsYorvane(read, strOwnName))
        {
            return true;
        }
    }
    return false;
}

// Before the extension's type is set: records what it held, when that is not
// the type the registration gives it, so that unregistering can put it back.
// False when the record cannot be written; the type is then left as it is.
bool RecordReplaced(HKEY hRoot, HKEY hClasses, const Extension& ext)
{
    CString strCurrent;
    const bool bHas = ReadText(hClasses, ext.pszName, nullptr, strCurrent);
    if (bHas && strCurrent == ext.pszType)
    {
        return true;
    }
    afx::RegKey replaced = CreateKey(hRoot, kReplaced, kNativeView);
    return replaced && SetBytes(replaced.get(), ext.pszName, TextBytes(strCurrent)) == ERROR_SUCCESS;
}

// Puts back the extension's type that a registration replaced, while the
// extension still holds the registration's, and forgets the record. False
// when the type cannot be put back.
bool RestoreReplaced(HKEY hRoot, HKEY hClasses, const Extension& ext)
{
    afx::RegKey replaced = OpenKey(hRoot, kReplaced, KEY_READ | KEY_SET_VALUE | kNativeView);
    CString strPrevious;
    if (!replaced || !ReadText(replaced.get(), nullptr, ext.pszName, strPrevious))
    {
        return true;
    }
    CString strCurrent;
    if (ReadText(hClasses, ext.pszName, nullptr, strCurrent) && strCurrent == ext.pszType)
    {
        const LONG lResult =
            strPrevious.IsEmpty()
                ? ::RegDeleteKeyValueW(hClasses, ext.pszName, nullptr)
                : ::RegSetKeyValueW(hClasses, ext.pszName, nullptr, REG_SZ, strPrevious.GetString(),
                                    static_cast<DWORD>((strPrevious.GetLength() + 1) * sizeof(wchar_t)));
        if (lResult != ERROR_SUCCESS)
        {
            return false;
        }
    }
    ::RegDeleteValueW(replaced.get(), ext.pszName);
    return true;
}

// Removes one kind's values of a registration of Yorvane from a classes key,
// unless that kind's open command there runs another program (without a
// command, what a registration cut short left is removed too): first the extension's
// type it replaced goes back, then each value that holds what the
// registration writes goes, then the keys this leaves empty. Other programs'
// values and keys stay. False when the open command or the type could not be
// removed or put back.
template <size_t N>
bool RemoveKind(HKEY hRoot, HKEY hClasses, const ClassValue (&values)[N], const Extension& ext,
                const CString& strOwnName)
{
    if (KindRunsOther(hClasses, values, strOwnName))
    {
        return true;
    }
    bool bRemoved = RestoreReplaced(hRoot, hClasses, ext);
    for (const ClassValue& value : values)
    {
        Bytes read;
        if (!ReadValue(hClasses, value.pszKey, value.pszName, read))
        {
            continue;
        }
        const bool bYorvanes =
            value.data == Data::Command ? RunsYorvane(read, strOwnName) : read == BytesOf(value, nullptr);
        if (bYorvanes && ::RegDeleteKeyValueW(hClasses, value.pszKey, value.pszName) != ERROR_SUCCESS &&
            value.data == Data::Command)
        {
            bRemoved = false;
        }
    }
    for (const ClassValue& value : values)
    {
        RemoveEmptyKeys(hClasses, value.pszKey);
    }
    RemoveEmptyKeys(hClasses, ext.pszName);
    return bRemoved;
}

// Yorvane as an application that Windows' settings offer for both kinds.
bool WriteCandidate(HKEY hRoot)
{
    afx::RegKey capabilities = CreateKey(hRoot, kCapabilities, kNativeView);
    afx::RegKey associations = capabilities ? CreateKey(capabilities.get(), L"FileAssociations") : afx::RegKey();
    afx::RegKey registered = CreateKey(hRoot, kRegisteredApplications, kNativeView);
    return associations && registered &&
           SetBytes(capabilities.get(), L"ApplicationName", TextBytes(L"Yorvane")) == ERROR_SUCCESS &&
           SetBytes(capabilities.get(), L"ApplicationDescription",
                    TextBytes(L"iEPGファイルからmAgicTV5の録画予約を作ります。")) == ERROR_SUCCESS &&
           SetBytes(associations.get(), kTvpi.pszName, TextBytes(kTvpi.pszType)) == ERROR_SUCCESS &&
           SetBytes(associations.get(), kTvpid.pszName, TextBytes(kTvpid.pszType)) == ERROR_SUCCESS &&
           SetBytes(registered.get(), kRegisteredAppName, TextBytes(kCapabilities)) == ERROR_SUCCESS;
}

bool IsRegisteredApplication(HKEY hRoot)
{
    afx::RegKey registered = OpenKey(hRoot, kRegisteredApplications, KEY_QUERY_VALUE | kNativeView);
    return registered && ::RegQueryValueExW(registered.get(), kRegisteredAppName, nullptr, nullptr, nullptr, nullptr) ==
                             ERROR_SUCCESS;
}

// Removes Yorvane's entry under RegisteredApplications and its own keys, as
// far as they are left empty.
bool RemoveCandidate(HKEY hRoot)
{
    if (afx::RegKey registered = OpenKey(hRoot, kRegisteredApplications, KEY_SET_VALUE | kNativeView))
    {
        const LONG lResult = ::RegDeleteValueW(registered.get(), kRegisteredAppName);
        if (lResult != ERROR_SUCCESS && lResult != ERROR_FILE_NOT_FOUND)
        {
            return false;
        }
    }
    afx::RegKey software = OpenKey(hRoot, kSoftware, KEY_ALL_ACCESS | kNativeView);
    if (!software)
    {
        return true;
    }
    if (afx::RegKey app = OpenKey(software.get(), kAppKey, KEY_ALL_ACCESS))
    {
        const LONG lResult = ::RegDeleteTreeW(app.get(), L"Capabilities");
        if (lResult != ERROR_SUCCESS && lResult != ERROR_FILE_NOT_FOUND)
        {
            return false;
        }
    }
    RemoveEmptyKeys(software.get(), std::wstring(kAppKey) + L"\\Replaced");
    RemoveEmptyKeys(software.get(), kAppKey);
    return true;
}

// Everything of a registration in one hive: the classes of both kinds, the
// extensions' types (what they replace recorded first) and the candidate.
bool RegisterInHive(HKEY hRoot, LPCWSTR lpszCommand)
{
    afx::RegKey classes = CreateKey(hRoot, kClasses);
    if (!classes || !RecordReplaced(hRoot, classes.get(), kTvpid))
    {
        return false;
    }
    bool bDone = RegisterIepgHandlersUnder(classes.get(), lpszCommand) != FALSE;
    // The analog extension gets the type only where it has none: another
    // program's type of .tvpi stays, and the user is told who opens the kind.
    CString strTvpi;
    if (!ReadText(classes.get(), kTvpi.pszName, nullptr, strTvpi) || strTvpi.IsEmpty())
    {
        bDone = RecordReplaced(hRoot, classes.get(), kTvpi) &&
                SetBytes(CreateKey(classes.get(), kTvpi.pszName).get(), nullptr, TextBytes(kTvpi.pszType)) ==
                    ERROR_SUCCESS &&
                bDone;
    }
    // Listed for the settings only where the kinds' keys are in place.
    return bDone && WriteCandidate(hRoot);
}

// Whether the hive holds anything of Yorvane's that unregistering removes.
bool HasRegistration(HKEY hRoot, const CString& strOwnName)
{
    if (IsRegisteredApplication(hRoot))
    {
        return true;
    }
    afx::RegKey classes = OpenKey(hRoot, kClasses, KEY_READ);
    return classes && (KindRunsYorvane(classes.get(), kTvpiValues, strOwnName) ||
                       KindRunsYorvane(classes.get(), kTvpidValues, strOwnName));
}

bool UnregisterInHive(HKEY hRoot, const CString& strOwnName)
{
    afx::RegKey classes = OpenKey(hRoot, kClasses, KEY_READ | KEY_WRITE);
    if (!classes)
    {
        // Refused: done only when nothing of Yorvane's is there.
        return !HasRegistration(hRoot, strOwnName);
    }
    const bool bTvpi = RemoveKind(hRoot, classes.get(), kTvpiValues, kTvpi, strOwnName);
    const bool bTvpid = RemoveKind(hRoot, classes.get(), kTvpidValues, kTvpid, strOwnName);
    const bool bCandidate = RemoveCandidate(hRoot);
    return bTvpi && bTvpid && bCandidate;
}

// A path in its long form, for comparing; as given when it does not exist.
CString LongPath(const CString& strPath)
{
    const DWORD cch = ::GetLongPathNameW(strPath, nullptr, 0);
    if (cch == 0)
    {
        return strPath;
    }
    CString strLong;
    const DWORD cchGot = ::GetLongPathNameW(strPath, strLong.GetBuffer(static_cast<int>(cch)), cch);
    if (cchGot == 0 || cchGot >= cch)
    {
        return strPath;
    }
    strLong.ReleaseBuffer(static_cast<int>(cchGot));
    return strLong;
}

// The system's own answer: the command its association query gives, which
// honours the user's choice on Windows 8 and later. Empty when it cannot say.
CString SystemCommand(LPCWSTR lpszAssoc)
{
    DWORD cch = 0;
    const ASSOCF flags = ASSOCF_NOTRUNCATE | ASSOCF_INIT_IGNOREUNKNOWN;
    if (::AssocQueryStringW(flags, ASSOCSTR_COMMAND, lpszAssoc, L"open", nullptr, &cch) != S_FALSE || cch == 0)
    {
        return CString();
    }
    CString strCommand;
    if (FAILED(::AssocQueryStringW(flags, ASSOCSTR_COMMAND, lpszAssoc, L"open",
                                   strCommand.GetBuffer(static_cast<int>(cch)), &cch)))
    {
        return CString();
    }
    strCommand.ReleaseBuffer();
    return strCommand;
}

// A class's text as Windows merges the classes: this user's first, then the
// machine's.
bool ReadClassText(const CString& strKey, CString& strText)
{
    const CString strUser = CString(kClasses) + L"\\" + strKey;
    return ReadText(HKEY_CURRENT_USER, strUser, nullptr, strText) ||
           ReadText(HKEY_LOCAL_MACHINE, strUser, nullptr, strText);
}

// The open command of a type (a ProgID): the system's answer, else the
// classes read directly.
CString CommandOfType(const CString& strType)
{
    CString strCommand = SystemCommand(strType);
    if (strCommand.IsEmpty())
    {
        ReadClassText(strType + L"\\shell\\open\\command", strCommand);
    }
    return strCommand;
}

} // namespace

CString ThisProgramPath()
{
    // The buffer grows until the path fits: a path cut to a fixed buffer would
    // register a command that names no file.
    for (DWORD cch = 512; cch <= 65536; cch *= 2)
    {
        CString strPath;
        const DWORD cchGot = ::GetModuleFileNameW(nullptr, strPath.GetBuffer(static_cast<int>(cch)), cch);
        if (cchGot == 0)
        {
            return CString();
        }
        if (cchGot < cch)
        {
            strPath.ReleaseBuffer(static_cast<int>(cchGot));
            return strPath;
        }
    }
    return CString();
}

bool IsInTemporaryFolder(const CString& strProgram)
{
    const DWORD cch = ::GetTempPathW(0, nullptr);
    if (cch == 0)
    {
        return false;
    }
    CString strTemp;
    const DWORD cchGot = ::GetTempPathW(cch, strTemp.GetBuffer(static_cast<int>(cch)));
    if (cchGot == 0 || cchGot >= cch)
    {
        return false;
    }
    strTemp.ReleaseBuffer(static_cast<int>(cchGot));
    CString strFolder = LongPath(strTemp);
    if (strFolder.IsEmpty())
    {
        return false;
    }
    if (strFolder[strFolder.GetLength() - 1] != L'\\')
    {
        strFolder += L'\\';
    }
    const CString strPath = LongPath(strProgram);
    return strPath.GetLength() > strFolder.GetLength() &&
           strPath.Left(strFolder.GetLength()).CompareNoCase(strFolder) == 0;
}

IepgRegistration RegisterIepgHandlers(const CString& strProgram)
{
    if (IsInTemporaryFolder(strProgram))
    {
        return IepgRegistration::TemporaryCopy;
    }
    // The path is quoted, so a folder with blanks works; the shell puts the
    // file's path for %1, and the program receives it quoted.
    CString strCommand;
    strCommand.Format(L"\"%ls\" \"%%1\"", strProgram.GetString());

    const bool bUser = RegisterInHive(HKEY_CURRENT_USER, strCommand);
    const bool bMachine = RegisterInHive(HKEY_LOCAL_MACHINE, strCommand);
    if (bUser || bMachine)
    {
        // Explorer and the browsers read the new command without a restart.
        ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    }
    if (bUser)
    {
        return bMachine ? IepgRegistration::ThisUserAndMachine : IepgRegistration::ThisUser;
    }
    return bMachine ? IepgRegistration::MachineOnly : IepgRegistration::Failed;
}

IepgUnregistration UnregisterIepgHandlers(const CString& strProgram)
{
    const CString strOwnName = FileNameOf(strProgram);
    IepgUnregistration result;
    result.bThisUser = UnregisterInHive(HKEY_CURRENT_USER, strOwnName);
    result.bMachine = UnregisterInHive(HKEY_LOCAL_MACHINE, strOwnName);
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return result;
}

IepgPlaces RegisteredPlaces()
{
    return {IsRegisteredApplication(HKEY_CURRENT_USER), IsRegisteredApplication(HKEY_LOCAL_MACHINE)};
}

CString OpeningCommand(LPCWSTR lpszExtension)
{
    CString strKey;
    strKey.Format(kUserChoice, lpszExtension);
    CString strType;
    if (!ReadText(HKEY_CURRENT_USER, strKey, L"ProgId", strType) || strType.IsEmpty())
    {
        const CString strCommand = SystemCommand(lpszExtension);
        if (!strCommand.IsEmpty())
        {
            return strCommand;
        }
        if (!ReadClassText(lpszExtension, strType) || strType.IsEmpty())
        {
            return CString();
        }
    }
    return CommandOfType(strType);
}

CString ProgramOfCommand(const CString& strCommand)
{
    CString strText(strCommand);
    strText.TrimLeft(L" \t");
    if (!strText.IsEmpty() && strText[0] == L'"')
    {
        const int nEnd = strText.Find(L'"', 1);
        return nEnd < 0 ? strText.Mid(1) : strText.Mid(1, nEnd - 1);
    }
    const int nEnd = strText.FindOneOf(L" \t");
    return nEnd < 0 ? strText : strText.Left(nEnd);
}

IepgOpener OpenerOf(LPCWSTR lpszExtension, const CString& strProgram)
{
    const CString strCommand = OpeningCommand(lpszExtension);
    if (strCommand.IsEmpty())
    {
        return {IepgOpener::Kind::None, CString()};
    }
    const CString strOpener = ProgramOfCommand(strCommand);
    const bool bYorvane = LongPath(strOpener).CompareNoCase(LongPath(strProgram)) == 0;
    return {bYorvane ? IepgOpener::Kind::Yorvane : IepgOpener::Kind::Other, strOpener};
}

CString DefaultAppsPage(DWORD dwBuild, bool bThisUser)
{
    if (dwBuild < 22000)
    {
        return L"ms-settings:defaultapps";
    }
    return CString(bThisUser ? L"ms-settings:defaultapps?registeredAppUser="
                             : L"ms-settings:defaultapps?registeredAppMachine=") +
           kRegisteredAppName;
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
