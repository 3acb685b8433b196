// The schedule file's reader over arbitrary bytes, the whole way: bytes, lines,
// entries, lookups. What it reads must survive the writes that follow a read:
// the lines written back as they are (when mAgicTV5's list cannot be had),
// and each entry written anew with its station (a sweep).
#include "afx/CodePage.h"
#include "magictv/ScheduleIndex.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

using magictv::ScheduleEntry;
using magictv::ScheduleIndex;

void Check(bool bHolds)
{
    if (!bHolds)
    {
        __builtin_trap();
    }
}

bool SameEntry(const ScheduleEntry& a, const ScheduleEntry& b)
{
    return a.nKindAndID == b.nKindAndID && a.nChannel == b.nChannel && a.strDateKey == b.strDateKey &&
           a.strStation == b.strStation;
}

// A date key of the writer's alphabet: of a one-off ("%4d/%02d/%02d_%02d:%02d")
// or a weekly reservation ("WEK%d%d%d%d%d%d%d_%02d:%02d").
bool WriterCouldMake(const CString& strKey)
{
    return strKey.str().find_first_not_of(L"0123456789/_: WEK") == std::wstring::npos;
}

// The file as the family writes it: byte-order mark, header, the lines, each
// ended by CR LF.
std::string FileOf(const std::vector<CString>& lines)
{
    std::wstring text = magictv::kScheduleHeaderName;
    text += L"(2.0.0) charset=UTF-8\r\n";
    for (const CString& strLine : lines)
    {
        text += strLine.str() + L"\r\n";
    }
    return "\xEF\xBB\xBF" + afx::WideToUtf8(text);
}

// The entries are the lines' own, in order, and every entry is found again by
// its input and date key: as the first line that has them.
void CheckIndex(const ScheduleIndex& index)
{
    const std::vector<CString>& lines = index.Lines();
    const std::vector<ScheduleEntry>& entries = index.Entries();
    Check(entries.size() == lines.size());
    std::map<std::pair<DWORD, std::wstring>, size_t> first;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        Check(lines[i].Find(L'\n') < 0);
        Check(SameEntry(entries[i], magictv::ParseScheduleEntry(lines[i])));
        const ScheduleEntry& entry = entries[i];
        const DWORD dwChannel = static_cast<DWORD>(entry.nChannel);
        const size_t nFirst = first.emplace(std::make_pair(dwChannel, entry.strDateKey.str()), i).first->second;
        Check(entry.IsFor(dwChannel, entry.strDateKey));
        Check(index.Find(dwChannel, entry.strDateKey) == &entries[nFirst]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScheduleIndex index;
    const ScheduleIndex::ReadResult result = index.Parse(std::string(reinterpret_cast<const char*>(data), size));
    Check(result == ScheduleIndex::ReadResult::Read || result == ScheduleIndex::ReadResult::Foreign);
    if (result != ScheduleIndex::ReadResult::Read || !index.HasHeader())
    {
        // Nothing is read from a file without its header.
        Check(index.Lines().empty() && index.Entries().empty());
        return 0;
    }
    CheckIndex(index);

    // Written back line for line, the file reads back the same.
    ScheduleIndex again;
    Check(again.Parse(FileOf(index.Lines())) == ScheduleIndex::ReadResult::Read && again.HasHeader());
    Check(again.Lines() == index.Lines());

    // Each entry written anew, as a sweep writes the line of a reservation it
    // keeps: the kind and ID, input and station read back as they were. The
    // key is the reservation's, made by the writer: the line's own key where
    // the writer could have made it.
    std::vector<ScheduleEntry> written;
    std::vector<CString> lines;
    for (const ScheduleEntry& entry : index.Entries())
    {
        ScheduleEntry rewritten = entry;
        if (!WriterCouldMake(rewritten.strDateKey))
        {
            rewritten.strDateKey = L"2009/04/05_21:00";
        }
        written.push_back(rewritten);
        lines.push_back(magictv::FormatScheduleEntry(rewritten));
    }
    ScheduleIndex rewritten;
    Check(rewritten.Parse(FileOf(lines)) == ScheduleIndex::ReadResult::Read && rewritten.HasHeader());
    Check(rewritten.Lines() == lines);
    for (size_t i = 0; i < written.size(); ++i)
    {
        Check(SameEntry(rewritten.Entries()[i], written[i]));
    }
    CheckIndex(rewritten);
    return 0;
}
