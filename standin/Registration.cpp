#include "Registration.h"

#include "Dialogs.h"
#include "afx/Handles.h"
#include "magictv/VendorApi.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace standin
{

namespace
{

// An address inside this library, to hold a reference on it.
const int kAnchor = 0;

void LogCall(bool bLog, const char* pszEntry, const std::string& detail, DWORD dwResult)
{
    if (!bLog)
    {
        return;
    }
    Session session;
    char line[200];
    std::snprintf(line, sizeof line, "%s(%s) = %lu", pszEntry, detail.c_str(), static_cast<unsigned long>(dwResult));
    session.Log(line);
}

// One notification on its way: a thread waits until the entry point is about
// to return, then calls the callback of the connection, if the connection is
// still open (one closed meanwhile has given up its callback).
struct Pending
{
    HandleTable* pConnections = nullptr;
    DWORD hTvm = 0;
    bool bDeliver = false;
    int nCode = 0;
    DWORD dwData = 0;
    DWORD dwDelay = 0;  // milliseconds after the entry point returns
    bool bLate = false; // an earlier registration's answer goes first
    int nLateCode = 0;
    DWORD dwLateData = 0;
    afx::KernelHandle hReturned; // set when the entry point returns
    afx::LibraryModule hModule;  // the thread's reference on this library
};

DWORD WINAPI NotifyWhenReturned(LPVOID pParam)
{
    Pending* pending = static_cast<Pending*>(pParam);
    ::WaitForSingleObject(pending->hReturned.get(), INFINITE);
    void* pLate = nullptr;
    if (pending->bLate && pending->pConnections->Find(pending->hTvm, pLate) && pLate != nullptr)
    {
        reinterpret_cast<tv::TvmNotifyFn*>(pLate)(pending->nLateCode, pending->dwLateData);
    }
    if (pending->bDeliver && pending->dwDelay != 0)
    {
        ::Sleep(pending->dwDelay);
    }
    void* pData = nullptr;
    if (pending->bDeliver && pending->pConnections->Find(pending->hTvm, pData) && pData != nullptr)
    {
        reinterpret_cast<tv::TvmNotifyFn*>(pData)(pending->nCode, pending->dwData);
    }
    HMODULE hModule = pending->hModule.release();
    delete pending;
    // The library stays loaded while this thread runs in it, even if the
    // caller frees it meanwhile.
    ::FreeLibraryAndExitThread(hModule, 0);
    return 0;
}

// Started before anything is stored, so that a reservation is never made
// without the means to report it; lets its thread go when destroyed, at the
// very end of the entry point, with or without a notification to deliver.
class Notifier
{
public:
    Notifier() = default;
    ~Notifier()
    {
        if (m_pending != nullptr)
        {
            // The thread owns the notification from here on.
            HANDLE hReturned = m_pending->hReturned.get();
            m_pending = nullptr;
            ::SetEvent(hReturned);
        }
    }
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    bool Start(HandleTable& connections, DWORD hTvm)
    {
        std::unique_ptr<Pending> pending(new Pending);
        pending->pConnections = &connections;
        pending->hTvm = hTvm;
        pending->hReturned.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!pending->hReturned || !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                                         reinterpret_cast<LPCWSTR>(&kAnchor), pending->hModule.put()))
        {
            return false;
        }
        const afx::KernelHandle thread(::CreateThread(nullptr, 0, NotifyWhenReturned, pending.get(), 0, nullptr));
        if (!thread)
        {
            return false;
        }
        m_pending = pending.release();
        return true;
    }

    void Deliver(int nCode, DWORD dwData, DWORD dwDelay)
    {
        m_pending->bDeliver = true;
        m_pending->nCode = nCode;
        m_pending->dwData = dwData;
        m_pending->dwDelay = dwDelay;
    }

    void DeliverLate(int nCode, DWORD dwData)
    {
        m_pending->bLate = true;
        m_pending->nLateCode = nCode;
        m_pending->dwLateData = dwData;
    }

private:
    Pending* m_pending = nullptr;
};

// A time moved by whole minutes; a time that is no date stays as it is.
void MoveMinutes(SYSTEMTIME& st, int nMinutes)
{
    FILETIME ft;
    if (nMinutes == 0 || !::SystemTimeToFileTime(&st, &ft))
    {
        return;
    }
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(nMinutes) * 60 * 10000000LL);
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME moved;
    if (::FileTimeToSystemTime(&ft, &moved))
    {
        moved.wDayOfWeek = st.wDayOfWeek;
        st = moved;
    }
}

// What the user changed in "新規予約" before OK, by the switches the call
// found; the input comes from the scene as it is now.
void ApplyUserEdits(const Switches& sw, const State& current, Reservation& reservation)
{
    if (sw.dwEditInput != 0)
    {
        for (const Input& input : current.inputs)
        {
            if (input.channel.dwChannel == sw.dwEditInput)
            {
                reservation.channel = input.channel;
                break;
            }
        }
    }
    MoveMinutes(reservation.stStart, sw.nEditShift);
    MoveMinutes(reservation.stEnd, sw.nEditShift + sw.nEditEnd);
    if (!sw.strEditTitle.empty())
    {
        reservation.strTitle = sw.strEditTitle;
    }
    if (sw.bEditMonth != 0)
    {
        reservation.stStart.wMonth = sw.bEditMonth;
        reservation.stEnd.wMonth = sw.bEditMonth;
    }
}

// Reads the scene for a call, under the lock, and honours a failing-call
// switch. False with the answer in dwResult when the call ends here.
bool BeginCall(const char* pszEntry, State& state, bool& bLog, std::string& detail, DWORD& dwResult)
{
    Session session;
    if (!session.Load(state))
    {
        dwResult = kStateError;
        return false;
    }
    bLog = state.switches.bCallLog;
    if (FindFailingCall(state, pszEntry, dwResult))
    {
        detail += ", failing by switch";
        return false;
    }
    return true;
}

DWORD Register(HandleTable& connections, DWORD hTvm, DWORD dwFlag, const tagTVMRESERVEINFO* pInfo, Notifier& notifier,
               bool& bLog, std::string& detail)
{
    State state;
    DWORD dwResult = kOk;
    if (!BeginCall(tv::TvmSetReservation::Name, state, bLog, detail, dwResult))
    {
        return dwResult;
    }
    if (!connections.IsOpen(hTvm))
    {
        return kBadHandle;
    }
    Reservation reservation;
    if (pInfo == nullptr || !FromRecord(*pInfo, reservation))
    {
        return kBadArgument;
    }
    if (!notifier.Start(connections, hTvm))
    {
        return kNoWindow;
    }
    if (state.switches.dwLateNotify != 0)
    {
        DWORD dwLateData = 0;
        if (state.switches.dwLateNotify == 2)
        {
            for (const Reservation& held : state.reservations)
            {
                dwLateData = std::max(dwLateData, held.dwReserveID);
            }
        }
        notifier.DeliverLate(static_cast<int>(state.switches.dwLateNotify), dwLateData);
    }

    // Flag 0 registers without asking.
    bool bConfirmed = true;
    if (dwFlag != 0)
    {
        if (state.switches.dwWindowDelay != 0)
        {
            ::Sleep(state.switches.dwWindowDelay);
        }
        DialogOutcome outcome = ShowNewReservation(::GetActiveWindow(), reservation, state);
        if (outcome == DialogOutcome::Failed)
        {
            return kNoWindow;
        }
        bConfirmed = outcome == DialogOutcome::Ok;
        detail += bConfirmed ? ", OK" : ", cancelled";
    }
    // The answer follows the switches as the call found them.
    const Answer& answer = bConfirmed ? state.switches.registerOk : state.switches.registerCancel;
    if (answer.kind == Answer::Return)
    {
        return answer.dwCode;
    }

    DWORD dwNewID = 0;
    if (bConfirmed)
    {
        // Into the scene as it stands now: the window may have been up a while.
        Session session(Session::Access::Change);
        State current;
        if (!session.Load(current))
        {
            return kStateError;
        }
        dwNewID = current.dwNextID != 0 ? current.dwNextID : 1;
        while (FindReservation(current, dwNewID) != nullptr)
        {
            ++dwNewID;
        }
        if (dwFlag != 0)
        {
            ApplyUserEdits(state.switches, current, reservation);
        }
        reservation.dwReserveID = dwNewID;
        reservation.bStopped = false;
        reservation.dwHiddenUntil = 0;
        if (state.switches.dwListingDelay != 0)
        {
            // Never 0, which would show it at once.
            reservation.dwHiddenUntil = (::GetTickCount() + state.switches.dwListingDelay) | 1;
        }
        current.reservations.push_back(reservation);
        current.dwNextID = dwNewID + 1;
        if (state.switches.bIdsByStart)
        {
            dwNewID = NumberByStart(current, current.reservations.size() - 1);
        }
        if (!session.Save(current))
        {
            return kStateError;
        }
        detail += ", id " + std::to_string(dwNewID);
    }
    if (answer.kind == Answer::Notify)
    {
        notifier.Deliver(static_cast<int>(answer.dwCode), dwNewID, state.switches.dwNotifyDelay);
    }
    return kOk;
}

DWORD Change(HandleTable& connections, DWORD hTvm, DWORD dwReserveID, tagTVMRESERVEINFO* pInfo, bool& bLog,
             std::string& detail)
{
    State state;
    DWORD dwResult = kOk;
    if (!BeginCall(tv::TvmOpenModifyReservationDialog::Name, state, bLog, detail, dwResult))
    {
        return dwResult;
    }
    if (!connections.IsOpen(hTvm))
    {
        return kBadHandle;
    }
    if (pInfo == nullptr)
    {
        return kBadArgument;
    }
    if (FindReservation(state, dwReserveID) == nullptr)
    {
        return kNoMore;
    }
    Reservation reservation;
    if (!FromRecord(*pInfo, reservation))
    {
        return kBadArgument;
    }
    reservation.dwReserveID = dwReserveID;

    DialogOutcome outcome = ShowModifyReservation(::GetActiveWindow(), reservation, state);
    if (outcome == DialogOutcome::Failed)
    {
        return kNoWindow;
    }
    if (outcome == DialogOutcome::Cancel)
    {
        detail += ", cancelled";
        return kCancelled;
    }

    Session session(Session::Access::Change);
    State current;
    if (!session.Load(current))
    {
        return kStateError;
    }
    // Deleted while the window was up.
    Reservation* stored = FindReservation(current, dwReserveID);
    if (stored == nullptr)
    {
        return kNoMore;
    }
    reservation.bStopped = stored->bStopped;
    *stored = reservation;
    if (!session.Save(current))
    {
        return kStateError;
    }
    ToRecord(reservation, *pInfo);
    return kOk;
}

} // namespace

DWORD RegisterInWindow(HandleTable& connections, DWORD hTvm, DWORD dwFlag, const tagTVMRESERVEINFO* pInfo)
{
    // Declared first, so destroyed last: the notification follows the answer.
    Notifier notifier;
    bool bLog = false;
    std::string detail = std::to_string(dwFlag);
    DWORD dwResult = Register(connections, hTvm, dwFlag, pInfo, notifier, bLog, detail);
    LogCall(bLog, tv::TvmSetReservation::Name, detail, dwResult);
    return dwResult;
}

DWORD ChangeInWindow(HandleTable& connections, DWORD hTvm, DWORD dwReserveID, tagTVMRESERVEINFO* pInfo)
{
    bool bLog = false;
    std::string detail = std::to_string(dwReserveID);
    DWORD dwResult = Change(connections, hTvm, dwReserveID, pInfo, bLog, detail);
    LogCall(bLog, tv::TvmOpenModifyReservationDialog::Name, detail, dwResult);
    return dwResult;
}

} // namespace standin
