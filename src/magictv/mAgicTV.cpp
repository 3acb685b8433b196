#include "magictv/mAgicTV.h"

#include "magictv/VendorApi.h"

#include "afx/Environment.h"
#include "afx/LibrarySearch.h"
#include "afx/TimingMarks.h"

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <utility>

namespace
{

// The window and message of the last Open, for the family's tools that want
// mAgicTV5's notifications posted to them.
std::atomic<HWND> s_hNotifyWnd{nullptr};
std::atomic<UINT> s_uNotifyMsg{0};

// No notification yet: set before every registration.
constexpr int kNoNotification = -1;
// The only code that means the reservation was made; its datum is the ID.
constexpr int kReservationMade = 2;

// The longest wait for mAgicTV5's answer to a registration. The environment
// variable YORVANE_REGISTRATION_WAIT_MS (milliseconds) shortens it, for tests
// that let a registration go unanswered; it cannot make the wait longer.
constexpr DWORD kRegistrationWaitMs = 10000;
const wchar_t kRegistrationWaitVariable[] = L"YORVANE_REGISTRATION_WAIT_MS";

// One registration at a time in the process, whichever CmAgicTV makes it:
// mAgicTV5's notification names no registration, so two that waited at once
// could take each other's answer. The registration that waits is armed with
// a token; the callback keeps a notification only while one is armed, so an
// answer that comes after its registration gave up is dropped, and one that
// comes while the next registration waits is checked against what that one
// asked for. TvmCtl.dll may call back on a thread of its own: the lock keeps
// the token, the code and its datum together.
SRWLOCK s_lockNotify = SRWLOCK_INIT;
unsigned long s_nArmedToken = 0; // 0: no registration waits
unsigned long s_nLastToken = 0;
int s_nNotifyCode = kNoNotification;
DWORD s_dwNotifyData = 0;

class NotifyLock
{
public:
    NotifyLock() { ::AcquireSRWLockExclusive(&s_lockNotify); }
    ~NotifyLock() { ::ReleaseSRWLockExclusive(&s_lockNotify); }
    NotifyLock(const NotifyLock&) = delete;
    NotifyLock& operator=(const NotifyLock&) = delete;
};

// Set by the callback when it keeps a notification: it ends the wait at once.
HANDLE NotifiedEvent()
{
    static const afx::KernelHandle s_notified(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    return s_notified.get();
}

void CALLBACK TvmNotifyProc(int nCode, DWORD dwData)
{
    {
        NotifyLock lock;
        if (s_nArmedToken != 0)
        {
            s_nNotifyCode = nCode;
            s_dwNotifyData = dwData;
            ::SetEvent(NotifiedEvent());
        }
    }

    // Only messages of the application range are posted: a caller that gives
    // a system or control message number gets nothing sent in its name.
    HWND hWnd = s_hNotifyWnd.load();
    UINT uMsg = s_uNotifyMsg.load();
    if (hWnd != nullptr && uMsg >= 0x8000)
    {
        ::PostMessageW(hWnd, uMsg, static_cast<WPARAM>(nCode), static_cast<LPARAM>(dwData));
    }
}

static_assert(std::is_same<decltype(TvmNotifyProc), tv::TvmNotifyFn>::value, "the callback's signature");

// A registration armed for the length of its call and its wait; its token is
// 0 when another registration was armed already.
class ArmedRegistration
{
public:
    ArmedRegistration()
    {
        NotifyLock lock;
        if (s_nArmedToken != 0)
        {
            return;
        }
        if (++s_nLastToken == 0)
        {
            ++s_nLastToken; // 0 stands for no registration
        }
        m_nToken = s_nArmedToken = s_nLastToken;
        s_nNotifyCode = kNoNotification;
        ::ResetEvent(NotifiedEvent());
    }
    ~ArmedRegistration()
    {
        if (m_nToken != 0)
        {
            NotifyLock lock;
            s_nArmedToken = 0;
        }
    }
    ArmedRegistration(const ArmedRegistration&) = delete;
    ArmedRegistration& operator=(const ArmedRegistration&) = delete;

    bool IsArmed() const { return m_nToken != 0; }

    // Drops a notification kept so far: one that came before the call it
    // would answer is another registration's late answer.
    void Clear() const
    {
        NotifyLock lock;
        if (s_nArmedToken == m_nToken)
        {
            s_nNotifyCode = kNoNotification;
            ::ResetEvent(NotifiedEvent());
        }
    }

    // The notification kept since the last call, if any.
    bool Take(int& nCode, DWORD& dwData) const
    {
        NotifyLock lock;
        if (s_nArmedToken != m_nToken || s_nNotifyCode == kNoNotification)
        {
            return false;
        }
        nCode = s_nNotifyCode;
        dwData = s_dwNotifyData;
        s_nNotifyCode = kNoNotification;
        return true;
    }

private:
    unsigned long m_nToken = 0;
};

// Sleeps until the notification comes, a message reaches this thread, or
// dwMs pass, then dispatches every message queued: the thread's windows (the
// new-reservation window among them) go on working while it waits. False when
// WM_QUIT came: it is posted again for the thread's own loop, and the wait
// ends.
bool WaitServingMessages(DWORD dwMs)
{
    HANDLE hNotified = NotifiedEvent();
    // Without the event the notification cannot wake the wait: look often.
    const DWORD dwWoken =
        hNotified != nullptr
            ? ::MsgWaitForMultipleObjectsEx(1, &hNotified, dwMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE)
            : ::MsgWaitForMultipleObjectsEx(0, nullptr, dwMs < 10 ? dwMs : 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (dwWoken == WAIT_FAILED)
    {
        ::Sleep(dwMs < 10 ? dwMs : 10);
    }
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

} // namespace

CmAgicTV::CmAgicTV()
    : m_hTvp(0), m_hTvm(0), m_pReserveList(nullptr), m_bOpen(false), m_bChangeCancelled(false), m_bListWhole(false),
      m_registration(Registration::NotMade)
{
}

CmAgicTV::~CmAgicTV()
{
    Close();
}

bool CmAgicTV::Open(HWND hWnd, UINT uMsg)
{
    afx::TimingMark("open");
    m_bOpen = false;
    s_hNotifyWnd.store(hWnd);
    s_uNotifyMsg.store(uMsg);

    // Beside the program or in mAgicTV5's folder on PATH; never from the
    // folder a browser started us in.
    afx::LibraryModule hTvpAcs = afx::LoadLibraryFromProgramOrPath(L"TvpAcs.dll");
    if (!hTvpAcs)
    {
        m_openFailure = OpenFailure::TvpAcsMissing;
        return false;
    }
    afx::LibraryModule hTvmCtl = afx::LoadLibraryFromProgramOrPath(L"TvmCtl.dll");
    if (!hTvmCtl)
    {
        m_openFailure = OpenFailure::TvmCtlMissing;
        return false;
    }
    m_hTvpAcs = std::move(hTvpAcs);
    m_hTvmCtl = std::move(hTvmCtl);
    // Every failure from here is mAgicTV5's refusal.
    m_openFailure = OpenFailure::Refused;

    // From here a failure leaves both libraries (and, after the TVP
    // connection, that connection) in place: Close releases them.
    auto pfnTvpOpen = tv::GetEntry<tv::TvpOpen>(m_hTvpAcs.get());
    if (pfnTvpOpen == nullptr)
    {
        return false;
    }
    // mAgicTV5 wants 0 as the second argument.
    if (pfnTvpOpen(&m_hTvp, 0) != 0)
    {
        m_hTvp = 0;
        return false;
    }

    auto pfnTvmOpen = tv::GetEntry<tv::TvmOpen>(m_hTvmCtl.get());
    if (pfnTvmOpen == nullptr)
    {
        return false;
    }
    if (pfnTvmOpen(&m_hTvm, TvmNotifyProc) != 0)
    {
        m_hTvm = 0;
        return false;
    }

    m_bOpen = true;
    m_openFailure = OpenFailure::None;
    afx::TimingMark("opened");
    return true;
}

void CmAgicTV::Close()
{
    _ClearReserve();
    m_seenReservations.clear();
    if (m_hTvpAcs)
    {
        // mAgicTV5's quirk: TVP closes through the address of its handle,
        // TVM (below) through the handle itself and a 0.
        auto pfnTvpClose = tv::GetEntry<tv::TvpClose>(m_hTvpAcs.get());
        if (m_hTvp != 0 && pfnTvpClose != nullptr)
        {
            pfnTvpClose(&m_hTvp);
        }
    }
    if (m_hTvmCtl)
    {
        auto pfnTvmClose = tv::GetEntry<tv::TvmClose>(m_hTvmCtl.get());
        if (m_hTvm != 0 && pfnTvmClose != nullptr)
        {
            pfnTvmClose(m_hTvm, 0);
        }
    }
    m_hTvpAcs.reset();
    m_hTvmCtl.reset();
    m_hTvp = 0;
    m_hTvm = 0;
    m_bOpen = false;
}

int CmAgicTV::GetNumOfExternalInput()
{
    if (!m_bOpen)
    {
        return 0;
    }
    auto pfnCount = tv::GetEntry<tv::TvpGetNumofEnableExternalInputs>(m_hTvpAcs.get());
    if (pfnCount == nullptr)
    {
        return 0;
    }
    // mAgicTV5 answers through the count; the call's own result says nothing
    // more, and a count it leaves untouched stays 0.
    int nCount = 0;
    pfnCount(m_hTvp, &nCount);
    return nCount;
}

CmAgicTV::ReadBack CmAgicTV::_ReadBackNotified(DWORD dwReserveID, const RESERVEINFO& asked, RESERVEINFO* pInfo)
{
    // A listing may show a new reservation a moment after its answer: it is
    // looked at again, a pause apart, for a bounded time.
    const ULONGLONG ullStart = ::GetTickCount64();
    for (;;)
    {
        bool bListed = false;
        bool bFits = false;
        _ForEachReservation(
            [&](RESERVEINFO* pWork)
            {
                if (pWork->m_tvmReserve.dwReserveID != dwReserveID)
                {
                    return true;
                }
                bListed = true;
                bFits = _FitsAsked(asked, pWork);
                _TakeFound(pWork, pInfo);
                return false;
            });
        if (bListed)
        {
            return bFits ? ReadBack::Fits : ReadBack::NotItsOwn;
        }
        if (::GetTickCount64() - ullStart >= kReadBackMs)
        {
            return ReadBack::NotListed;
        }
        ::Sleep(kReadBackPauseMs);
    }
}

// The one place where a reservation is created. It lives beside the
// notification callback, whose answer it waits for.
bool CmAgicTV::_SetReservation(RESERVEINFO* pReserve, bool bFlag)
{
    m_registration = Registration::NotMade;
    if (!m_bOpen)
    {
        return false;
    }

    RESERVEINFO defaults;
    if (!pReserve)
    {
        _ClerTvmReserveInfo(&defaults.m_tvmReserve);
        pReserve = &defaults;
    }

    auto pfnSet = tv::GetEntry<tv::TvmSetReservation>(m_hTvmCtl.get());
    if (!pfnSet)
    {
        return false;
    }
    // A registration asked for by a handler that runs inside another's wait
    // (a second import handed over meanwhile) is refused.
    const ArmedRegistration armed;
    if (!armed.IsArmed())
    {
        return false;
    }
    // The reservations mAgicTV5 holds before the call are not this
    // registration's, unless mAgicTV5 gave one of their IDs to the new one.
    // The trusted list just read serves when nothing has changed mAgicTV5's
    // list since; else it is read now. Without a list that can be trusted
    // there is no telling, and nothing is asked.
    std::vector<ListedReservation> before;
    if (m_bListedBeforeFresh)
    {
        before = m_listedBefore;
    }
    else if (_ForEachReservation(
                 [&](RESERVEINFO* pWork)
                 {
                     before.emplace_back(pWork->m_tvmReserve);
                     return true;
                 },
                 [&] { before.clear(); }) != WalkEnd::Listed)
    {
        m_registration = Registration::NotListed;
        return false;
    }
    m_bListedBeforeFresh = false;
    // Whatever was notified while the list was read answers no call of this
    // registration.
    armed.Clear();
    if (pfnSet(m_hTvm, bFlag ? 1 : 0, &pReserve->m_tvmReserve) != 0)
    {
        return false;
    }

    // mAgicTV5 answers through the notification, possibly from a thread of its
    // own. Wait for it, bounded by time, asleep between messages. The user
    // may have changed input, times or title in mAgicTV5's window: the
    // reservation is taken as mAgicTV5 stored it. A notification names no
    // registration: a code 2 under an ID held before the call is this one's
    // only when mAgicTV5 renumbered and the reservation under it is the
    // programme asked (else it is an earlier registration's late answer), and
    // any other code may be a late answer too, so the listing has the last
    // word.
    const CString strStation = pReserve->m_strStation;
    const DWORD dwKind = pReserve->m_dwKind;
    RESERVEINFO made;
    made.m_strStation = strStation;
    bool bMade = false;
    DWORD dwAsAskedID = 0;
    bool bAnswered = false;
    bool bQuit = false;
    const DWORD dwBound = afx::ShortenedBound(kRegistrationWaitVariable, kRegistrationWaitMs);
    const ULONGLONG ullStart = ::GetTickCount64();
    for (;;)
    {
        int nCode = kNoNotification;
        DWORD dwReserveID = 0;
        if (armed.Take(nCode, dwReserveID))
        {
            if (nCode != kReservationMade)
            {
                bAnswered = true;
                break;
            }
            // An ID held before the call is this registration's only when
            // mAgicTV5 renumbered its reservations and gave it to the
            // programme asked; a new one is this registration's, whatever
            // the user made of the programme in the window.
            const bool bHeld =
                std::any_of(before.begin(), before.end(),
                            [&](const ListedReservation& held) { return held.dwReserveID == dwReserveID; });
            RESERVEINFO named;
            named.m_strStation = strStation;
            const ReadBack readBack = _ReadBackNotified(dwReserveID, *pReserve, &named);
            if (readBack == ReadBack::Fits || (readBack == ReadBack::NotItsOwn && !bHeld))
            {
                CopyReserveInfo(&named, &made);
                bMade = true;
                break;
            }
            if (readBack == ReadBack::NotListed && !bHeld)
            {
                // A new ID that the listing does not show, however long it
                // was looked for: made, as far as anything tells.
                dwAsAskedID = dwReserveID;
                break;
            }
        }
        const ULONGLONG ullWaited = ::GetTickCount64() - ullStart;
        if (bQuit || ullWaited >= dwBound)
        {
            break;
        }
        bQuit = !WaitServingMessages(dwBound - static_cast<DWORD>(ullWaited));
    }
    if (bQuit && !bMade && dwAsAskedID == 0)
    {
        return false;
    }

    if (bMade)
    {
        m_registration = Registration::Made;
        CopyReserveInfo(&made, pReserve);
    }
    else if (dwAsAskedID != 0)
    {
        m_registration = Registration::MadeAsAsked;
        pReserve->m_tvmReserve.dwReserveID = dwAsAskedID;
    }
    else
    {
        // No answer that names the programme's reservation: a new one for
        // the programme, if one appeared. After an answer the listing may
        // lag behind it, and is looked at again for a moment. None at all is
        // what a cancel looks like.
        const ULONGLONG ullLook = ::GetTickCount64();
        NewReservation found = _FindNewReservation(before, *pReserve, &made);
        while (bAnswered && found == NewReservation::NoneNew && ::GetTickCount64() - ullLook < kReadBackMs)
        {
            ::Sleep(kReadBackPauseMs);
            found = _FindNewReservation(before, *pReserve, &made);
        }
        switch (found)
        {
        case NewReservation::Found:
            m_registration = Registration::Made;
            CopyReserveInfo(&made, pReserve);
            break;
        case NewReservation::NoneNew:
            return false;
        case NewReservation::NotItsOwn:
            m_registration = Registration::Unconfirmed;
            return false;
        }
    }
    pReserve->m_strStation = strStation;
    pReserve->m_dwKind = dwKind;
    _SetExSchedule(pReserve);
    return true;
}
