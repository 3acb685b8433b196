#include "app/HandOffQueue.h"

#include "afx/Environment.h"
#include "afx/Handles.h"

#include <bcrypt.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

namespace handoff
{

namespace
{

// An entry: this header, then each path, each ended by a null (UTF-16).
const wchar_t kEntryHeader[] = L"Yorvane queued files 1";
// Entries are complete under this ending only.
const wchar_t kEntryEnding[] = L".queued";
// An entry is a few paths: anything larger is no entry of this program's,
// and is not read into memory.
constexpr DWORD kMaxEntryBytes = 256 * 1024;

bool EndsWith(const CString& str, const wchar_t* pszEnding)
{
    const int cch = static_cast<int>(std::wcslen(pszEnding));
    return str.GetLength() >= cch && str.Right(cch).CompareNoCase(pszEnding) == 0;
}

// A name that sorts by the time it was made: the system time in 100 ns
// steps, then random bits, so that two starts in one tick never meet.
CString NewEntryBase()
{
    FILETIME ft = {};
    ::GetSystemTimeAsFileTime(&ft);
    ULONG ulRandom[2] = {};
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(ulRandom), sizeof ulRandom,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
    {
        ulRandom[0] = ::GetCurrentProcessId();
        ulRandom[1] = ::GetTickCount();
    }
    CString strBase;
    strBase.Format(L"%08lx%08lx-%08lx%08lx", ft.dwHighDateTime, ft.dwLowDateTime, ulRandom[0], ulRandom[1]);
    return strBase;
}

bool WriteWhole(const CString& strPath, const std::vector<wchar_t>& data, DWORD& dwError)
{
    afx::KernelHandle file(
        ::CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
    {
        dwError = ::GetLastError();
        return false;
    }
    const DWORD cb = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    DWORD cbWritten = 0;
    if (!::WriteFile(file.get(), data.data(), cb, &cbWritten, nullptr) || cbWritten != cb ||
        !::FlushFileBuffers(file.get()))
    {
        dwError = ::GetLastError() ? ::GetLastError() : ERROR_WRITE_FAULT;
        file.reset();
        ::DeleteFileW(strPath);
        return false;
    }
    return true;
}

// Claims an entry and returns its paths; none when another taker has it, or
// it is no entry of this program's. The claim is the one handle that the
// system lets be open on the entry, and the entry goes when it is closed: a
// second taker finds it open, or gone. (A rename is no claim: a taker that
// opened the entry before another renamed it can still rename it again.)
std::vector<CString> TakeEntry(const CString& strPath)
{
    std::vector<CString> paths;
    afx::KernelHandle file(::CreateFileW(strPath, GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxEntryBytes)
    {
        return paths;
    }
    std::vector<wchar_t> text(static_cast<size_t>(size.QuadPart) / sizeof(wchar_t));
    const DWORD cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD cbRead = 0;
    if (!::ReadFile(file.get(), text.data(), cb, &cbRead, nullptr) || cbRead != cb)
    {
        return paths;
    }
    // Pieces ended by a null; an unended tail is no piece.
    std::vector<CString> pieces;
    size_t nStart = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == L'\0')
        {
            pieces.emplace_back(text.data() + nStart, static_cast<int>(i - nStart));
            nStart = i + 1;
        }
    }
    if (pieces.empty() || pieces.front() != kEntryHeader)
    {
        return paths;
    }
    for (size_t i = 1; i < pieces.size(); ++i)
    {
        if (!pieces[i].IsEmpty())
        {
            paths.push_back(pieces[i]);
        }
    }
    return paths;
}

} // namespace

CString QueueFolder()
{
    const CString strLocal = afx::ProfileFolder(L"LOCALAPPDATA", FOLDERID_LocalAppData);
    return strLocal.IsEmpty() ? CString() : strLocal + L"\\Yorvane\\HandOff";
}

bool QueueFiles(const CString& strFolder, const std::vector<CString>& paths, DWORD& dwError)
{
    dwError = ERROR_SUCCESS;
    if (strFolder.IsEmpty())
    {
        dwError = ERROR_PATH_NOT_FOUND;
        return false;
    }
    // The folder and the one above it, made where missing.
    const int iSlash = strFolder.ReverseFind(L'\\');
    if (iSlash > 0)
    {
        ::CreateDirectoryW(strFolder.Left(iSlash), nullptr);
    }
    if (!::CreateDirectoryW(strFolder, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    {
        dwError = ::GetLastError();
        return false;
    }
    const DWORD dwAttributes = ::GetFileAttributesW(strFolder);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        dwError = ERROR_DIRECTORY;
        return false;
    }

    std::vector<wchar_t> data(kEntryHeader, kEntryHeader + std::wcslen(kEntryHeader) + 1);
    for (const CString& strPath : paths)
    {
        data.insert(data.end(), strPath.GetString(), strPath.GetString() + strPath.GetLength() + 1);
    }
    const CString strBase = strFolder + L"\\" + NewEntryBase();
    const CString strPart = strBase + L".part";
    if (!WriteWhole(strPart, data, dwError))
    {
        return false;
    }
    if (!::MoveFileExW(strPart, strBase + kEntryEnding, 0))
    {
        dwError = ::GetLastError();
        ::DeleteFileW(strPart);
        return false;
    }
    return true;
}

std::vector<CString> TakeQueuedFiles(const CString& strFolder)
{
    std::vector<CString> files;
    if (strFolder.IsEmpty())
    {
        return files;
    }
    std::vector<CString> entries;
    WIN32_FIND_DATAW found = {};
    const afx::FindHandle find(::FindFirstFileW(strFolder + L"\\*", &found));
    if (!find)
    {
        return files;
    }
    do
    {
        const CString strName(found.cFileName);
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && EndsWith(strName, kEntryEnding))
        {
            entries.push_back(strName);
        }
    } while (::FindNextFileW(find.get(), &found));

    // The names begin with the time they were made.
    std::sort(entries.begin(), entries.end(),
              [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    for (const CString& strName : entries)
    {
        const std::vector<CString> paths = TakeEntry(strFolder + L"\\" + strName);
        files.insert(files.end(), paths.begin(), paths.end());
    }
    return files;
}

} // namespace handoff
