// The records of a reservation. mAgicTV5's own records come first, exchanged
// byte for byte with TvpAcs.dll and TvmCtl.dll: text in them is narrow, in the
// system's ANSI code page, zero-terminated within its array; times are
// broken-down local time. Their layouts are the vendor's: every field sits at
// its natural alignment, so no packing is needed, and the assertions keep it
// that way on every compiler. Then the family's own records: PROGRAMINFO, one
// programme or reservation in wide text and CTime values; KEYWORDINFO; and
// RESERVEINFO, a vendor record with what mAgicTV5 cannot store for it.
#pragma once

#include "afx/Export.h"
#include "afx/Object.h"
#include "afx/String.h"
#include "afx/Time.h"
#include "afx/Types.h"

#include <cstddef>

// One external input of the capture device.
struct tagTVCHANNELINFO
{
    WORD wReserved1;   // passed through unchanged
    WORD wChannelNo;   // channel number
    DWORD dwChannel;   // channel identifier: what the preset table maps a station to
    char szName[128];  // name of the input
    DWORD dwReserved3; // passed through unchanged
    WORD wReserved4;   // passed through unchanged
    WORD wReserved5;   // passed through unchanged
};

// One recording reservation.
struct tagTVMRESERVEINFO
{
    DWORD dwReserveID; // assigned by mAgicTV5
    DWORD dwReserved;  // passed through unchanged
    tagTVCHANNELINFO ChannelInfo;
    SYSTEMTIME stStart; // local time
    SYSTEMTIME stEnd;   // local time
    DWORD dwMode;
    char szTitle[128];
    char szDescription[2048];
    // Weekly repeat: byte 0 the weekday mask (bit 0 Sunday to bit 6 Saturday,
    // 0 for a one-off reservation); bytes 1 to 3 the last date of the repeat
    // as year - 1970, month and day.
    DWORD dwContinue;
    BYTE bReserved1; // passed through unchanged
    BYTE bOption;    // 0 or 1
    BYTE bGenre;
    BYTE bReserved2; // passed through unchanged
};

static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is eight WORDs");

static_assert(sizeof(tagTVCHANNELINFO) == 144, "tagTVCHANNELINFO is 144 bytes");
static_assert(offsetof(tagTVCHANNELINFO, wReserved1) == 0, "tagTVCHANNELINFO layout");
static_assert(offsetof(tagTVCHANNELINFO, wChannelNo) == 2, "tagTVCHANNELINFO layout");
static_assert(offsetof(tagTVCHANNELINFO, dwChannel) == 4, "tagTVCHANNELINFO layout");
static_assert(offsetof(tagTVCHANNELINFO, szName) == 8, "tagTVCHANNELINFO layout");
static_assert(offsetof(tagTVCHANNELINFO, dwReserved3) == 136, "tagTVCHANNELINFO layout");
static_assert(offsetof(tagTVCHANNELINFO, wReserved4) == 140, "tagTVCHANNELINFO layout");
static_assert(offsetof(tagTVCHANNELINFO, wReserved5) == 142, "tagTVCHANNELINFO layout");

static_assert(sizeof(tagTVMRESERVEINFO) == 2372, "tagTVMRESERVEINFO is 2372 bytes");
static_assert(offsetof(tagTVMRESERVEINFO, dwReserveID) == 0, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, dwReserved) == 4, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, ChannelInfo) == 8, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, stStart) == 152, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, stEnd) == 168, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, dwMode) == 184, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, szTitle) == 188, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, szDescription) == 316, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, dwContinue) == 2364, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, bReserved1) == 2368, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, bOption) == 2369, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, bGenre) == 2370, "tagTVMRESERVEINFO layout");
static_assert(offsetof(tagTVMRESERVEINFO, bReserved2) == 2371, "tagTVMRESERVEINFO layout");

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
