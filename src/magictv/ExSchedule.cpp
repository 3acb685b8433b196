// CmAgicTV: the family's external schedule file, ExSchedule.dat. mAgicTV5's
// reservation record has no room for the station as the iEPG file names it,
// nor for the family's kind number; this file keeps both, one line per
// reservation, found again by the reservation's input and date key:
//
//   <BOM>ExSchedule File(2.0.0) charset=UTF-8<CR LF>
//   0012,0003,2009/04/05_21:00,"テストチャンネル"<CR LF>
//
// Columns: kind plus reservation ID, the input's channel identifier, the date
// key and the station in quotation marks. UTF-8 with the byte-order mark, CR
// LF line ends; a reader takes the mark and a lone LF as optional. The file is
// opened, used and closed within each call; nothing is cached between calls.
// A call reads it once (ScheduleIndex.h) however many reservations it looks
// up.
//
// The family's tools share the file. It is read with full sharing, so that a
// tool holding it open does not make a read fail, and it is only ever written
// whole: the new content goes to a temporary file beside it, which then
// replaces it. Whatever ends the process, the file holds its old content or
// its new one, each with its byte-order mark and header. A temporary file
// that a killed writer left behind is removed by a later write, once the
// process that wrote it is gone.
//
// Every read-sweep-replace holds one lock that all processes of the session
// share, so that two writers (two tools of the family, two imports) never
// replace the file from the same old content, the later one dropping the
// other's new line. A file that cannot be read (not the header first, not
// UTF-8, held beyond reading) is never replaced: it stays byte for byte.
#include "magictv/ScheduleIndex.h"
#include "magictv/mAgicTV.h"

#include "afx/CodePage.h"
#include "afx/Environment.h"
#include "afx/Exception.h"
#include "afx/Handles.h"
#include "afx/NamedLock.h"
#include "family/Tollam.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace
{

// The header, put together from its three pieces. A reader accepts any first
// line that begins with the first one.
const wchar_t kHeaderVersion[] = L"(2.0.0) ";
const wchar_t kHeaderCharset[] = L"charset=UTF-8";

const char kUtf8Mark[] = "\xEF\xBB\xBF";

CString HeaderLine()
{
    return CString(magictv::kScheduleHeaderName) + kHeaderVersion + kHeaderCharset + L"\n";
}

// Text as it goes to disk: UTF-8, every line feed written as CR LF.
std::string ToFileBytes(const CString& strText)
{
    CString strCrLf(strText);
    strCrLf.Replace(L"\n", L"\r\n");
    return afx::WideToUtf8(strCrLf.str());
}

bool WriteAll(HANDLE hFile, const std::string& bytes)
{
    DWORD cbWritten = 0;
    return ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &cbWritten, nullptr) &&
           cbWritten == bytes.size();
}

// A tool of the family that reads the file at the moment it is replaced
// holds it only briefly: the replace is tried again for a short while.
constexpr int kReplaceTries = 20;
constexpr DWORD kReplacePauseMs = 50;

// The writers' lock of the file, shared by every process of the session that
// uses CmAgicTV. A writer holds it for one read, sweep and replace; the wait
// for it is bounded (YORVANE_SCHEDULE_LOCK_WAIT_MS shortens it, for tests), and
// a writer that does not get it leaves the file alone.
const wchar_t kWriterLockName[] = L"Tollam.ExSchedule.dat";
constexpr DWORD kWriterLockWaitMs = 10000;
const wchar_t kWriterLockWaitVariable[] = L"YORVANE_SCHEDULE_LOCK_WAIT_MS";

afx::NamedLock TakeWriterLock()
{
    return afx::NamedLock(kWriterLockName, afx::ShortenedBound(kWriterLockWaitVariable, kWriterLockWaitMs));
}

// The temporary file of a replace: the file's name, the writer's process and
// thread IDs, ".tmp".
CString TemporaryName(const CString& strPath)
{
    CString strTemp;
    strTemp.Format(L"%ls.%lu.%lu.tmp", strPath.GetString(), ::GetCurrentProcessId(), ::GetCurrentThreadId());
    return strTemp;
}

// The process ID of a temporary file's name (file name only) for the file
// named strFileName, or 0 when the name is not one of TemporaryName's.
DWORD TemporaryWriter(const std::wstring& name, const std::wstring& strFileName)
{
    if (name.compare(0, strFileName.size(), strFileName) != 0 || name.size() <= strFileName.size() ||
        name[strFileName.size()] != L'.')
    {
        return 0;
    }
    const wchar_t* psz = name.c_str() + strFileName.size() + 1;
    DWORD ids[2] = {};
    for (DWORD& id : ids)
    {
        if (*psz < L'0' || *psz > L'9')
        {
            return 0;
        }
        wchar_t* pszEnd = nullptr;
        id = static_cast<DWORD>(std::wcstoul(psz, &pszEnd, 10));
        if (*pszEnd != L'.')
        {
            return 0;
        }
        psz = pszEnd + 1;
    }
    return std::wcscmp(psz, L"tmp") == 0 ? ids[0] : 0;
}

// Whether the process may still be running. Only one that is known to be gone
// counts as gone: one that cannot be looked at (another user's) runs.
bool ProcessMayRun(DWORD dwProcessId)
{
    if (dwProcessId == ::GetCurrentProcessId())
    {
        return true;
    }
    afx::KernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, dwProcessId));
    if (!process)
    {
        return ::GetLastError() != ERROR_INVALID_PARAMETER; // no process has that ID
    }
    return ::WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0;
}

// Removes the temporary files beside the file that writers left behind when
// their process was killed before the replace. A file of a process that still
// runs stays: its writer may yet use it.
void RemoveStaleTemporaries(const CString& strPath)
{
    const int nSlash = strPath.ReverseFind(L'\\');
    const CString strFolder = strPath.Left(nSlash + 1);
    const std::wstring strFileName = strPath.Mid(nSlash + 1).str();
    WIN32_FIND_DATAW find = {};
    afx::FindHandle search(::FindFirstFileW(strPath + L".*.tmp", &find));
    if (!search)
    {
        return;
    }
    do
    {
        const DWORD dwWriter = TemporaryWriter(find.cFileName, strFileName);
        if ((find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && dwWriter != 0 && !ProcessMayRun(dwWriter))
        {
            ::DeleteFileW(strFolder + find.cFileName);
        }
    } while (::FindNextFileW(search.get(), &find));
}

// Puts the bytes in the file's place in one step: they go to a temporary file
// in the same folder first, which then replaces the file. Whatever happens on
// the way (the process ends, the disk fills), the file holds either its old or
// its new content, never a part. False, the file untouched, when any step
// fails.
bool ReplaceWhole(const CString& strPath, const std::string& bytes)
{
    const CString strTemp = TemporaryName(strPath);
    afx::KernelHandle file(
        ::CreateFileW(strTemp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
    {
        return false;
    }
    // On the disk, and closed, before it takes the file's place.
    const bool bWritten = WriteAll(file.get(), bytes) && ::FlushFileBuffers(file.get());
    file.reset();
    bool bReplaced = false;
    for (int nTry = 0; bWritten && !bReplaced && nTry < kReplaceTries; ++nTry)
    {
        if (nTry > 0)
        {
            ::Sleep(kReplacePauseMs);
        }
        bReplaced = ::MoveFileExW(strTemp, strPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
        // Another program holds the file (or its folder entry); anything
        // else does not pass by waiting.
        const DWORD dwError = bReplaced ? ERROR_SUCCESS : ::GetLastError();
        if (dwError != ERROR_SHARING_VIOLATION && dwError != ERROR_ACCESS_DENIED)
        {
            break;
        }
    }
    if (!bReplaced)
    {
        ::DeleteFileW(strTemp);
    }
    return bReplaced;
}

// The whole file: byte-order mark, header and the entry lines (without their
// line ends), in one replace. Called with the writers' lock held.
bool WriteSchedule(const CString& strPath, const std::vector<CString>& lines)
{
    RemoveStaleTemporaries(strPath);
    CString strText = HeaderLine();
    for (const CString& strLine : lines)
    {
        strText += strLine + L"\n";
    }
    return ReplaceWhole(strPath, kUtf8Mark + ToFileBytes(strText));
}

// An entry line of _ExScheduleData without its line end.
CString WithoutLineEnd(const CString& strLine)
{
    return strLine.Right(1) == L"\n" ? strLine.Left(strLine.GetLength() - 1) : strLine;
}

} // namespace

CString CmAgicTV::_GetExScheduleName()
{
    CTollam tollam;
    return tollam.GetDatasFolder() + L"\\ExSchedule.dat";
}

CString CmAgicTV::_GetContinueDate(tagTVMRESERVEINFO* pInfo)
{
    const DWORD dwMask = pInfo->dwContinue & 0xFF;
    const SYSTEMTIME& st = pInfo->stStart;
    CString strKey;
    if (dwMask == 0)
    {
        strKey.Format(L"%4d/%02d/%02d_%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    }
    else
    {
        // The weekdays, Sunday first, and the start time: neither a date nor
        // the end of the repeat.
        strKey.Format(L"WEK%d%d%d%d%d%d%d_%02d:%02d", (dwMask >> 0) & 1, (dwMask >> 1) & 1, (dwMask >> 2) & 1,
                      (dwMask >> 3) & 1, (dwMask >> 4) & 1, (dwMask >> 5) & 1, (dwMask >> 6) & 1, st.wHour, st.wMinute);
    }
    return strKey;
}

CString CmAgicTV::_ExScheduleData(RESERVEINFO* pInfo)
{
    // Kind plus ID as one signed 32-bit number. A record read back from the
    // file holds the line's whole first column (kind plus the ID of then) as
    // its kind; only whether that reaches 20000 is the kind, else the ID would
    // be counted twice.
    const DWORD dwKind = pInfo->m_dwKind >= kKindHigh ? kKindHigh : 0;
    magictv::ScheduleEntry entry;
    entry.nKindAndID = static_cast<int>(dwKind + pInfo->m_tvmReserve.dwReserveID);
    entry.nChannel = static_cast<int>(pInfo->m_tvmReserve.ChannelInfo.dwChannel);
    entry.strDateKey = _GetContinueDate(&pInfo->m_tvmReserve);
    entry.strStation = pInfo->m_strStation;
    return magictv::FormatScheduleEntry(entry) + L"\n";
}

bool CmAgicTV::_GetExSchedule(RESERVEINFO* pInfo)
{
    pInfo->m_strStation.Empty();
    pInfo->m_dwKind = 0;
    magictv::ScheduleIndex index;
    if (index.Read(_GetExScheduleName()) != magictv::ScheduleIndex::ReadResult::Read || !index.HasHeader())
    {
        return false;
    }
    _LookUpExSchedule(index, pInfo);
    return true;
}

void CmAgicTV::_LookUpExSchedule(const magictv::ScheduleIndex& index, RESERVEINFO* pInfo)
{
    const magictv::ScheduleEntry* pEntry =
        index.Find(pInfo->m_tvmReserve.ChannelInfo.dwChannel, _GetContinueDate(&pInfo->m_tvmReserve));
    if (pEntry == nullptr)
    {
        pInfo->m_strStation.Empty();
        pInfo->m_dwKind = 0;
        return;
    }
    // The whole first column: kind plus the ID of when the line was written.
    pInfo->m_strStation = pEntry->strStation;
    pInfo->m_dwKind = static_cast<DWORD>(pEntry->nKindAndID);
}

enum class CmAgicTV::SweepOutcome : int
{
    Kept,       // kept: what the sweep keeps of the file
    NoFile,     // there is no file: nothing to keep
    Unreadable, // the file is there but cannot be read: nothing may replace it
};

namespace
{

// Whether the date key names a one-off reservation that began on a day before
// yesterday: whatever it was, it is over. A weekly key, or one that names no
// date, tells no end.
bool HasEnded(const CString& strDateKey, CTime tNow)
{
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0;
    if (std::swscanf(strDateKey.GetString(), L"%d/%d/%d_%d:%d", &nYear, &nMonth, &nDay, &nHour, &nMinute) != 5)
    {
        return false;
    }
    try
    {
        return CTime(nYear, nMonth, nDay, 0, 0, 0) + CTimeSpan(2 * 86400) <= tNow;
    }
    catch (const CAtlException&)
    {
        return false;
    }
}

} // namespace

CmAgicTV::SweepOutcome CmAgicTV::_SweepExSchedule(const CString& strPath, RESERVEINFO* pLeaveOut,
                                                  std::vector<CString>& kept)
{
    kept.clear();
    magictv::ScheduleIndex index;
    switch (index.Read(strPath))
    {
    case magictv::ScheduleIndex::ReadResult::Read:
        break;
    case magictv::ScheduleIndex::ReadResult::Missing:
        return SweepOutcome::NoFile;
    case magictv::ScheduleIndex::ReadResult::Unreadable:
    case magictv::ScheduleIndex::ReadResult::Foreign:
        // Another program holds it, the disk fails, or it is no file this
        // program can read: what it holds stays.
        return SweepOutcome::Unreadable;
    }
    const std::vector<magictv::ScheduleEntry>& entries = index.Entries();
    if (entries.empty())
    {
        return SweepOutcome::Kept;
    }

    // First the lines of the reservations that mAgicTV5 lists, in its order,
    // each with the reservation's current ID, input and key; pLeaveOut's
    // line goes (its caller writes it anew, or deleted it).
    const DWORD dwLeftOut = pLeaveOut != nullptr ? pLeaveOut->m_tvmReserve.dwReserveID : 0;
    std::vector<bool> listed(entries.size(), false);
    const WalkEnd end = _ForEachReservation(
        [&](RESERVEINFO* pWork)
        {
            const magictv::ScheduleEntry* pEntry =
                index.Find(pWork->m_tvmReserve.ChannelInfo.dwChannel, _GetContinueDate(&pWork->m_tvmReserve));
            if (pEntry == nullptr)
            {
                return true;
            }
            listed[static_cast<size_t>(pEntry - entries.data())] = true;
            pWork->m_strStation = pEntry->strStation;
            // Compared unsigned: a negative number counts as the high kind.
            pWork->m_dwKind = static_cast<DWORD>(pEntry->nKindAndID) < kKindHigh ? 0 : kKindHigh;
            if (!pWork->m_strStation.IsEmpty() && pWork->m_tvmReserve.dwReserveID != dwLeftOut)
            {
                kept.push_back(WithoutLineEnd(_ExScheduleData(pWork)));
            }
            return true;
        },
        [&]
        {
            kept.clear();
            listed.assign(entries.size(), false);
        },
        true);

    // Then the lines of reservations the listing lacks. mAgicTV5 answers a
    // busy call as it ends its list, so no listing proves a reservation gone:
    // such a line stays as it stands, unless it certainly names none any
    // more. It names no station; it repeats an earlier line of its input and
    // key; or a listing that can be trusted lacks it and it is pLeaveOut's or
    // names a one-off reservation that is over. A line lost would lose its
    // station for good; a line kept too long costs a line. Its ID tells
    // pLeaveOut's only then: mAgicTV5 may renumber its reservations, and a
    // line under pLeaveOut's ID may be that of another reservation, renumbered,
    // that a walk cut short did not list.
    //
    // A line written for pLeaveOut: its first column is the ID plus the
    // kind, 0 or kKindHigh.
    const auto namesLeftOut = [dwLeftOut](const magictv::ScheduleEntry& entry)
    {
        const long long llKindAndID = entry.nKindAndID;
        return dwLeftOut != 0 &&
               (llKindAndID == dwLeftOut || llKindAndID == dwLeftOut + static_cast<long long>(kKindHigh));
    };
    const bool bTrusted = end == WalkEnd::Listed;
    const CTime tNow = CTime::GetCurrentTime();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const magictv::ScheduleEntry& entry = entries[i];
        if (listed[i] || entry.strStation.IsEmpty() ||
            index.Find(static_cast<DWORD>(entry.nChannel), entry.strDateKey) != &entry ||
            (bTrusted && (namesLeftOut(entry) || HasEnded(entry.strDateKey, tNow))))
        {
            continue;
        }
        kept.push_back(index.Lines()[i]);
    }
    return SweepOutcome::Kept;
}

bool CmAgicTV::_RewriteExSchedule(RESERVEINFO* pLeaveOut,
                                  const std::function<bool(SweepOutcome, std::vector<CString>&)>& compose)
{
    m_scheduleWrite = ScheduleWrite::Written;
    const afx::NamedLock lock = TakeWriterLock();
    if (!lock.IsHeld())
    {
        m_scheduleWrite = ScheduleWrite::LeftAlone;
        return false;
    }
    const CString strPath = _GetExScheduleName();
    std::vector<CString> lines;
    const SweepOutcome outcome = _SweepExSchedule(strPath, pLeaveOut, lines);
    if (outcome == SweepOutcome::Unreadable)
    {
        m_scheduleWrite = ScheduleWrite::LeftAlone;
        return false;
    }
    if (!compose(outcome, lines))
    {
        return false;
    }
    if (!WriteSchedule(strPath, lines))
    {
        m_scheduleWrite = ScheduleWrite::NotReplaced;
        return false;
    }
    return true;
}

bool CmAgicTV::_SetExSchedule(RESERVEINFO* pInfo)
{
    m_scheduleWrite = ScheduleWrite::Written;
    if (pInfo->m_strStation.IsEmpty())
    {
        return false;
    }
    // One read and one replace: the sweep's lines, without the reservation's
    // old line, nor one of its input and key, and the new entry. No moment
    // comes between the two where the file lacks both, and no other writer
    // comes between them.
    return _RewriteExSchedule(
        pInfo,
        [&](SweepOutcome, std::vector<CString>& lines)
        {
            const DWORD dwChannel = pInfo->m_tvmReserve.ChannelInfo.dwChannel;
            const CString strDateKey = _GetContinueDate(&pInfo->m_tvmReserve);
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [&](const CString& strLine)
                                       { return magictv::ParseScheduleEntry(strLine).IsFor(dwChannel, strDateKey); }),
                        lines.end());
            lines.push_back(WithoutLineEnd(_ExScheduleData(pInfo)));
            return true;
        });
}

bool CmAgicTV::_DeleteExSchedule(RESERVEINFO* pLeaveOut)
{
    m_scheduleWrite = ScheduleWrite::Written;
    if (!m_bOpen)
    {
        return false;
    }
    // A file that is missing is made with its header alone, though there was
    // nothing to rewrite.
    SweepOutcome swept = SweepOutcome::NoFile;
    const bool bWritten = _RewriteExSchedule(pLeaveOut,
                                             [&](SweepOutcome outcome, std::vector<CString>&)
                                             {
                                                 swept = outcome;
                                                 return true;
                                             });
    return bWritten && swept == SweepOutcome::Kept;
}
