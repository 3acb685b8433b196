/*
 * Builds and undoes the surroundings a test needs: files, folder links and registry values below
 * HKEY_CURRENT_USER. Links go through UnixPath first, and an empty result sends them to the Win32
 * calls instead of /bin/ln and /bin/rm. FolderOverride ties the registry helpers together. Its
 * constructor notes the missing keys, then saves and deletes the values; its destructor puts the
 * values back and only then lets RemoveEmptyKeys take away keys that are left empty.
 */
#include "Scene.h"

#include <chrono>
#include <thread>

namespace scene
{

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH * 4] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring folder(path);
    // The last backslash is cut off too, so a caller adds its own: C:\\t\\a.exe gives C:\\t.
    return folder.substr(0, folder.find_last_of(L'\\'));
}

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void MakeFolder(const std::wstring& path)
{
    ::CreateDirectoryW(path.c_str(), nullptr);
}

void MakeFile(const std::wstring& path, const std::string& bytes, DWORD attributes)
{
    // CREATE_ALWAYS empties a file that is already there, so a second call replaces the bytes
    // instead of adding to them.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    if (attributes)
    {
        ::SetFileAttributesW(path.c_str(), attributes);
    }
}

std::string ReadFileBytes(const std::wstring& path)
{
    // All three share modes are granted, because the open fails when another handle holds write or
    // delete access that this one does not share.
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        return std::string();
    }
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with zero bytes, which ends the loop: 5000 bytes
    // arrive as 4096, 904 and 0. A failed read ends it too, and the bytes read so far are
    // returned.
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
    {
        bytes.append(buffer, read);
    }
    ::CloseHandle(file);
    return bytes;
}

std::wstring FromUtf8(const std::string& bytes)
{
    // MultiByteToWideChar rejects a length of zero, so empty input is answered here.
    if (bytes.empty())
    {
        return std::wstring();
    }
    // The first call only measures. Giving the byte count instead of -1 keeps a terminator out of
    // cch: the three bytes E7 95 AA give cch 1.
    const int cch = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(cch), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], cch);
    return text;
}

bool WaitUntil(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tested before the clock, so it runs at least once even with 0 milliseconds,
    // and once more after a sleep that passes the end.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string UnixPath(const std::wstring& path)
{
    typedef char*(CDECL * GetUnixFileName)(const WCHAR*);
    // Wine's kernel32 exports this function and Windows' does not, so the lookup is also the test
    // for running under Wine.
    const auto pfn = reinterpret_cast<GetUnixFileName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!pfn)
    {
        return std::string();
    }
    char* unix = pfn(path.c_str());
    if (!unix)
    {
        return std::string();
    }
    // The string lies on the process heap and is the caller's to free, so it is copied before
    // HeapFree.
    std::string result(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
}

bool StartUnixTool(const wchar_t* tool, const std::string& arguments)
{
    std::wstring commandLine(tool);
    commandLine += L' ';
    commandLine += std::wstring(arguments.begin(), arguments.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // Wine by default maps Z: to the Unix root, so /bin/ln becomes Z:\\bin\\ln here, while the
    // command line keeps the tool's name with its slashes.
    std::wstring exe = std::wstring(L"Z:") + tool;
    for (auto& ch : exe)
    {
        ch = ch == L'/' ? L'\\' : ch;
    }
    // CreateProcessW may write into the command line, hence the modifiable string. True means only
    // that the program was started.
    if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
    {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

bool MakeFolderLink(const std::wstring& link, const std::wstring& target)
{
    const std::string unixLink = UnixPath(link);
    const std::string unixTarget = UnixPath(target);
    if (!unixLink.empty() && !unixTarget.empty())
    {
        // The link turning up is the only sign that ln has done its work, so success waits for it
        // for up to five seconds. The quotes keep a path with blanks one argument.
        return StartUnixTool(L"/bin/ln", "-s \"" + unixTarget + "\" \"" + unixLink + "\"") &&
               WaitUntil([&] { return Exists(link); }, 5000);
    }
    // The second flag lets an account without the symbolic link privilege make the link when
    // Windows is in developer mode.
    return ::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                 SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
           Exists(link);
}

void RemoveFolderLink(const std::wstring& link)
{
    // On a folder link this removes the link and leaves the target's contents alone. The Unix way
    // below is tried only when it fails.
    if (::RemoveDirectoryW(link.c_str()))
    {
        return;
    }
    const std::string unixLink = UnixPath(link);
    if (!unixLink.empty() && StartUnixTool(L"/bin/rm", "-f \"" + unixLink + "\""))
    {
        WaitUntil([&] { return !Exists(link); }, 5000);
    }
}

void ClearReadOnly(const std::wstring& folder)
{
    WIN32_FIND_DATAW find = {};
    const HANDLE handle = ::FindFirstFileW((folder + L"\\*").c_str(), &find);
    if (handle == INVALID_HANDLE_VALUE)
    {
        return;
    }
    do
    {
        const std::wstring name = find.cFileName;
        // Following these two would walk the same folder again without end, or climb out of it.
        if (name == L"." || name == L"..")
        {
            continue;
        }
        const std::wstring path = folder + L"\\" + name;
        // Only the one bit is taken away: 0x21 (read-only and archive) becomes 0x20.
        if (find.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        {
            ::SetFileAttributesW(path.c_str(), find.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        }
        // A link's own mark is cleared above, but its target may lie outside the test's folder, so
        // it is not entered.
        if ((find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(find.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        {
            ClearReadOnly(path);
        }
    } while (::FindNextFileW(handle, &find));
    ::FindClose(handle);
}

bool KeyExists(const std::wstring& path)
{
    HKEY key = nullptr;
    // A key that exists but may not be read also counts as absent.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    {
        return false;
    }
    ::RegCloseKey(key);
    return true;
}

void MakeKey(const std::wstring& path)
{
    HKEY key = nullptr;
    // Creates the missing keys along the path as well; a key that is already there is opened and
    // keeps its contents.
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS)
    {
        ::RegCloseKey(key);
    }
}

void SetValue(const std::wstring& path, const std::wstring& name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
    {
        return;
    }
    ::RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    ::RegCloseKey(key);
}

void SetText(const std::wstring& path, const std::wstring& name, const std::wstring& text, DWORD type)
{
    // The registry counts bytes, not characters: "abc" is stored as (3 + 1) * 2 = 8 bytes.
    SetValue(path, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void SetDword(const std::wstring& path, const std::wstring& name, DWORD value)
{
    SetValue(path, name, REG_DWORD, &value, sizeof(value));
}

Value GetValue(const std::wstring& path, const std::wstring& name)
{
    Value value;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    {
        return value;
    }
    DWORD size = 0;
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS)
    {
        value.data.resize(size);
        // A value without data is still present: the query succeeds with a null buffer, leaving
        // present true and data empty.
        value.present = ::RegQueryValueExW(key, name.c_str(), nullptr, &value.type, size ? value.data.data() : nullptr,
                                           &size) == ERROR_SUCCESS;
        value.data.resize(size);
    }
    ::RegCloseKey(key);
    return value;
}

void DeleteValue(const std::wstring& path, const std::wstring& name)
{
    HKEY key = nullptr;
    // Opens and does not create, so clearing a value under a missing key does not bring the key
    // into being. FolderOverride's constructor depends on this.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    {
        return;
    }
    ::RegDeleteValueW(key, name.c_str());
    ::RegCloseKey(key);
}

// Neither result is looked at, so a path that does not exist is no error.
void DeleteTree(const std::wstring& path)
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

std::vector<std::wstring> MissingKeys(const std::wstring& path)
{
    std::vector<std::wstring> missing;
    // For Software\\Tollam\\Folders end is 8, then 15, then npos. With npos substr gives the whole
    // path, so the last key is checked before the loop breaks.
    for (size_t end = path.find(L'\\');; end = path.find(L'\\', end + 1))
    {
        const std::wstring prefix = path.substr(0, end);
        if (!KeyExists(prefix))
        {
            missing.push_back(prefix);
        }
        if (end == std::wstring::npos)
        {
            break;
        }
    }
    return missing;
}

void RemoveEmptyKeys(const std::vector<std::wstring>& keys)
{
    // Backwards, because deleting an inner key can be what leaves its parent empty.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, it->c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        {
            continue;
        }
        DWORD subkeys = 0;
        DWORD values = 0;
        const bool queried = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                                nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        ::RegCloseKey(key);
        // RegDeleteKeyW refuses a key with subkeys but would delete one with values, so both
        // counts are checked.
        if (queried && subkeys == 0 && values == 0)
        {
            ::RegDeleteKeyW(HKEY_CURRENT_USER, it->c_str());
        }
    }
}

// The missing keys are listed before the body runs, and so before a test can create them through
// Set.
FolderOverride::FolderOverride() : m_missingKeys(MissingKeys(kKey))
{
    for (const wchar_t* name : kNames)
    {
        // One entry for each name, present or not, because the destructor pairs m_saved with
        // kNames by index.
        m_saved.push_back(GetValue(kKey, name));
        DeleteValue(kKey, name);
    }
}

FolderOverride::~FolderOverride()
{
    for (size_t i = 0; i < m_saved.size(); ++i)
    {
        // Deleted first, so a value that was absent before the test is absent again even if Set
        // wrote it.
        DeleteValue(kKey, kNames[i]);
        const Value& value = m_saved[i];
        if (value.present)
        {
            // Type and bytes go back as they were read, so a REG_EXPAND_SZ stays one.
            SetValue(kKey, kNames[i], value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
        }
    }
    // Last, since a key counts as empty only once the test's values are gone.
    RemoveEmptyKeys(m_missingKeys);
}

void FolderOverride::Set(const std::wstring& name, const std::wstring& path, DWORD type)
{
    // The destructor undoes only the names in kNames; a value of another name would stay behind
    // and keep its key alive.
    SetText(kKey, name, path, type);
}

std::wstring Path(const TempDir& dir, const std::wstring& relative)
{
    return relative.empty() ? dir.path().wstring() : dir.path().wstring() + L"\\" + relative;
}

} // namespace scene
