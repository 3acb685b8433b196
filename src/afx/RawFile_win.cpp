#include "afx/RawFile.h"

namespace afx
{

namespace
{

// How often a held file is tried again while waiting for it.
constexpr DWORD kBusyRetryMs = 100;

} // namespace

bool RawFile::OpenForReading(const wchar_t* path, Sharing sharing, unsigned long busyWaitMs)
{
    Close();
    const DWORD dwShare = sharing == Sharing::All ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    const ULONGLONG tStart = ::GetTickCount64();
    HANDLE h = INVALID_HANDLE_VALUE;
    for (;;)
    {
        // A path may come from another process. Should it name a pipe, its
        // server may act only as far as identifying this one, not as it.
        h = ::CreateFileW(path, GENERIC_READ, dwShare, nullptr, OPEN_EXISTING,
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
