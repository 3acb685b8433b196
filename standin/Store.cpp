#include "Store.h"

#include "afx/Handles.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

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

// What tells one content of the state file from another without reading it.
struct FileStamp
{
    ULONGLONG ullSize = 0;
    ULONGLONG ullLastWrite = 0; // FILETIME units

    bool operator==(const FileStamp& other) const
    {
        return ullSize == other.ullSize && ullLastWrite == other.ullLastWrite;
    }
};

ULONGLONG ToUlong(FILETIME ft)
{
    return static_cast<ULONGLONG>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

ULONGLONG Now()
{
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    return ToUlong(ft);
}

// Two writes of the file within the resolution of its last-write time leave
// the same time. A stamp taken this long after the file's last write tells
// every later write; a younger one does not, and the bytes must be compared.
// FAT keeps the time to 2 seconds; NTFS and ReFS (and Wine, for the Linux
// file systems it shows as NTFS) to the system's timer tick, a few
// milliseconds. Any other file system counts as coarse as FAT.
constexpr ULONGLONG kCoarseStampResolution = 2 * 10000000ULL + 1000000ULL; // 2.1 s
constexpr ULONGLONG kFineStampResolution = 1000000ULL;                     // 0.1 s

// The resolution of the stamps of the file's volume, asked once per path
// (under the session's lock): within it every call reads the whole file,
// which costs a call far more than its work.
ULONGLONG StampResolution(const std::wstring& path)
{
    static std::wstring s_path;
    static ULONGLONG s_ullResolution = 0;
    if (s_ullResolution != 0 && s_path == path)
    {
        return s_ullResolution;
    }
    ULONGLONG ullResolution = kCoarseStampResolution;
    wchar_t root[MAX_PATH];
    wchar_t fileSystem[MAX_PATH + 1];
    if (::GetVolumePathNameW(path.c_str(), root, MAX_PATH) &&
        ::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1) &&
        (std::wcscmp(fileSystem, L"NTFS") == 0 || std::wcscmp(fileSystem, L"ReFS") == 0))
    {
        ullResolution = kFineStampResolution;
    }
    s_path = path;
    s_ullResolution = ullResolution;
    return ullResolution;
}

bool StampOf(const std::wstring& path, FileStamp& stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    {
        return false;
    }
    stamp.ullSize = static_cast<ULONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    stamp.ullLastWrite = ToUlong(data.ftLastWriteTime);
    return true;
}

enum class ReadResult
{
    Ok,
    Missing,
    Failed,
};

// The file's bytes, and its stamp as it was before they were read: a write
// that comes while they are read changes the stamp from that.
ReadResult ReadWholeFile(const std::wstring& path, std::string& bytes, FileStamp& stamp)
{
    // Shared for writing and deleting too: a writer replaces the file by a
    // rename, which must not wait for readers.
    const afx::KernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
    {
        DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                              : ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.get(), &info))
    {
        result = ReadResult::Failed;
    }
    else
    {
        stamp.ullSize = static_cast<ULONGLONG>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
        stamp.ullLastWrite = ToUlong(info.ftLastWriteTime);
    }
    if (result == ReadResult::Ok && stamp.ullSize > kMaxStateBytes)
    {
        result = ReadResult::Failed;
    }
    else if (result == ReadResult::Ok)
    {
        bytes.assign(static_cast<size_t>(stamp.ullSize), '\0');
        DWORD read = 0;
        if (!bytes.empty() && (!::ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                               read != bytes.size()))
        {
            result = ReadResult::Failed;
        }
    }
    return result;
}

// Reservations in the order of their IDs, as the file lists them (a test's
// file may list them in any order): a listing finds the next one by its ID.
void SortByID(State& state)
{
    const auto byID = [](const Reservation& a, const Reservation& b) { return a.dwReserveID < b.dwReserveID; };
    if (!std::is_sorted(state.reservations.begin(), state.reservations.end(), byID))
    {
        std::sort(state.reservations.begin(), state.reservations.end(), byID);
    }
}

// The state as a call of this process (and library) last read or wrote it.
struct Snapshot
{
    bool bValid = false;
    std::wstring path;
    FileStamp stamp;
    // Taken long enough after the file's last write that the stamp tells
    // every later write.
    bool bSettled = false;
    std::string bytes;
    State state;
};

Snapshot& Kept()
{
    static Snapshot s_snapshot;
    return s_snapshot;
}

enum class Refresh
{
    Kept,    // Kept() holds the file's state
    Missing, // there is no file
    Failed,  // it cannot be read, or is invalid (the reason is reported)
};

// Whether the kept state is the file's by its stamp alone, which costs no
// read of the file.
bool KeptByStamp(const std::wstring& path)
{
    const Snapshot& kept = Kept();
    FileStamp stamp;
    return kept.bValid && kept.path == path && kept.bSettled && StampOf(path, stamp) && stamp == kept.stamp;
}

// Brings the kept state up to the file: parsed again only when the bytes
// differ from those it was parsed from. ullResolution is that of the file's
// stamps (StampResolution).
Refresh RefreshSnapshot(const std::wstring& path, bool bReport, ULONGLONG ullResolution)
{
    if (KeptByStamp(path))
    {
        return Refresh::Kept;
    }
    Snapshot& kept = Kept();
    const bool bSamePath = kept.bValid && kept.path == path;
    FileStamp stamp;

    const ULONGLONG ullReadAt = Now();
    std::string bytes;
    switch (ReadWholeFile(path, bytes, stamp))
    {
    case ReadResult::Missing:
        kept.bValid = false;
        return Refresh::Missing;
    case ReadResult::Failed:
        kept.bValid = false;
        if (bReport)
        {
            ReportError(L"the state file cannot be read: " + path);
        }
        return Refresh::Failed;
    case ReadResult::Ok:
        break;
    }
    if (!bSamePath || bytes != kept.bytes)
    {
        State parsed;
        std::wstring error;
        if (!ParseState(bytes, parsed, error))
        {
            kept.bValid = false;
            if (bReport)
            {
                ReportError(path + L": " + error);
            }
            return Refresh::Failed;
        }
        SortByID(parsed);
        kept.state = std::move(parsed);
        kept.bytes = std::move(bytes);
    }
    kept.bValid = true;
    kept.path = path;
    kept.stamp = stamp;
    kept.bSettled = ullReadAt >= stamp.ullLastWrite + ullResolution;
    return Refresh::Kept;
}

// The lock's handle, made once per process and library: every call takes and
// releases the lock, and making the handle anew each time would double what
// that costs.
HANDLE TheLock()
{
    static const afx::KernelHandle s_lock(::CreateMutexW(nullptr, FALSE, kMutexName));
    return s_lock.get();
}

// This process's side of the state (the kept state) is this library's alone;
// its threads take turns at it.
SRWLOCK s_lockKept = SRWLOCK_INIT;

// Whether the file still holds the bytes the kept state was read from.
bool KeptIsCurrent()
{
    const Snapshot& kept = Kept();
    FileStamp stamp;
    if (!kept.bValid || !StampOf(kept.path, stamp) || !(stamp == kept.stamp))
    {
        return false;
    }
    if (kept.bSettled)
    {
        return true;
    }
    std::string bytes;
    return ReadWholeFile(kept.path, bytes, stamp) == ReadResult::Ok && bytes == kept.bytes;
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

const State* PeekState()
{
    const std::wstring folder = StateFolder();
    // Called under the loader lock: the volume is not asked, its stamps
    // count as coarse.
    if (folder.empty() || RefreshSnapshot(StatePath(), false, kCoarseStampResolution) != Refresh::Kept)
    {
        return nullptr;
    }
    return &Kept().state;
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

Session::Session(Access access) : m_hMutex(nullptr), m_bLocked(false)
{
    ::AcquireSRWLockExclusive(&s_lockKept);
    if (access == Access::Change)
    {
        TakeSharedLock();
    }
}

Session::~Session()
{
    if (m_bLocked)
    {
        ::ReleaseMutex(m_hMutex);
    }
    ::ReleaseSRWLockExclusive(&s_lockKept);
}

bool Session::TakeSharedLock()
{
    if (m_bLocked)
    {
        return true;
    }
    m_hMutex = TheLock();
    if (m_hMutex != nullptr)
    {
        // An abandoned lock (its holder died) is ours all the same: every
        // write replaces the file whole, so nothing is half-done.
        DWORD wait = ::WaitForSingleObject(m_hMutex, 30000);
        m_bLocked = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    if (!m_bLocked)
    {
        ReportError(L"the state lock cannot be taken");
    }
    return m_bLocked;
}

State* Session::Current()
{
    std::wstring folder = StateFolder();
    if (folder.empty())
    {
        ReportError(L"no state folder: neither MAGICTV_STANDIN_DIR nor APPDATA is set");
        return nullptr;
    }
    std::wstring path = StatePath();
    // The file is read under the shared lock only: a writer replaces it by a
    // rename, which Windows refuses while another process has it open.
    if (KeptByStamp(path))
    {
        return &Kept().state;
    }
    if (!TakeSharedLock())
    {
        return nullptr;
    }
    switch (RefreshSnapshot(path, true, StampResolution(path)))
    {
    case Refresh::Kept:
        return &Kept().state;
    case Refresh::Failed:
        return nullptr;
    case Refresh::Missing:
        break;
    }
    // No file: the default scene, written under the same lock.
    if (!MakeFolder(folder) || !Save(DefaultScene()))
    {
        ReportError(L"the default scene cannot be written to " + path);
        return nullptr;
    }
    return &Kept().state;
}

bool Session::Load(State& state)
{
    const State* pCurrent = Current();
    if (pCurrent == nullptr)
    {
        return false;
    }
    state = *pCurrent;
    return true;
}

Session::SaveResult Session::SaveChange(const State& state)
{
    if (!TakeSharedLock())
    {
        Forget();
        return SaveResult::Failed;
    }
    if (!KeptIsCurrent())
    {
        Forget();
        return SaveResult::Stale;
    }
    return Save(state) ? SaveResult::Saved : SaveResult::Failed;
}

bool Session::Save(const State& state)
{
    if (!TakeSharedLock())
    {
        Forget();
        return false;
    }
    std::wstring path = StatePath();
    wchar_t suffix[64];
    std::swprintf(suffix, 64, L".%lu.%lu.tmp", ::GetCurrentProcessId(), ::GetCurrentThreadId());
    std::wstring temporary = path + suffix;

    std::string text = FormatState(state);
    afx::KernelHandle file(
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
    {
        Forget();
        return false;
    }
    DWORD written = 0;
    bool ok = ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size() && ::FlushFileBuffers(file.get());
    file.reset(); // closed before it takes the file's place
    if (ok)
    {
        ok = ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok)
    {
        ::DeleteFileW(temporary.c_str());
        ReportError(L"the state file cannot be written: " + path);
        Forget();
        return false;
    }

    // What was written is what is kept. Its stamp is too young to tell a
    // later write: the next calls compare the bytes until it has settled.
    Snapshot& kept = Kept();
    if (&state != &kept.state)
    {
        kept.state = state;
    }
    SortByID(kept.state);
    kept.bytes = std::move(text);
    kept.path = path;
    kept.bSettled = false;
    kept.bValid = StampOf(path, kept.stamp);
    return true;
}

void Session::Forget()
{
    Kept().bValid = false;
}

void Session::Log(const std::string& line)
{
    const afx::KernelHandle file(::CreateFileW(CallLogPath().c_str(), FILE_APPEND_DATA,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
    {
        return;
    }
    std::string text = line + "\r\n";
    DWORD written;
    ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

} // namespace standin
