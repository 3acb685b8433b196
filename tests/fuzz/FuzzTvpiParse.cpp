// The iEPG reader's parse of arbitrary bytes, as the text stream delivers them.
#include "iepg/TvpiFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        const CTvpiFile doc = CTvpiFile::FromText(data, size);
        // Nothing longer than the decoded text, and a programme never ends
        // before it starts.
        const int cchMax = static_cast<int>(CTvpiFile::kMaxChars) - 1;
        if (doc.m_strStation.GetLength() > cchMax || doc.m_strTitle.GetLength() > cchMax ||
            doc.m_strSubtitle.GetLength() > cchMax || doc.m_strDescription.GetLength() > cchMax)
        {
            __builtin_trap();
        }
        if (doc.m_tEnd < doc.m_tStart)
        {
            __builtin_trap();
        }
        if (doc.GetGenre() > 11)
        {
            __builtin_trap();
        }
    }
    catch (const CAtlException&)
    {
        // A date or time that cannot be read: the reader's one error.
    }
    return 0;
}
