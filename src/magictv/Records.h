// mAgicTV5's records, exchanged byte for byte with TvpAcs.dll and TvmCtl.dll.
// Text in them is narrow, in the system's ANSI code page, zero-terminated
// within its array; times are broken-down local time. The layouts are the
// vendor's: every field sits at its natural alignment, so no packing is
// needed, and the assertions below keep it that way on every compiler.
#pragma once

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
