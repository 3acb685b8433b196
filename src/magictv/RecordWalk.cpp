/*
 * Stops a walk that repeats or overruns, and spaces walks apart.
 */
#include "magictv/RecordWalk.h"

namespace magictv
{

void PauseBetweenWalks()
{
    ::Sleep(300);
}

bool RecordWalk::Take(DWORD dwPosition, ULONGLONG ullRecord)
{
    // The bound is tested before inserting, so m_seen never outgrows kMaxRecords.
    if (m_bCut || m_seen.size() >= kMaxRecords || !m_seen.insert(Seen{dwPosition, ullRecord}).second)
    {
        m_bCut = true;
        return false;
    }
    return true;
}

} // namespace magictv
