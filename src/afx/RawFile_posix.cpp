#include "afx/RawFile.h"

#include "afx/CodePage.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace afx
{

// POSIX files have no share modes: every open shares all, and nothing holds a
// file against it.
bool RawFile::OpenForReading(const wchar_t* path, Sharing, unsigned long)
{
    Close();
    const std::string utf8 = WideToUtf8(path);
    if (utf8.empty())
    {
        m_lastError = ENOENT;
        return false;
    }
    // Opened without waiting (a FIFO would wait for a writer), and read only
    // when it is a regular file, as the Windows twin reads only disk files.
    const int fd = ::open(utf8.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        m_lastError = static_cast<unsigned long>(errno);
        return false;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        m_lastError = EINVAL;
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f)
    {
        m_lastError = static_cast<unsigned long>(errno);
        ::close(fd);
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
