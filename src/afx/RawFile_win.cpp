#include "afx/RawFile.h"

#include <cwchar>
#include <string>
#include <vector>

namespace afx
{

namespace
{

// How often a held file is tried again while waiting for it.
constexpr DWORD kBusyRetryMs = 100;

// The path as the system opens it whatever its length. Windows takes a path
// of MAX_PATH characters or more only in its extended form ("\\?\C:\...",
// "\\?\UNC\server\share\..."), unless the machine's policy allows long
// paths; that form is taken as it stands, so the path is made full first.
std::wstring OpenablePath(const wchar_t* path)
{
    if (std::wcslen(path) < MAX_PATH || std::wcsncmp(path, L"\\\\?\\", 4) == 0 ||
        std::wcsncmp(path, L"\\\\.\\", 4) == 0)
    {
        return path;
    }
    const DWORD cch = ::GetFullPathNameW(path, 0, nullptr, nullptr);
    if (cch == 0)
    {
        return path;
    }
    std::vector<wchar_t> full(cch + 1, L'\0');
    const DWORD got = ::GetFullPathNameW(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (got == 0 || got >= full.size())
    {
        return path;
    }
    const std::wstring strFull(full.data(), got);
    if (strFull.size() > 2 && strFull[1] == L':')
    {
        return L"\\\\?\\" + strFull;
    }
    if (strFull.compare(0, 2, L"\\\\") == 0)
    {
        return L"\\\\?\\UNC" + strFull.substr(1);
    }
    return strFull;
}

} // namespace

bool RawFile::OpenForReading(const wchar_t* path, Sharing sharing, unsigned long busyWaitMs)
{
    Close();
    const DWORD dwShare = sharing == Sharing::All ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    const ULONGLONG tStart = ::GetTickCount64();
    const std::wstring strPath = OpenablePath(path);
    HANDLE h = INVALID_HANDLE_VALUE;
    for (;;)
    {
        // A path may come from another process. Should it name a pipe, its
        // server may act only as far as identifying this one, not as it.
        h = ::CreateFileW(strPath.c_str(), GENERIC_READ, dwShare, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (h != INVALID_HANDLE_VALUE)
        {
            break;
        }
        m_lastError = ::GetLastError();
        const ULONGLONG elapsed = ::GetTickCount64() - tStart;
        if (m_lastError != ERROR_SHARING_VIOLATION || elapsed >= busyWaitMs)
        {
            return false;
        }
        const ULONGLONG left = busyWaitMs - elapsed;
        ::Sleep(left < kBusyRetryMs ? static_cast<DWORD>(left) : kBusyRetryMs);
    }
    // Only a file on disk is read: a pipe, a console or a device could hand
    // out text of another's choosing, or block the reader for good.
    if (::GetFileType(h) != FILE_TYPE_DISK)
    {
        ::CloseHandle(h);
        m_lastError = ERROR_BAD_FILE_TYPE;
        return false;
    }
    m_handle = h;
    return true;
}

long RawFile::Read(void* buffer, size_t count)
{
    const DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!::ReadFile(static_cast<HANDLE>(m_handle), buffer, want, &got, nullptr))
    {
        m_lastError = ::GetLastError();
        return -1;
    }
    return static_cast<long>(got);
}

bool RawFile::NotFound() const
{
    return m_lastError == ERROR_FILE_NOT_FOUND;
}

void RawFile::Close()
{
    if (m_handle)
    {
        ::CloseHandle(static_cast<HANDLE>(m_handle));
        m_handle = nullptr;
    }
}

} // namespace afx
