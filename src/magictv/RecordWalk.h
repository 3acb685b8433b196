// A walk over one of mAgicTV5's lists (its reservations, its external
// inputs): a First call, then Next calls, sharing one position variable that
// mAgicTV5 moves from record to record. A library that never ends its list
// must not hold the program: a walk takes at most kMaxRecords records and
// ends when the position comes back to a value it has had before.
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
    // belongs to the walk. Once false, the walk is over.
    bool Take(DWORD dwPosition);
    // The walk was ended by its bound, not by the end of the list: what it
    // took is not the whole list.
    bool WasCut() const { return m_bCut; }

private:
    std::unordered_set<DWORD> m_positions;
    bool m_bCut = false;
};

} // namespace magictv
