// TvmCtl.dll of the stand-in: recording reservations, kept in the state file.
// Reservations are listed in the order of their IDs. The registration window
// and the change window live in Registration.cpp and Dialogs.cpp.
#include "Call.h"
#include "EntryNames.h"
#include "Helpers.h"
#include "Registration.h"
#include "afx/Handles.h"

#include <algorithm>
#include <type_traits>
#include <vector>

using namespace standin;

namespace
{

// TVM connections of this process, each with its notification callback.
HandleTable g_connections(0x544D0001);

// The reservation with the smallest ID above dwAfter (or the smallest of all
// when bFirst), or null. The kept state holds them in the order of their IDs.
const Reservation* FindNext(const State& state, bool bFirst, DWORD dwAfter)
{
    const std::vector<Reservation>& all = state.reservations;
    auto next = bFirst ? all.begin()
                       : std::upper_bound(all.begin(), all.end(), dwAfter,
                                          [](DWORD dwID, const Reservation& r) { return dwID < r.dwReserveID; });
    // One that the listing does not show yet is skipped.
    while (next != all.end() && IsHidden(*next))
    {
        ++next;
    }
    return next != all.end() ? &*next : nullptr;
}

// A listing call's answer: the reservation written, or the scene's answer at
// the end of the list.
DWORD WriteReservation(const State& state, const Reservation* r, DWORD* pdwPosition, tagTVMRESERVEINFO* pInfo)
{
    if (r == nullptr)
    {
        return state.switches.dwListEnd;
    }
    ToRecord(*r, *pInfo);
    // The position is the ID last written.
    *pdwPosition = r->dwReserveID;
    return kOk;
}

// Replaces a stored reservation by the record; it keeps its ID.
DWORD Replace(State& state, DWORD dwReserveID, const tagTVMRESERVEINFO* pInfo, bool& bChanged)
{
    if (pInfo == nullptr)
    {
        return kBadArgument;
    }
    Reservation* stored = FindReservation(state, dwReserveID);
    if (stored == nullptr)
    {
        return kNoMore;
    }
    Reservation replacement;
    if (!FromRecord(*pInfo, replacement))
    {
        return kBadArgument;
    }
    replacement.dwReserveID = dwReserveID;
    // A stop is no field of the record: a change keeps it.
    replacement.bStopped = stored->bStopped;
    *stored = replacement;
    bChanged = true;
    return kOk;
}

// Whether this listing call is refused as by a busy mAgicTV5.
bool ListingRefused(State& state, bool& changed, std::string& detail)
{
    Switches& sw = state.switches;
    if (!DrawBusy(sw.dwFailListingNext, sw.dwFailListingOneIn, sw.dwSeed, changed))
    {
        return false;
    }
    detail = "busy by switch";
    return true;
}

struct Notification
{
    tv::TvmNotifyFn* pfnNotify;
    int nCode;
    DWORD dwData;
};

DWORD WINAPI NotifyThread(LPVOID pParam)
{
    const Notification* n = static_cast<const Notification*>(pParam);
    n->pfnNotify(n->nCode, n->dwData);
    return 0;
}

// Calls the callback from a thread of its own, as mAgicTV5 may, and returns
// once it has been called: kOk, or kNoWindow when no thread can be made.
DWORD NotifyFromThread(tv::TvmNotifyFn* pfnNotify, int nCode, DWORD dwData)
{
    Notification notification = {pfnNotify, nCode, dwData};
    const afx::KernelHandle thread(::CreateThread(nullptr, 0, NotifyThread, &notification, 0, nullptr));
    if (!thread)
    {
        return kNoWindow;
    }
    ::WaitForSingleObject(thread.get(), INFINITE);
    return kOk;
}

} // namespace

extern "C"
{

    BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
    {
        return AttachUnlessRefused(hInstance, dwReason, &Switches::bRefuseTvmCtl);
    }

    DWORD WINAPI TVM_Open(DWORD* phTvm, tv::TvmNotifyFn* pfnNotify)
    {
        return RunCall(tv::TvmOpen::Name,
                       [&](State&, bool&, std::string&)
                       {
                           if (phTvm == nullptr)
                           {
                               return kBadArgument;
                           }
                           // The imported helper answers: the library loaded
                           // with its own folder's help.
                           if (TvmCoreMark() != kTvmCoreMark)
                           {
                               return kNoHelper;
                           }
                           *phTvm = g_connections.Open(reinterpret_cast<void*>(pfnNotify));
                           return kOk;
                       });
    }

    DWORD WINAPI TVM_Close(DWORD hTvm, DWORD dwZero)
    {
        return RunCall(tv::TvmClose::Name,
                       [&](State&, bool&, std::string& detail)
                       {
                           detail = std::to_string(dwZero);
                           return g_connections.Close(hTvm) ? kOk : kBadHandle;
                       });
    }

    DWORD WINAPI TVM_GetFirstReservation(DWORD hTvm, DWORD* pdwPosition, tagTVMRESERVEINFO* pInfo)
    {
        return RunConnectedCall(tv::TvmGetFirstReservation::Name, g_connections, hTvm,
                                [&](State& state, bool& changed, std::string& detail)
                                {
                                    if (pdwPosition == nullptr || pInfo == nullptr)
                                    {
                                        return kBadArgument;
                                    }
                                    void* pNotify = nullptr;
                                    if (state.switches.dwStrayNotify != 0 && g_connections.Find(hTvm, pNotify) &&
                                        pNotify != nullptr)
                                    {
                                        NotifyFromThread(reinterpret_cast<tv::TvmNotifyFn*>(pNotify),
                                                         static_cast<int>(state.switches.dwStrayNotify), 0);
                                    }
                                    if (ListingRefused(state, changed, detail))
                                    {
                                        return BusyAnswer(state);
                                    }
                                    return WriteReservation(state, FindNext(state, true, 0), pdwPosition, pInfo);
                                });
    }

    DWORD WINAPI TVM_GetNextReservation(DWORD hTvm, DWORD* pdwPosition, tagTVMRESERVEINFO* pInfo)
    {
        return RunConnectedCall(
            tv::TvmGetNextReservation::Name, g_connections, hTvm,
            [&](State& state, bool& changed, std::string& detail)
            {
                if (pdwPosition == nullptr || pInfo == nullptr)
                {
                    return kBadArgument;
                }
                if (ListingRefused(state, changed, detail))
                {
                    return BusyAnswer(state);
                }
                // A list that never ends: the last reservation again.
                if (state.switches.bRepeatNextReservation)
                {
                    return WriteReservation(state, FindReservation(state, *pdwPosition), pdwPosition, pInfo);
                }
                return WriteReservation(state, FindNext(state, false, *pdwPosition), pdwPosition, pInfo);
            });
    }

    // The two windows run inside the call, without the state lock.
    DWORD WINAPI TVM_SetReservation(DWORD hTvm, DWORD dwFlag, tagTVMRESERVEINFO* pInfo)
    {
        return RegisterInWindow(g_connections, hTvm, dwFlag, pInfo);
    }

    DWORD WINAPI TVM_OpenModifyReservationDialog(DWORD hTvm, DWORD dwReserveID, tagTVMRESERVEINFO* pInfo)
    {
        return ChangeInWindow(g_connections, hTvm, dwReserveID, pInfo);
    }

    DWORD WINAPI TVM_ModifyReservation(DWORD hTvm, DWORD dwReserveID, tagTVMRESERVEINFO* pInfo)
    {
        return RunConnectedCall(tv::TvmModifyReservation::Name, g_connections, hTvm,
                                [&](State& state, bool& changed, std::string& detail)
                                {
                                    detail = std::to_string(dwReserveID);
                                    return Replace(state, dwReserveID, pInfo, changed);
                                });
    }

    DWORD WINAPI TVM_ModifyRunningReservation(DWORD hTvm, DWORD dwOne, DWORD dwReserveID, tagTVMRESERVEINFO* pInfo)
    {
        return RunConnectedCall(tv::TvmModifyRunningReservation::Name, g_connections, hTvm,
                                [&](State& state, bool& changed, std::string& detail)
                                {
                                    detail = std::to_string(dwOne) + ", " + std::to_string(dwReserveID);
                                    // Nothing records here, so a running reservation is changed like any
                                    // other.
                                    return Replace(state, dwReserveID, pInfo, changed);
                                });
    }

    DWORD WINAPI TVM_StopReservation(DWORD hTvm, DWORD dwZero, DWORD dwReserveID)
    {
        return RunConnectedCall(tv::TvmStopReservation::Name, g_connections, hTvm,
                                [&](State& state, bool& changed, std::string& detail)
                                {
                                    detail = std::to_string(dwZero) + ", " + std::to_string(dwReserveID);
                                    // Nothing records here: stopping keeps the reservation and marks it
                                    // stopped, so that a test can see the stop.
                                    Reservation* stopped = FindReservation(state, dwReserveID);
                                    if (stopped == nullptr)
                                    {
                                        return kNoMore;
                                    }
                                    if (!stopped->bStopped)
                                    {
                                        stopped->bStopped = true;
                                        changed = true;
                                    }
                                    return kOk;
                                });
    }

    DWORD WINAPI TVM_DeleteReservation(DWORD hTvm, DWORD dwReserveID)
    {
        return RunConnectedCall(tv::TvmDeleteReservation::Name, g_connections, hTvm,
                                [&](State& state, bool& changed, std::string& detail)
                                {
                                    detail = std::to_string(dwReserveID);
                                    for (auto it = state.reservations.begin(); it != state.reservations.end(); ++it)
                                    {
                                        if (it->dwReserveID == dwReserveID)
                                        {
                                            state.reservations.erase(it);
                                            if (state.switches.bIdsByStart)
                                            {
                                                NumberByStart(state);
                                            }
                                            changed = true;
                                            return kOk;
                                        }
                                    }
                                    return kNoMore;
                                });
    }

    // Not one of mAgicTV5's entry points: exported by ordinal only, for tests.
    // Delivers a notification to the callback of the TVM connection opened last,
    // from a thread of its own as mAgicTV5 may, and returns when it has been
    // delivered: 0, or kBadHandle when no connection is open.
    DWORD WINAPI StandinNotify(int nCode, DWORD dwData)
    {
        auto pfnNotify = reinterpret_cast<tv::TvmNotifyFn*>(g_connections.Latest());
        if (pfnNotify == nullptr)
        {
            return kBadHandle;
        }
        return NotifyFromThread(pfnNotify, nCode, dwData);
    }

} // extern "C"

static_assert(std::is_same<decltype(TVM_Open), tv::TvmOpen::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVM_Close), tv::TvmClose::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVM_GetFirstReservation), tv::TvmGetFirstReservation::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVM_GetNextReservation), tv::TvmGetNextReservation::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVM_SetReservation), tv::TvmSetReservation::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVM_OpenModifyReservationDialog), tv::TvmOpenModifyReservationDialog::Fn>::value,
              "signature");
static_assert(std::is_same<decltype(TVM_ModifyReservation), tv::TvmModifyReservation::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVM_ModifyRunningReservation), tv::TvmModifyRunningReservation::Fn>::value,
              "signature");
static_assert(std::is_same<decltype(TVM_StopReservation), tv::TvmStopReservation::Fn>::value, "signature");
static_assert(std::is_same<decltype(TVM_DeleteReservation), tv::TvmDeleteReservation::Fn>::value, "signature");
