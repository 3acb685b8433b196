#include "magictv/RecordWalk.h"

namespace magictv
{

bool RecordWalk::Take(DWORD dwPosition)
{
    if (m_bCut || m_positions.size() >= kMaxRecords || !m_positions.insert(dwPosition).second)
    {
        m_bCut = true;
        return false;
    }
    return true;
}

} // namespace magictv
