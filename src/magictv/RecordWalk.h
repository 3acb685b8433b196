// A walk over one of mAgicTV5's lists (its reservations, its external
// inputs): a First call, then Next calls, sharing one position variable. A
// library that never ends its list must not hold the program: a walk takes at
// most kMaxRecords records and ends when a record comes back at a position it
// has had before. The position alone does not tell: mAgicTV5 need not move
// its variable from record to record, so a walk that stopped at the first
// position seen twice could drop every record after the first.
#pragma once

#include "afx/Types.h"

#include <functional>
#include <unordered_set>
#include <vector>

namespace magictv
{

// The bound of WalkUntilAgreed, and its pause between two walks after the
// second: long enough for a busy mAgicTV5 to answer again.
constexpr int kAgreementWalks = 5;
void PauseBetweenWalks();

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

// How a list read by WalkUntilAgreed ended.
enum class Agreement : int
{
    Agreed,    // two walks in a row listed the same records, and accept took them
    Broken,    // a walk ended otherwise than at its list's end: its caller tells how
    Unsettled, // no two walks in a row agreed within the bound
};

// A list is read as mAgicTV5 lets it be read: any answer but 0 ends a walk,
// and a busy mAgicTV5 answers the same way in the middle of one, so one walk
// proves nothing. The list is walked until two walks in a row list the same
// keys and accept takes them (it may ask more, such as that none listed by an
// earlier walk is missing); walks after the second come after a pause, a few
// times in all (about a second). walk fills its vector, empty at each call,
// and answers false when it ended otherwise than at the list's end; restart
// comes before every walk but the first.
template <typename Key>
Agreement WalkUntilAgreed(const std::function<bool(std::vector<Key>&)>& walk,
                          const std::function<bool(const std::vector<Key>&)>& accept,
                          const std::function<void()>& restart = nullptr)
{
    std::vector<Key> listed;
    std::vector<Key> previous;
    for (int nWalk = 1; nWalk <= kAgreementWalks; ++nWalk)
    {
        if (nWalk > 1)
        {
            if (nWalk > 2)
            {
                PauseBetweenWalks();
            }
            if (restart)
            {
                restart();
            }
        }
        listed.clear();
        if (!walk(listed))
        {
            return Agreement::Broken;
        }
        if (nWalk > 1 && listed == previous && accept(listed))
        {
            return Agreement::Agreed;
        }
        previous.swap(listed);
    }
    return Agreement::Unsettled;
}

} // namespace magictv
