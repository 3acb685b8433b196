// The reservation list's elements. CObList holds CObject pointers; the list
// of CmAgicTV holds PROGRAMINFO records, which are no CObject: their pointers
// pass through the list's element type unchanged and come back as they went
// in, and nothing ever calls into them as a CObject. These two are the only
// casts between the two types.
#pragma once

#include "magictv/Records.h"

#include <vector>

namespace magictv
{

inline CObject* ToElement(PROGRAMINFO* pProgram)
{
    return reinterpret_cast<CObject*>(pProgram);
}

inline PROGRAMINFO* ToProgram(CObject* pElement)
{
    return reinterpret_cast<PROGRAMINFO*>(pElement);
}

// The records of a list, head to tail; none for no list.
inline std::vector<PROGRAMINFO*> ListedPrograms(const CObList* pList)
{
    std::vector<PROGRAMINFO*> programs;
    if (pList == nullptr)
    {
        return programs;
    }
    programs.reserve(static_cast<size_t>(pList->GetCount()));
    for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;)
    {
        programs.push_back(ToProgram(pList->GetNext(pos)));
    }
    return programs;
}

} // namespace magictv
