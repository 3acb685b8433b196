#include "Store.h"

#include <cstdio>

namespace standin
{

namespace
{

const wchar_t kStateFile[] = L"state.txt";
const wchar_t kCallLog[] = L"calls.log";
const wchar_t kDefaultFolder[] = L"mAgicTV5 Stand-in";
// Shared by both libraries and by every process of the session.
const wchar_t kMutexName[] = L"Local\\mAgicTV5 Stand-in State";
// A state file is a few kilobytes; anything far larger is not one.
const DWORD kMaxStateBytes = 16 * 1024 * 1024;

std::wstring Environment(const wchar_t* pszName)
{
    DWORD cch = ::GetEnvironmentVariableW(pszName, nullptr, 0);
    if (cch == 0)
    {
        return std::wstring();
    }
    std::wstring value(cch, L'\0');
    cch = ::GetEnvironmentVariableW(pszName, &value[0], cch);
    value.resize(cch);
    return value;
}

// Creates the folder and every missing folder above it.
bool MakeFolder(const std::wstring& path)
{
    if (path.empty())
    {
        return false;
    }
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
    {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0 && path[slash - 1] != L':')
    {
        MakeFolder(path.substr(0, slash));
    }
    return ::CreateDirectoryW(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

enum class ReadResult
{
    Ok,
    Missing,
    Failed,
};

ReadResult ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    // Shared for writing and deleting too: a writer replaces the file by a
    // rename, which must not wait for readers.
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                              : ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(hFile, &size) || size.QuadPart > kMaxStateBytes)
    {
        result = ReadResult::Failed;
    }
    else
    {
        bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        if (!bytes.empty() &&
            (!::ReadFile(hFile, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()))
        {
            result = ReadResult::Failed;
        }
    }
    ::CloseHandle(hFile);
    return result;
}

} // namespace

std::wstring StateFolder()
{
    std::wstring folder = Environment(L"MAGICTV_STANDIN_DIR");
    if (!folder.empty())
    {
        return folder;
    }
    std::wstring appData = Environment(L"APPDATA");
    if (appData.empty())
    {
        return std::wstring();
    }
    return appData + L"\\" + kDefaultFolder;
}

std::wstring StatePath()
{
    return StateFolder() + L"\\" + kStateFile;
}

std::wstring CallLogPath()
{
    return StateFolder() + L"\\" + kCallLog;
}

bool PeekState(State& state)
{
    std::string bytes;
    std::wstring error;
    return !StateFolder().empty() && ReadWholeFile(StatePath(), bytes) == ReadResult::Ok &&
           ParseState(bytes, state, error);
}

void ReportError(const std::wstring& message)
{
    std::string line = WideToUtf8(L"mAgicTV5 stand-in: " + message) + "\n";
    HANDLE hError = ::GetStdHandle(STD_ERROR_HANDLE);
    if (hError != nullptr && hError != INVALID_HANDLE_VALUE)
    {
        DWORD written;
        ::WriteFile(hError, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
}

Session::Session() : m_hMutex(::CreateMutexW(nullptr, FALSE, kMutexName)), m_bLocked(false)
{
    if (m_hMutex != nullptr)
    {
        // An abandoned lock (its holder died) is ours all the same: every
        // write replaces the file whole, so nothing is half-done.
        DWORD wait = ::WaitForSingleObject(m_hMutex, 30000);
        m_bLocked = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
}

Session::~Session()
{
    if (m_bLocked)
    {
        ::ReleaseMutex(m_hMutex);
    }
    if (m_hMutex != nullptr)
    {
        ::CloseHandle(m_hMutex);
    }
}

bool Session::Load(State& state)
{
    if (!m_bLocked)
    {
        ReportError(L"the state lock cannot be taken");
        return false;
    }
    std::wstring folder = StateFolder();
    if (folder.empty())
    {
        ReportError(L"no state folder: neither MAGICTV_STANDIN_DIR nor APPDATA is set");
        return false;
    }
    std::wstring path = StatePath();
    std::string bytes;
    switch (ReadWholeFile(path, bytes))
    {
    case ReadResult::Missing:
        state = DefaultScene();
        if (!MakeFolder(folder) || !Save(state))
        {
            ReportError(L"the default scene cannot be written to " + path);
            return false;
        }
        return true;
    case ReadResult::Failed:
        ReportError(L"the state file cannot be read: " + path);
        return false;
    case ReadResult::Ok:
        break;
    }
    std::wstring error;
    if (!ParseState(bytes, state, error))
    {
        ReportError(path + L": " + error);
        return false;
    }
    return true;
}

bool Session::Save(const State& state)
{
    std::wstring path = StatePath();
    wchar_t suffix[64];
    std::swprintf(suffix, 64, L".%lu.%lu.tmp", ::GetCurrentProcessId(), ::GetCurrentThreadId());
    std::wstring temporary = path + suffix;

    std::string text = FormatState(state);
    HANDLE hFile =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    DWORD written = 0;
    bool ok = ::WriteFile(hFile, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size() && ::FlushFileBuffers(hFile);
    ::CloseHandle(hFile);
    if (ok)
    {
        ok = ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok)
    {
        ::DeleteFileW(temporary.c_str());
        ReportError(L"the state file cannot be written: " + path);
    }
    return ok;
}

void Session::Log(const std::string& line)
{
    HANDLE hFile = ::CreateFileW(CallLogPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return;
    }
    std::string text = line + "\r\n";
    DWORD written;
    ::WriteFile(hFile, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(hFile);
}

} // namespace standin
