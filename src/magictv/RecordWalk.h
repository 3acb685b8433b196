// A walk over one of mAgicTV5's lists (its reservations, its external
// inputs): a First call, then Next calls, sharing one position variable. A
// library that never ends its list must not hold the program: a walk takes at
// most kMaxRecords records and ends when a record comes back at a position it
// has had before. The position alone does not tell: mAgicTV5 need not move
// its variable from record to record, so a walk that stopped at the first
// position seen twice could drop every record after the first.
#pragma once

#include "afx/Types.h"

#include <unordered_set>

namespace magictv
{

class RecordWalk
{
public:
    static constexpr unsigned kMaxRecords = 500000;

    // Whether the record just fetched, the position now being dwPosition,
    // belongs to the walk. ullRecord tells the record from the others of its
    // list (a reservation's ID; an input's channel number and identifier).
    // Once false, the walk is over.
    bool Take(DWORD dwPosition, ULONGLONG ullRecord);
    // The walk was ended by its bound, not by the end of the list: what it
    // took is not the whole list.
    bool WasCut() const { return m_bCut; }

private:
    struct Seen
    {
        DWORD dwPosition;
        ULONGLONG ullRecord;
        bool operator==(const Seen& other) const
        {
            return dwPosition == other.dwPosition && ullRecord == other.ullRecord;
        }
    };
    struct SeenHash
    {
        size_t operator()(const Seen& seen) const
        {
            return std::hash<ULONGLONG>()(seen.ullRecord * 0x9E3779B97F4A7C15ULL ^ seen.dwPosition);
        }
    };

    std::unordered_set<Seen, SeenHash> m_seen;
    bool m_bCut = false;
};

} // namespace magictv
