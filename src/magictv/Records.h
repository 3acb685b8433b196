// The family's own records of a reservation: PROGRAMINFO, one programme or
// reservation in wide text and CTime values; KEYWORDINFO; and RESERVEINFO,
// mAgicTV5's record (magictv/VendorApi.h) with what mAgicTV5 cannot store for
// it.
#pragma once

#include "afx/Export.h"
#include "afx/Object.h"
#include "afx/String.h"
#include "afx/Time.h"
#include "afx/Types.h"
#include "magictv/VendorApi.h"

// One programme or reservation in the program's own terms. The family's tools
// share this record: the members this program does not use are kept, built,
// destroyed and copied like the others.
struct YORVANE_FAMILY_API PROGRAMINFO
{
    // Every number, flag and time 0, every string empty, m_nMode 1.
    PROGRAMINFO();
    ~PROGRAMINFO();
    // Copies every member but m_bExtra5, which stays with the target.
    PROGRAMINFO& operator=(const PROGRAMINFO& src);

    DWORD m_dwExtra1;
    DWORD m_dwReserveID; // mAgicTV5's reservation ID; 0 before it is reserved
    CTime m_tStart;
    CTime m_tEnd;
    // The station as the iEPG file spells it: the key of the preset table.
    // For a reservation read from mAgicTV5, what the schedule file keeps.
    CString m_strStation;
    CString m_strTitle;
    CString m_strDescription;
    DWORD m_dwGenre;          // mAgicTV5's numbering
    DWORD m_dwChannel;        // dwChannel of the input that records it
    CString m_strChannelName; // that input's name
    DWORD m_dwContinue;       // weekly repeat, laid out as dwContinue
    DWORD m_dwExtra2;
    CString m_strExtra1;
    int m_nDayGroup; // display group of a sorted list: 1, 2 or 3
    BYTE m_bExtra1;
    BYTE m_bExtra2;
    BYTE m_bExtra3;
    int m_nMode;
    bool m_bOption;
    bool m_bKindHigh; // the kind number is 20000 or more
    BYTE m_bExtra4;
    DWORD m_dwExtra3;
    DWORD m_dwExtra4;
    DWORD m_dwExtra5;
    DWORD m_dwExtra6;
    CString m_strExtra2;
    CString m_strExtra3;
    ULONGLONG m_ullExtra;
    BYTE m_bExtra5; // not copied by assignment
};

// A record of the family's shared set that this program never fills.
struct YORVANE_FAMILY_API KEYWORDINFO
{
    KEYWORDINFO();
    ~KEYWORDINFO();
    KEYWORDINFO& operator=(const KEYWORDINFO& src);

    DWORD m_dwKey1;
    DWORD m_dwKey2;
    DWORD m_dwKey3;
    DWORD m_dwKey4;
    CString m_strKey1;
    CString m_strKey2;
    CString m_strKey3;
    CString m_strKey4;
    BYTE m_bKey1;
    DWORD m_dwKey5;
    BYTE m_bKey2;
    BYTE m_bKey3;
};

// One mAgicTV5 reservation with the two things the family's schedule file
// keeps for it. The address of m_tvmReserve is what TvmCtl.dll receives.
class RESERVEINFO : public CObject
{
public:
    // An empty station and zero in every other member.
    RESERVEINFO();
    ~RESERVEINFO() override;
    // Copied member by member through CopyReserveInfo only.
    RESERVEINFO(const RESERVEINFO&) = delete;
    RESERVEINFO& operator=(const RESERVEINFO&) = delete;

    CString m_strStation;
    // 0 or 20000 when set from a PROGRAMINFO; read back from the schedule
    // file, the whole first column of its line (kind plus reservation ID).
    DWORD m_dwKind;
    tagTVMRESERVEINFO m_tvmReserve;
};

// Copies the station, the kind and the whole vendor record.
void CopyReserveInfo(const RESERVEINFO* pSrc, RESERVEINFO* pDst);

// The widths the family's tools rely on.
static_assert(sizeof(CTime) == 8, "CTime is signed 64-bit seconds");
static_assert(sizeof(PROGRAMINFO::m_bOption) == 1 && sizeof(PROGRAMINFO::m_bKindHigh) == 1, "one-byte flags");
static_assert(sizeof(PROGRAMINFO::m_ullExtra) == 8, "unsigned 64-bit");
static_assert(sizeof(RESERVEINFO::m_tvmReserve) == 2372, "the whole vendor record");
