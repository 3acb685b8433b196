// mAgicTV5's own interface, as its libraries TvpAcs.dll and TvmCtl.dll have
// it: the records they exchange byte for byte and their entry points. Text in
// the records is narrow, in the system's ANSI code page, zero-terminated within
// its array; times are broken-down local time. The layouts are the vendor's:
// every field sits at its natural alignment, so no packing is needed, and the
// assertions keep it that way on every compiler. Each entry point's exported
// name stands together with its signature, so that the name a caller fetches
// and the type it calls through cannot drift apart. All are stdcall and answer
// 0 for success unless noted; the first argument is the connection handle,
// except for the Open and Close calls of TvpAcs.dll and TvmCtl.dll's Open.
//
// Shared by CmAgicTV and the stand-in of the two libraries; it needs nothing
// but the platform's types.
#pragma once

#include <windows.h>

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

namespace tv
{

// The notification callback handed to TvmCtl.dll: a code and a datum.
typedef void(CALLBACK TvmNotifyFn)(int nCode, DWORD dwData);

#define TV_ENTRY(tag, name, result, params)                                                                            \
    struct tag                                                                                                         \
    {                                                                                                                  \
        typedef result(WINAPI Fn) params;                                                                              \
        static constexpr const char* Name = name;                                                                      \
    }

// TvpAcs.dll: external inputs and the station preset table.
TV_ENTRY(TvpOpen, "_TVP_Open@8", DWORD, (DWORD * phTvp, DWORD dwZero));
TV_ENTRY(TvpClose, "_TVP_Close@4", DWORD, (DWORD * phTvp));
TV_ENTRY(TvpGetAreaCode, "_TVP_GetAreaCode@12", DWORD, (DWORD hTvp, int* pnArea, int* pnSecond));
TV_ENTRY(TvpGetNumofEnableExternalInputs, "_TVP_GetNumofEnableExternalInputs@8", DWORD, (DWORD hTvp, int* pnCount));
TV_ENTRY(TvpGetNumOfExternalPreset, "_TVP_GetNumOfExternalPreset@8", DWORD, (DWORD hTvp, int* pnCount));
TV_ENTRY(TvpGetFirstExternalInfo, "_TVP_GetFirstExternalInfo@12", DWORD,
         (DWORD hTvp, DWORD* pdwPosition, tagTVCHANNELINFO* pInfo));
TV_ENTRY(TvpGetNextExternalInfo, "_TVP_GetNextExternalInfo@12", DWORD,
         (DWORD hTvp, DWORD* pdwPosition, tagTVCHANNELINFO* pInfo));
// The name buffer must hold more than 128 bytes; the value is not meaningful.
TV_ENTRY(TvpGetExternalPresetFromIndex, "_TVP_GetExternalPresetFromIndex@16", DWORD,
         (DWORD hTvp, DWORD dwIndex, char* pszName, DWORD* pdwValue));
// Answers 5 for a station that is not in the table.
TV_ENTRY(TvpGetExternalPreset, "_TVP_GetExternalPreset@12", DWORD,
         (DWORD hTvp, const char* pszStation, DWORD* pdwChannel));

// TvmCtl.dll: recording reservations.
TV_ENTRY(TvmOpen, "_TVM_Open@8", DWORD, (DWORD * phTvm, TvmNotifyFn* pfnNotify));
TV_ENTRY(TvmClose, "_TVM_Close@8", DWORD, (DWORD hTvm, DWORD dwZero));
TV_ENTRY(TvmGetFirstReservation, "_TVM_GetFirstReservation@12", DWORD,
         (DWORD hTvm, DWORD* pdwPosition, tagTVMRESERVEINFO* pInfo));
TV_ENTRY(TvmGetNextReservation, "_TVM_GetNextReservation@12", DWORD,
         (DWORD hTvm, DWORD* pdwPosition, tagTVMRESERVEINFO* pInfo));
// Answers 0 when the request is taken; the outcome follows as a notification.
TV_ENTRY(TvmSetReservation, "_TVM_SetReservation@12", DWORD, (DWORD hTvm, DWORD dwFlag, tagTVMRESERVEINFO* pInfo));
TV_ENTRY(TvmOpenModifyReservationDialog, "_TVM_OpenModifyReservationDialog@12", DWORD,
         (DWORD hTvm, DWORD dwReserveID, tagTVMRESERVEINFO* pInfo));
TV_ENTRY(TvmModifyReservation, "_TVM_ModifyReservation@12", DWORD,
         (DWORD hTvm, DWORD dwReserveID, tagTVMRESERVEINFO* pInfo));
TV_ENTRY(TvmModifyRunningReservation, "_TVM_ModifyRunningReservation@16", DWORD,
         (DWORD hTvm, DWORD dwOne, DWORD dwReserveID, tagTVMRESERVEINFO* pInfo));
TV_ENTRY(TvmStopReservation, "_TVM_StopReservation@12", DWORD, (DWORD hTvm, DWORD dwZero, DWORD dwReserveID));
TV_ENTRY(TvmDeleteReservation, "_TVM_DeleteReservation@8", DWORD, (DWORD hTvm, DWORD dwReserveID));

#undef TV_ENTRY

// Fetches an entry point from a loaded library by its exported name, typed
// with its signature; null when the library does not export it.
template <typename Entry> typename Entry::Fn* GetEntry(HMODULE hModule)
{
    FARPROC proc = hModule ? ::GetProcAddress(hModule, Entry::Name) : nullptr;
    // Through the generic function pointer type, which converts to any other
    // without a warning.
    return reinterpret_cast<typename Entry::Fn*>(reinterpret_cast<void (*)()>(proc));
}

} // namespace tv
