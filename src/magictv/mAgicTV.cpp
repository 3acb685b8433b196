#include "magictv/mAgicTV.h"

#include "magictv/EntryPoints.h"

#include "afx/LibrarySearch.h"

#include <atomic>
#include <type_traits>

namespace
{

// One set per process, shared by every CmAgicTV and the notification
// callback. TvmCtl.dll may call back on a thread of its own, so the code and
// its datum are published the way a waiting reader needs them: the datum is
// stored before the code, the code with release and read with acquire, so a
// reader that sees a new code also sees its datum.
std::atomic<HWND> s_hNotifyWnd{nullptr};
std::atomic<UINT> s_uNotifyMsg{0};
std::atomic<int> s_nNotifyCode{0};
std::atomic<DWORD> s_dwNotifyData{0};

void CALLBACK TvmNotifyProc(int nCode, DWORD dwData)
{
    s_dwNotifyData.store(dwData, std::memory_order_relaxed);
    s_nNotifyCode.store(nCode, std::memory_order_release);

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

// No notification yet: set before every registration.
constexpr int kNoNotification = -1;
// The only code that means the reservation was made; its datum is the ID.
constexpr int kReservationMade = 2;
// The wait for the notification is bounded by passes, not by time.
constexpr int kMaxPasses = 500000;

} // namespace

CmAgicTV::CmAgicTV()
    : m_hTvpAcs(nullptr), m_hTvmCtl(nullptr), m_hTvp(0), m_hTvm(0), m_pReserveList(nullptr), m_bOpen(false),
      m_bChangeCancelled(false)
{
}

CmAgicTV::~CmAgicTV()
{
    Close();
}

bool CmAgicTV::Open(HWND hWnd, UINT uMsg)
{
    m_bOpen = false;
    s_hNotifyWnd.store(hWnd);
    s_uNotifyMsg.store(uMsg);

    // Beside the program or in mAgicTV5's folder on PATH; never from the
    // folder a browser started us in.
    m_hTvpAcs = afx::LoadLibraryFromProgramOrPath(L"TvpAcs.dll");
    if (m_hTvpAcs == nullptr)
    {
        return false;
    }
    m_hTvmCtl = afx::LoadLibraryFromProgramOrPath(L"TvmCtl.dll");
    if (m_hTvmCtl == nullptr)
    {
        ::FreeLibrary(m_hTvpAcs);
        m_hTvpAcs = nullptr;
        return false;
    }

    // From here a failure leaves both libraries (and, after the TVP
    // connection, that connection) in place: Close releases them.
    auto pfnTvpOpen = tv::GetEntry<tv::TvpOpen>(m_hTvpAcs);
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

    auto pfnTvmOpen = tv::GetEntry<tv::TvmOpen>(m_hTvmCtl);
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
    return true;
}

void CmAgicTV::Close()
{
    _ClearReserve();
    if (m_hTvpAcs != nullptr)
    {
        // mAgicTV5's quirk: TVP closes through the address of its handle,
        // TVM (below) through the handle itself and a 0.
        auto pfnTvpClose = tv::GetEntry<tv::TvpClose>(m_hTvpAcs);
        if (m_hTvp != 0 && pfnTvpClose != nullptr)
        {
            pfnTvpClose(&m_hTvp);
        }
        ::FreeLibrary(m_hTvpAcs);
    }
    if (m_hTvmCtl != nullptr)
    {
        auto pfnTvmClose = tv::GetEntry<tv::TvmClose>(m_hTvmCtl);
        if (m_hTvm != 0 && pfnTvmClose != nullptr)
        {
            pfnTvmClose(m_hTvm, 0);
        }
        ::FreeLibrary(m_hTvmCtl);
    }
    m_hTvpAcs = nullptr;
    m_hTvmCtl = nullptr;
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
    auto pfnCount = tv::GetEntry<tv::TvpGetNumofEnableExternalInputs>(m_hTvpAcs);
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

// The one place where a reservation is created. It lives beside the
// notification callback, whose answer it waits for.
bool CmAgicTV::_SetReservation(RESERVEINFO* pReserve, bool bFlag)
{
    if (!m_bOpen)
        return false;

    RESERVEINFO defaults;
    if (!pReserve)
    {
        _ClerTvmReserveInfo(&defaults.m_tvmReserve);
        pReserve = &defaults;
    }

    auto pfnSet = tv::GetEntry<tv::TvmSetReservation>(m_hTvmCtl);
    if (!pfnSet)
        return false;
    s_nNotifyCode.store(kNoNotification, std::memory_order_release);
    if (pfnSet(m_hTvm, bFlag ? 1 : 0, &pReserve->m_tvmReserve) != 0)
        return false;

    // mAgicTV5 answers through the notification, possibly from a thread of its
    // own. Keep this thread's windows alive meanwhile: its new-reservation
    // window and anything else the thread owns go on working.
    for (int pass = 0; pass < kMaxPasses && s_nNotifyCode.load(std::memory_order_acquire) == kNoNotification; ++pass)
    {
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (s_nNotifyCode.load(std::memory_order_acquire) != kReservationMade)
        return false;
    const DWORD dwReserveID = s_dwNotifyData.load(std::memory_order_relaxed);

    // Read the reservation back as mAgicTV5 stored it, but keep the station
    // and kind the caller gave: mAgicTV5's record has no room for them.
    const CString strStation = pReserve->m_strStation;
    const DWORD dwKind = pReserve->m_dwKind;
    _FindReservation(dwReserveID, pReserve);
    pReserve->m_strStation = strStation;
    pReserve->m_dwKind = dwKind;
    _SetExSchedule(pReserve);
    return true;
}
