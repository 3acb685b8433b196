#include "afx/RawFile.h"

#include "afx/CodePage.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace afx
{

// POSIX files have no share modes: every open shares all, and nothing holds a
// file against it.
bool RawFile::OpenForReading(const wchar_t* path, Sharing, unsigned long)
{
    Close();
    const std::string utf8 = WideToUtf8(path);
    std::FILE* f = utf8.empty() ? nullptr : std::fopen(utf8.c_str(), "rb");
    if (!f)
    {
        m_lastError = static_cast<unsigned long>(errno);
        return false;
    }
    m_handle = f;
    return true;
}

long RawFile::Read(void* buffer, size_t count)
{
    std::FILE* f = static_cast<std::FILE*>(m_handle);
    const size_t got = std::fread(buffer, 1, count, f);
    if (got < count && std::ferror(f))
    {
        m_lastError = static_cast<unsigned long>(errno);
        return -1;
    }
    return static_cast<long>(got);
}

bool RawFile::NotFound() const
{
    return m_lastError == ENOENT;
}

void RawFile::Close()
{
    if (m_handle)
    {
        std::fclose(static_cast<std::FILE*>(m_handle));
        m_handle = nullptr;
    }
}

} // namespace afx
