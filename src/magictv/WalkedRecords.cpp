/*
 * Splits each record around its description: the 316 bytes before it and the 8 after go into a
 * reusable slot, the text into one shared string, and CopyTo joins them again.
 */
#include "magictv/WalkedRecords.h"

#include <cstring>

namespace magictv
{

void WalkedRecords::Restart()
{
    m_nCount = 0;
    m_descriptions.clear();
}

void WalkedRecords::Add(const tagTVMRESERVEINFO& record)
{
    if (m_nCount == m_kept.size())
    {
        m_kept.emplace_back();
    }
    Kept& kept = m_kept[m_nCount++];
    const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(&record);
    std::memcpy(kept.before, pBytes, sizeof kept.before);
    std::memcpy(kept.after, pBytes + kAfterDescription, sizeof kept.after);
    // An offset, not a pointer: a later append may move the string's buffer.
    kept.nDescriptionAt = m_descriptions.size();
    kept.cbDescription = ::strnlen(record.szDescription, sizeof record.szDescription);
    m_descriptions.append(record.szDescription, kept.cbDescription);
}

void WalkedRecords::CopyTo(size_t nIndex, tagTVMRESERVEINFO& record) const
{
    // nIndex must be below Size(): slots past it may hold an earlier walk's record.
    const Kept& kept = m_kept[nIndex];
    unsigned char* pBytes = reinterpret_cast<unsigned char*>(&record);
    std::memcpy(pBytes, kept.before, sizeof kept.before);
    std::memcpy(pBytes + kAfterDescription, kept.after, sizeof kept.after);
    // The zeros supply the terminator that Add left out and clear the caller's old text.
    std::memset(record.szDescription, 0, sizeof record.szDescription);
    std::memcpy(record.szDescription, m_descriptions.data() + kept.nDescriptionAt, kept.cbDescription);
}

} // namespace magictv
