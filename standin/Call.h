// What every entry point of the stand-in does around its own work: take the
// lock, read the state (writing the default scene when there is none), honour
// a failing-call switch, check the connection handle, save what the call
// changed, and log the call; refuse a call made inside another thread's sent
// message, as mAgicTV5's do. Also what both libraries do when they load.
#pragma once

#include "Codes.h"
#include "Store.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace standin
{

// The body gets the state, sets bChanged when it changes it, may add a few
// words on its arguments to strDetail, and returns the answer. The state is
// the one kept between calls: a change is saved whatever the answer (a body
// changes the state only when it carries the call out, or counts a failure
// down). A change made to a state that another process has
// rewritten since it was read is made once more, on the state read again
// under the lock all processes share: a body that changes the state must do
// nothing else that cannot be done twice.
template <typename Body> DWORD RunCall(const char* pszEntry, Body body)
{
    // mAgicTV5's libraries talk to its service through COM, which refuses an
    // outgoing call from a thread that is handling a message another thread
    // sent and waits for (RPC_E_CANTCALLOUT_ININPUTSYNCCALL).
    if ((::InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_REPLIED)) == ISMEX_SEND)
    {
        return kInSentCall;
    }
    Session session;
    std::string detail;
    DWORD result = kOk;
    bool bLog = false;
    for (bool bLastTry = false;; bLastTry = true)
    {
        State* pState = session.Current();
        if (pState == nullptr)
        {
            return kStateError;
        }
        State& state = *pState;
        bLog = state.switches.bCallLog;
        detail.clear();
        if (FindFailingCall(state, pszEntry, result))
        {
            detail = "failing by switch";
            break;
        }
        bool changed = false;
        result = body(state, changed, detail);
        if (!changed)
        {
            break;
        }
        const Session::SaveResult saved =
            bLastTry ? (session.Save(state) ? Session::SaveResult::Saved : Session::SaveResult::Failed)
                     : session.SaveChange(state);
        if (saved == Session::SaveResult::Failed)
        {
            result = kStateError;
        }
        if (saved != Session::SaveResult::Stale)
        {
            break;
        }
    }
    if (bLog)
    {
        char line[160];
        std::snprintf(line, sizeof line, "%s(%s) = %lu", pszEntry, detail.c_str(), static_cast<unsigned long>(result));
        session.Log(line);
    }
    return result;
}

// The open connections of one library in this process: handle values the
// stand-in gave out, each with one pointer of data.
class HandleTable
{
public:
    explicit HandleTable(DWORD dwFirst) : m_dwNext(dwFirst) {}

    DWORD Open(void* pData)
    {
        Guard guard(m_lock);
        DWORD h = m_dwNext++;
        m_open.emplace_back(h, pData);
        return h;
    }
    bool Close(DWORD h)
    {
        Guard guard(m_lock);
        for (auto it = m_open.begin(); it != m_open.end(); ++it)
        {
            if (it->first == h)
            {
                m_open.erase(it);
                return true;
            }
        }
        return false;
    }
    bool IsOpen(DWORD h)
    {
        Guard guard(m_lock);
        for (const auto& entry : m_open)
        {
            if (entry.first == h)
            {
                return true;
            }
        }
        return false;
    }
    // The data of an open connection; false when it is not open.
    bool Find(DWORD h, void*& pData)
    {
        Guard guard(m_lock);
        for (const auto& entry : m_open)
        {
            if (entry.first == h)
            {
                pData = entry.second;
                return true;
            }
        }
        return false;
    }
    // The data of the connection opened last, or null when none is open.
    void* Latest()
    {
        Guard guard(m_lock);
        return m_open.empty() ? nullptr : m_open.back().second;
    }

private:
    class Guard
    {
    public:
        explicit Guard(SRWLOCK& lock) : m_lock(lock) { ::AcquireSRWLockExclusive(&m_lock); }
        ~Guard() { ::ReleaseSRWLockExclusive(&m_lock); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        SRWLOCK& m_lock;
    };

    SRWLOCK m_lock = SRWLOCK_INIT;
    DWORD m_dwNext;
    std::vector<std::pair<DWORD, void*>> m_open;
};

// RunCall for an entry point that works on an open connection: a handle this
// library did not give out, or has closed, is answered kBadHandle.
template <typename Body> DWORD RunConnectedCall(const char* pszEntry, HandleTable& connections, DWORD h, Body body)
{
    return RunCall(pszEntry, [&](State& state, bool& changed, std::string& detail)
                   { return connections.IsOpen(h) ? body(state, changed, detail) : kBadHandle; });
}

// Each library's DllMain: a switch of the state makes it refuse to load, as if
// it were missing.
inline BOOL AttachUnlessRefused(HINSTANCE hInstance, DWORD dwReason, bool Switches::*pRefuse)
{
    if (dwReason == DLL_PROCESS_ATTACH)
    {
        ::DisableThreadLibraryCalls(hInstance);
        const State* pState = PeekState();
        if (pState != nullptr && pState->switches.*pRefuse)
        {
            return FALSE;
        }
    }
    return TRUE;
}

} // namespace standin
