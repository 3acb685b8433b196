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
// opened, used and closed within each call; nothing is cached.
//
// The family's tools share the file. It is read with full sharing, so that a
// tool holding it open does not make a read fail, and it is only ever written
// whole: the new content goes to a temporary file beside it, which then
// replaces it. Whatever ends the process, the file holds its old content or
// its new one, each with its byte-order mark and header.
#include "magictv/RecordWalk.h"
#include "magictv/VendorApi.h"
#include "magictv/mAgicTV.h"

#include "afx/CodePage.h"
#include "afx/RawFile.h"
#include "family/Tollam.h"
#include "moji/Decimal.h"
#include "moji/Moji.h"

#include <cwchar>
#include <string>
#include <vector>

namespace
{

// The header, put together from its three pieces. A reader accepts any first
// line that begins with the first one.
const wchar_t kHeaderName[] = L"ExSchedule File";
const wchar_t kHeaderVersion[] = L"(2.0.0) ";
const wchar_t kHeaderCharset[] = L"charset=UTF-8";

const char kUtf8Mark[] = "\xEF\xBB\xBF";

// A kind number of 20000 or more marks the reservation as of the high kind.
constexpr DWORD kKindHigh = 20000;

CString HeaderLine()
{
    return CString(kHeaderName) + kHeaderVersion + kHeaderCharset + L"\n";
}

bool IsHeader(const CString& strLine)
{
    return strLine.Left(static_cast<int>(std::wcslen(kHeaderName))) == kHeaderName;
}

// Text as it goes to disk: UTF-8, every line feed written as CR LF.
std::string ToFileBytes(const CString& strText)
{
    CString strCrLf(strText);
    strCrLf.Replace(L"\n", L"\r\n");
    return afx::WideToUtf8(strCrLf.str());
}

enum class ReadResult
{
    Read,
    Missing,    // no such file
    Unreadable, // there, but it cannot be opened or read
};

// Every line of the file, without its line end; the byte-order mark is
// skipped. An empty file has no line.
ReadResult ReadLines(const CString& strPath, std::vector<CString>& lines)
{
    lines.clear();
    afx::RawFile file;
    if (!file.OpenForReading(strPath, afx::RawFile::Sharing::All))
    {
        return file.LastError() == ERROR_FILE_NOT_FOUND ? ReadResult::Missing : ReadResult::Unreadable;
    }
    std::string bytes;
    char buffer[4096];
    for (;;)
    {
        const long got = file.Read(buffer, sizeof buffer);
        if (got < 0)
        {
            return ReadResult::Unreadable;
        }
        if (got == 0)
        {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    file.Close();

    if (bytes.compare(0, 3, kUtf8Mark) == 0)
    {
        bytes.erase(0, 3);
    }
    const std::wstring text = afx::Utf8ToWide(bytes);
    size_t begin = 0;
    while (begin < text.size())
    {
        size_t end = text.find(L'\n', begin);
        if (end == std::wstring::npos)
        {
            end = text.size();
        }
        std::wstring line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == L'\r')
        {
            line.pop_back();
        }
        lines.emplace_back(line);
        begin = end + 1;
    }
    return ReadResult::Read;
}

// One entry line taken apart. Missing columns read as empty text and 0.
struct Entry
{
    int nKindAndID;
    int nChannel;
    CString strDateKey;
    CString strStation;
};

Entry ParseEntry(const CString& strLine)
{
    CMoji moji;
    CString strRest(strLine);
    Entry entry;
    entry.nKindAndID = moji::ReadDecimal(moji.SplitCSV(strRest));
    entry.nChannel = moji::ReadDecimal(moji.SplitCSV(strRest));
    entry.strDateKey = moji.SplitCSV(strRest);
    entry.strStation = moji.SplitCSV(strRest);
    return entry;
}

bool Matches(const Entry& entry, const tagTVMRESERVEINFO& record, const CString& strDateKey)
{
    return static_cast<DWORD>(entry.nChannel) == record.ChannelInfo.dwChannel && entry.strDateKey == strDateKey;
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

// Puts the bytes in the file's place in one step: they go to a temporary file
// in the same folder first, which then replaces the file. Whatever happens on
// the way (the process ends, the disk fills), the file holds either its old or
// its new content, never a part. False, the file untouched, when any step
// fails.
bool ReplaceWhole(const CString& strPath, const std::string& bytes)
{
    CString strTemp;
    strTemp.Format(L"%ls.%lu.%lu.tmp", strPath.GetString(), ::GetCurrentProcessId(), ::GetCurrentThreadId());
    HANDLE hFile = ::CreateFileW(strTemp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    // On the disk before it takes the file's place.
    const bool bWritten = WriteAll(hFile, bytes) && ::FlushFileBuffers(hFile);
    ::CloseHandle(hFile);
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
// line ends), in one replace.
bool WriteSchedule(const CString& strPath, const std::vector<CString>& lines)
{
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
    const DWORD dwKind = pInfo->m_dwKind >= 20000 ? 20000 : 0;
    const int nKindAndID = static_cast<int>(dwKind + pInfo->m_tvmReserve.dwReserveID);
    CString strLine;
    strLine.Format(L"%04d,%04d,%ls,\"%ls\"\n", nKindAndID, static_cast<int>(pInfo->m_tvmReserve.ChannelInfo.dwChannel),
                   _GetContinueDate(&pInfo->m_tvmReserve).GetString(), pInfo->m_strStation.GetString());
    return strLine;
}

bool CmAgicTV::_GetExSchedule(RESERVEINFO* pInfo)
{
    pInfo->m_strStation.Empty();
    pInfo->m_dwKind = 0;

    std::vector<CString> lines;
    if (ReadLines(_GetExScheduleName(), lines) != ReadResult::Read || lines.empty() || !IsHeader(lines[0]))
    {
        return false;
    }
    const CString strDateKey = _GetContinueDate(&pInfo->m_tvmReserve);
    for (size_t i = 1; i < lines.size(); ++i)
    {
        const Entry entry = ParseEntry(lines[i]);
        if (Matches(entry, pInfo->m_tvmReserve, strDateKey))
        {
            pInfo->m_strStation = entry.strStation;
            pInfo->m_dwKind = static_cast<DWORD>(entry.nKindAndID);
            break;
        }
    }
    return true;
}

enum class CmAgicTV::SweepOutcome : int
{
    Kept,       // kept: the entries of the reservations mAgicTV5 lists
    NoFile,     // there is no file: nothing to keep
    NotListed,  // mAgicTV5's list cannot be had: kept: every line as it stands
    Unreadable, // the file is there but cannot be read: nothing may replace it
};

CmAgicTV::SweepOutcome CmAgicTV::_SweepExSchedule(const CString& strPath, RESERVEINFO* pLeaveOut,
                                                  std::vector<CString>& kept)
{
    kept.clear();
    std::vector<CString> lines;
    switch (ReadLines(strPath, lines))
    {
    case ReadResult::Read:
        break;
    case ReadResult::Missing:
        return SweepOutcome::NoFile;
    case ReadResult::Unreadable:
        // Another program holds it, or the disk fails: what it holds stays.
        return SweepOutcome::Unreadable;
    }

    // Everything after a wrong header goes; so does the wrong header itself.
    if (lines.empty() || !IsHeader(lines[0]))
    {
        return SweepOutcome::Kept;
    }
    std::vector<Entry> entries;
    for (size_t i = 1; i < lines.size(); ++i)
    {
        entries.push_back(ParseEntry(lines[i]));
    }
    if (entries.empty())
    {
        return SweepOutcome::Kept;
    }

    // Without mAgicTV5's whole list there is no telling which lines belong to
    // no reservation: none goes.
    auto pfnFirst = m_bOpen ? tv::GetEntry<tv::TvmGetFirstReservation>(m_hTvmCtl) : nullptr;
    auto pfnNext = m_bOpen ? tv::GetEntry<tv::TvmGetNextReservation>(m_hTvmCtl) : nullptr;
    if (pfnFirst == nullptr || pfnNext == nullptr)
    {
        kept.assign(lines.begin() + 1, lines.end());
        return SweepOutcome::NotListed;
    }

    // The lines of the reservations that mAgicTV5 lists, in its order, each
    // with the reservation's current ID, input and key. A first call that
    // finds nothing is an empty list: every line goes.
    RESERVEINFO work;
    DWORD dwPosition = 0;
    magictv::RecordWalk walk;
    for (DWORD dwResult = pfnFirst(m_hTvm, &dwPosition, &work.m_tvmReserve); dwResult == 0 && walk.Take(dwPosition);
         dwResult = pfnNext(m_hTvm, &dwPosition, &work.m_tvmReserve))
    {
        const CString strDateKey = _GetContinueDate(&work.m_tvmReserve);
        for (const Entry& entry : entries)
        {
            if (!Matches(entry, work.m_tvmReserve, strDateKey))
            {
                continue;
            }
            work.m_strStation = entry.strStation;
            // Compared unsigned: a negative number counts as 20000 or more.
            work.m_dwKind = static_cast<DWORD>(entry.nKindAndID) < kKindHigh ? 0 : kKindHigh;
            const bool bLeftOut =
                pLeaveOut != nullptr && pLeaveOut->m_tvmReserve.dwReserveID == work.m_tvmReserve.dwReserveID;
            if (!work.m_strStation.IsEmpty() && !bLeftOut)
            {
                kept.push_back(WithoutLineEnd(_ExScheduleData(&work)));
            }
            break; // a later line for the same reservation is dropped
        }
    }
    if (walk.WasCut())
    {
        kept.assign(lines.begin() + 1, lines.end());
        return SweepOutcome::NotListed;
    }
    return SweepOutcome::Kept;
}

bool CmAgicTV::_SetExSchedule(RESERVEINFO* pInfo)
{
    if (pInfo->m_strStation.IsEmpty())
    {
        return false;
    }
    // One read and one replace: the sweep's lines, without the reservation's
    // old line (whatever its input and key were), and the new entry. No moment
    // comes between the two where the file lacks both.
    const CString strPath = _GetExScheduleName();
    std::vector<CString> kept;
    switch (_SweepExSchedule(strPath, pInfo, kept))
    {
    case SweepOutcome::Kept:
    case SweepOutcome::NoFile:
        break;
    case SweepOutcome::NotListed:
    {
        // Every line stays but one that this entry takes the place of.
        const CString strDateKey = _GetContinueDate(&pInfo->m_tvmReserve);
        std::vector<CString> others;
        for (const CString& strLine : kept)
        {
            if (!Matches(ParseEntry(strLine), pInfo->m_tvmReserve, strDateKey))
            {
                others.push_back(strLine);
            }
        }
        kept.swap(others);
        break;
    }
    case SweepOutcome::Unreadable:
        return false;
    }
    kept.push_back(WithoutLineEnd(_ExScheduleData(pInfo)));
    return WriteSchedule(strPath, kept);
}

bool CmAgicTV::_DeleteExSchedule(RESERVEINFO* pLeaveOut)
{
    if (!m_bOpen)
    {
        return false;
    }
    const CString strPath = _GetExScheduleName();
    std::vector<CString> kept;
    switch (_SweepExSchedule(strPath, pLeaveOut, kept))
    {
    case SweepOutcome::Kept:
        return WriteSchedule(strPath, kept);
    case SweepOutcome::NoFile:
        // Made with its header alone; there was nothing to rewrite.
        WriteSchedule(strPath, kept);
        return false;
    case SweepOutcome::NotListed:
    case SweepOutcome::Unreadable:
        break;
    }
    return false;
}
