// Construction and copying of the family's records.
#include "magictv/Records.h"

#include <cstring>

// The strings are missing from the list because CString starts empty by itself; a number or flag
// added to the record must be added here, or it starts indeterminate.
PROGRAMINFO::PROGRAMINFO()
    : m_dwExtra1(0), m_dwReserveID(0), m_tStart(0), m_tEnd(0), m_dwGenre(0), m_dwChannel(0), m_dwContinue(0),
      m_dwExtra2(0), m_nDayGroup(0), m_bExtra1(0), m_bExtra2(0), m_bExtra3(0), m_nMode(1), m_bOption(false),
      m_bKindHigh(false), m_bExtra4(0), m_dwExtra3(0), m_dwExtra4(0), m_dwExtra5(0), m_dwExtra6(0), m_ullExtra(0),
      m_bExtra5(0)
{
}

PROGRAMINFO::~PROGRAMINFO() = default;

// A member added to the record must be added here too, or assignment silently drops it. Copy
// construction does not pass through here: the implicit copy constructor takes m_bExtra5 along as
// well.
PROGRAMINFO& PROGRAMINFO::operator=(const PROGRAMINFO& src)
{
    m_dwExtra1 = src.m_dwExtra1;
    m_dwReserveID = src.m_dwReserveID;
    m_tStart = src.m_tStart;
    m_tEnd = src.m_tEnd;
    m_strStation = src.m_strStation;
    m_strTitle = src.m_strTitle;
    m_strDescription = src.m_strDescription;
    m_dwGenre = src.m_dwGenre;
    m_dwChannel = src.m_dwChannel;
    m_strChannelName = src.m_strChannelName;
    m_dwContinue = src.m_dwContinue;
    m_dwExtra2 = src.m_dwExtra2;
    m_strExtra1 = src.m_strExtra1;
    m_nDayGroup = src.m_nDayGroup;
    m_bExtra1 = src.m_bExtra1;
    m_bExtra2 = src.m_bExtra2;
    m_bExtra3 = src.m_bExtra3;
    m_nMode = src.m_nMode;
    m_bOption = src.m_bOption;
    m_bKindHigh = src.m_bKindHigh;
    m_bExtra4 = src.m_bExtra4;
    m_dwExtra3 = src.m_dwExtra3;
    m_dwExtra4 = src.m_dwExtra4;
    m_dwExtra5 = src.m_dwExtra5;
    m_dwExtra6 = src.m_dwExtra6;
    m_strExtra2 = src.m_strExtra2;
    m_strExtra3 = src.m_strExtra3;
    m_ullExtra = src.m_ullExtra;
    // m_bExtra5 deliberately stays with the target: it belongs to the place
    // of the record (a sort exchanges contents, and it stays where it was).
    return *this;
}

KEYWORDINFO::KEYWORDINFO()
    : m_dwKey1(0), m_dwKey2(0), m_dwKey3(0), m_dwKey4(0), m_bKey1(0), m_dwKey5(0), m_bKey2(0), m_bKey3(0)
{
}

KEYWORDINFO::~KEYWORDINFO() = default;

// Unlike PROGRAMINFO's assignment, this one leaves no member out.
KEYWORDINFO& KEYWORDINFO::operator=(const KEYWORDINFO& src)
{
    m_dwKey1 = src.m_dwKey1;
    m_dwKey2 = src.m_dwKey2;
    m_dwKey3 = src.m_dwKey3;
    m_dwKey4 = src.m_dwKey4;
    m_strKey1 = src.m_strKey1;
    m_strKey2 = src.m_strKey2;
    m_strKey3 = src.m_strKey3;
    m_strKey4 = src.m_strKey4;
    m_bKey1 = src.m_bKey1;
    m_dwKey5 = src.m_dwKey5;
    m_bKey2 = src.m_bKey2;
    m_bKey3 = src.m_bKey3;
    return *this;
}

RESERVEINFO::RESERVEINFO() : m_dwKind(0)
{
    // Only the plain vendor record is cleared bytewise; clearing the whole object would destroy
    // the CString and the virtual table pointer.
    std::memset(&m_tvmReserve, 0, sizeof m_tvmReserve);
}

RESERVEINFO::~RESERVEINFO() = default;

// Both pointers must be valid and name different records, since memcpy allows no overlap.
void CopyReserveInfo(const RESERVEINFO* pSrc, RESERVEINFO* pDst)
{
    pDst->m_strStation = pSrc->m_strStation;
    // Copied unreduced: a kind read back as 20012 for ID 12 stays 20012, and _ExScheduleData later
    // counts it as 20000 before adding the ID.
    pDst->m_dwKind = pSrc->m_dwKind;
    std::memcpy(&pDst->m_tvmReserve, &pSrc->m_tvmReserve, sizeof pDst->m_tvmReserve);
}
