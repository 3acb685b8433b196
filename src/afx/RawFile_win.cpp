#include "afx/RawFile.h"

namespace afx
{

bool RawFile::OpenForReading(const wchar_t* path, Sharing sharing)
{
    Close();
    const DWORD dwShare = sharing == Sharing::All ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    HANDLE h = ::CreateFileW(path, GENERIC_READ, dwShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        m_lastError = ::GetLastError();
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

void RawFile::Close()
{
    if (m_handle)
    {
        ::CloseHandle(static_cast<HANDLE>(m_handle));
        m_handle = nullptr;
    }
}

} // namespace afx
