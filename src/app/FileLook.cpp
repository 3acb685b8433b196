#include "app/FileLook.h"

#include "afx/RawFile.h"

#include <windows.h>

#include <cctype>
#include <string>

namespace
{

// The first bytes tell a page: its markup starts at once, after a byte-order
// mark and blank lines at most.
constexpr size_t kLookBytes = 1024;

bool LooksLikeMarkup(const std::string& bytes)
{
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
    {
        ++at;
    }
    if (at < bytes.size() && bytes[at] == '<')
    {
        return true;
    }
    std::string lower(bytes);
    for (char& ch : lower)
    {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return lower.find("<html") != std::string::npos || lower.find("<!doctype html") != std::string::npos;
}

} // namespace

FileLook LookAtFile(const CString& strPath)
{
    afx::RawFile file;
    if (!file.OpenForReading(strPath, afx::RawFile::Sharing::All))
    {
        return file.NotFound() || file.LastError() == ERROR_PATH_NOT_FOUND ? FileLook::Missing : FileLook::NotOpened;
    }
    std::string bytes(kLookBytes, '\0');
    const long cb = file.Read(&bytes[0], bytes.size());
    if (cb < 0)
    {
        return FileLook::ReadFailed;
    }
    if (cb == 0)
    {
        return FileLook::Empty;
    }
    bytes.resize(static_cast<size_t>(cb));
    return LooksLikeMarkup(bytes) ? FileLook::WebPage : FileLook::Other;
}
