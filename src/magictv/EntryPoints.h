// The entry points of mAgicTV5's TvpAcs.dll and TvmCtl.dll: each one's
// exported name together with its signature, so that the name a caller
// fetches and the type it calls through cannot drift apart. All are stdcall
// and answer 0 for success unless noted. The first argument is the connection
// handle, except for the Open and Close calls of TvpAcs.dll and TvmCtl.dll's
// Open.
#pragma once

#include "magictv/Records.h"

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
