// The records of a walk over mAgicTV5's reservation list, kept until the walk
// that settles the list is known. Each is kept without the unused end of its
// description: that array is 2 KB, a description a few lines, and a list of a
// thousand reservations walked twice would otherwise copy and touch 5 MB
// that are never read. A record comes back with its description cut after
// its terminator; what follows the terminator is zero, and no reader of a
// record looks past it.
#pragma once

#include "magictv/VendorApi.h"

#include <cstddef>
#include <string>
#include <vector>

namespace magictv
{

class WalkedRecords
{
public:
    // A new walk: the records of the one before are dropped, and their room
    // is kept for this one.
    void Restart();
    void Add(const tagTVMRESERVEINFO& record);
    size_t Size() const { return m_nCount; }
    // The nIndex-th record taken since the last Restart, whole.
    void CopyTo(size_t nIndex, tagTVMRESERVEINFO& record) const;

private:
    static constexpr size_t kDescriptionAt = offsetof(tagTVMRESERVEINFO, szDescription);
    static constexpr size_t kAfterDescription = kDescriptionAt + sizeof(tagTVMRESERVEINFO::szDescription);

    struct Kept
    {
        unsigned char before[kDescriptionAt];
        unsigned char after[sizeof(tagTVMRESERVEINFO) - kAfterDescription];
        size_t nDescriptionAt; // in m_descriptions
        size_t cbDescription;  // without its terminator
    };

    std::vector<Kept> m_kept;
    size_t m_nCount = 0;
    // Every description of the walk, one after the other.
    std::string m_descriptions;
};

} // namespace magictv
