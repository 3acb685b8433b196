// ExSchedule.dat read once: its entry lines, each taken apart, and an index
// from a reservation's input and date key to the first line that names them.
// A list building, a read-back and a sweep each read the file once through
// this and look every reservation up in it.
//
// The file is written by the family's other tools too: this is where its
// bytes from outside are read. It is portable (the layer's one part that
// builds on the host), so that the host tests it and fuzzes it.
#pragma once

#include "afx/String.h"
#include "afx/Types.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace magictv
{

// The first piece of the header: a file whose first line begins with it is
// read; what follows (version, character set) is not examined.
extern const wchar_t kScheduleHeaderName[];

// One entry line taken apart. Missing columns read as empty text and 0.
struct ScheduleEntry
{
    int nKindAndID = 0;
    int nChannel = 0;
    CString strDateKey;
    CString strStation;

    // The line is the reservation's: same input, same date key. Column 1 (the
    // ID of when it was written) does not count.
    bool IsFor(DWORD dwChannel, const CString& strKey) const
    {
        return static_cast<DWORD>(nChannel) == dwChannel && strDateKey == strKey;
    }
};

ScheduleEntry ParseScheduleEntry(const CString& strLine);
// The entry's line as the family writes it, without its line end: column 1
// and 2 as signed decimals of at least four digits (zero-padded), the date
// key, and the station between quotation marks (any in it written as they
// are, so that one followed by a comma ends the station when read back).
CString FormatScheduleEntry(const ScheduleEntry& entry);

class ScheduleIndex
{
public:
    enum class ReadResult
    {
        Read,
        Missing,    // no such file
        Unreadable, // there, but it cannot be opened or read
        // Read, but not a schedule file that can be read: its first line is
        // not the header (a second byte-order mark, UTF-16, a blank line, a
        // file half written), or its text is not UTF-8. It holds no entry
        // here, and no write may replace it: what it holds would be lost.
        Foreign,
    };
    // Reads the file whole and takes it apart as Parse does.
    ReadResult Read(const CString& strPath);
    // Takes the file's bytes apart: Read or Foreign. The byte-order mark is
    // skipped, lines end with LF or CR LF. A file without a byte (or with the
    // mark alone) counts as one without a header and without entries.
    ReadResult Parse(const std::string& bytes);

    bool HasHeader() const { return m_bHeader; }
    // The lines after the header, without their line ends, and the same lines
    // taken apart, in file order.
    const std::vector<CString>& Lines() const { return m_lines; }
    const std::vector<ScheduleEntry>& Entries() const { return m_entries; }

    // The first line for a reservation on this input with this date key: the
    // file's first matching line wins. Null when none names them.
    const ScheduleEntry* Find(DWORD dwChannel, const CString& strDateKey) const;

private:
    struct Key
    {
        DWORD dwChannel;
        std::wstring strDateKey;
        bool operator==(const Key& other) const
        {
            return dwChannel == other.dwChannel && strDateKey == other.strDateKey;
        }
    };
    struct KeyHash
    {
        size_t operator()(const Key& key) const
        {
            return std::hash<std::wstring>()(key.strDateKey) * 31 + key.dwChannel;
        }
    };

    void Clear();

    bool m_bHeader = false;
    std::vector<CString> m_lines;
    std::vector<ScheduleEntry> m_entries;
    std::unordered_map<Key, size_t, KeyHash> m_first;
};

} // namespace magictv
