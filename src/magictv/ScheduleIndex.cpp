#include "magictv/ScheduleIndex.h"

#include "afx/CodePage.h"
#include "afx/RawFile.h"
#include "moji/Decimal.h"
#include "moji/Moji.h"

#include <algorithm>

namespace magictv
{

const wchar_t kScheduleHeaderName[] = L"ExSchedule File";

namespace
{

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool IsHeader(const std::wstring& line)
{
    return line.compare(0, std::wstring::traits_type::length(kScheduleHeaderName), kScheduleHeaderName) == 0;
}

} // namespace

ScheduleEntry ParseScheduleEntry(const CString& strLine)
{
    CMoji moji;
    CString strRest(strLine);
    ScheduleEntry entry;
    entry.nKindAndID = moji::ReadDecimal(moji.SplitCSV(strRest));
    entry.nChannel = moji::ReadDecimal(moji.SplitCSV(strRest));
    entry.strDateKey = moji.SplitCSV(strRest);
    entry.strStation = moji.SplitCSV(strRest);
    return entry;
}

CString FormatScheduleEntry(const ScheduleEntry& entry)
{
    CString strLine;
    strLine.Format(L"%04d,%04d,%ls,\"%ls\"", entry.nKindAndID, entry.nChannel, entry.strDateKey.GetString(),
                   entry.strStation.GetString());
    return strLine;
}

ScheduleIndex::ReadResult ScheduleIndex::Read(const CString& strPath)
{
    Clear();

    // Read with full sharing: a tool of the family holding the file open does
    // not make the read fail.
    afx::RawFile file;
    if (!file.OpenForReading(strPath, afx::RawFile::Sharing::All))
    {
        return file.NotFound() ? ReadResult::Missing : ReadResult::Unreadable;
    }
    std::string bytes;
    char buffer[65536];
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
    return Parse(bytes);
}

ScheduleIndex::ReadResult ScheduleIndex::Parse(const std::string& bytes)
{
    Clear();

    const size_t skip = bytes.compare(0, 3, kUtf8Mark) == 0 ? 3 : 0;
    if (bytes.size() == skip)
    {
        return ReadResult::Read;
    }
    // Read as UTF-8 anyway, the text would come back with U+FFFD in place of
    // what could not be read, and be written back so.
    const std::string utf8 = bytes.substr(skip);
    if (!afx::IsUtf8(utf8))
    {
        return ReadResult::Foreign;
    }
    const std::wstring text = afx::Utf8ToWide(utf8);
    bool bFirst = true;
    for (size_t begin = 0; begin < text.size();)
    {
        size_t end = text.find(L'\n', begin);
        if (end == std::wstring::npos)
        {
            end = text.size();
        }
        size_t length = end - begin;
        if (length > 0 && text[end - 1] == L'\r')
        {
            --length;
        }
        // The family's tools read a line as a C string, which ends at a NUL:
        // so does the line here. Kept, a NUL would not survive the line being
        // written anew (the station cut there), nor a comparison.
        std::wstring line = text.substr(begin, length);
        line.resize(std::min(line.size(), line.find(L'\0')));
        begin = end + 1;
        if (bFirst)
        {
            bFirst = false;
            m_bHeader = IsHeader(line);
            if (!m_bHeader)
            {
                return ReadResult::Foreign;
            }
            continue;
        }
        m_lines.emplace_back(line);
        m_entries.push_back(ParseScheduleEntry(m_lines.back()));
        const ScheduleEntry& entry = m_entries.back();
        m_first.emplace(Key{static_cast<DWORD>(entry.nChannel), entry.strDateKey.str()}, m_entries.size() - 1);
    }
    return ReadResult::Read;
}

void ScheduleIndex::Clear()
{
    m_bHeader = false;
    m_lines.clear();
    m_entries.clear();
    m_first.clear();
}

const ScheduleEntry* ScheduleIndex::Find(DWORD dwChannel, const CString& strDateKey) const
{
    const auto found = m_first.find(Key{dwChannel, strDateKey.str()});
    return found != m_first.end() ? &m_entries[found->second] : nullptr;
}

} // namespace magictv
