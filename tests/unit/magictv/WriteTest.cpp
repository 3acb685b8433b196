// CmAgicTV's writing operations against the stand-in: registrations with and
// without the user, their wait for mAgicTV5's notification, changes, stops and
// deletions, and what each leaves in ExSchedule.dat.
#include "ReserveScene.h"

#include "support/DecoyWindow.h"
#include "support/ScopedVariable.h"

#include <tlhelp32.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace
{

using standin::Answer;
using standin::DialogAnswer;

// Makes the stand-in's TvmCtl.dll call the notification callback of the
// connection opened last, and waits until it has.
void Notify(int nCode, DWORD dwData)
{
    typedef DWORD(WINAPI NotifyFn)(int, DWORD);
    FARPROC proc = ::GetProcAddress(::GetModuleHandleW(L"TvmCtl.dll"), MAKEINTRESOURCEA(100));
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(reinterpret_cast<NotifyFn*>(reinterpret_cast<void (*)()>(proc))(nCode, dwData), 0u);
}

// The members an operation may write back into a programme.
void ExpectSameProgram(const PROGRAMINFO& actual, const PROGRAMINFO& expected)
{
    EXPECT_EQ(actual.m_dwReserveID, expected.m_dwReserveID);
    EXPECT_EQ(actual.m_tStart.GetTime(), expected.m_tStart.GetTime());
    EXPECT_EQ(actual.m_tEnd.GetTime(), expected.m_tEnd.GetTime());
    EXPECT_EQ(actual.m_strStation, expected.m_strStation);
    EXPECT_EQ(actual.m_strTitle, expected.m_strTitle);
    EXPECT_EQ(actual.m_strDescription, expected.m_strDescription);
    EXPECT_EQ(actual.m_dwGenre, expected.m_dwGenre);
    EXPECT_EQ(actual.m_dwChannel, expected.m_dwChannel);
    EXPECT_EQ(actual.m_strChannelName, expected.m_strChannelName);
    EXPECT_EQ(actual.m_dwContinue, expected.m_dwContinue);
    EXPECT_EQ(actual.m_nMode, expected.m_nMode);
    EXPECT_EQ(actual.m_bOption, expected.m_bOption);
    EXPECT_EQ(actual.m_bKindHigh, expected.m_bKindHigh);
}

// The threads of this process.
int CountThreads()
{
    HANDLE hSnap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
    {
        return -1;
    }
    int nCount = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL bMore = ::Thread32First(hSnap, &entry); bMore; bMore = ::Thread32Next(hSnap, &entry))
    {
        if (entry.th32OwnerProcessID == ::GetCurrentProcessId())
        {
            ++nCount;
        }
    }
    ::CloseHandle(hSnap);
    return nCount;
}

const wchar_t kWaitVariable[] = L"YORVANE_REGISTRATION_WAIT_MS";

// The time a call takes, by the clock and in processor time of this process
// (every thread of it), in milliseconds.
class Stopwatch
{
public:
    Stopwatch() : m_ullStart(::GetTickCount64()), m_ullCpuStart(CpuMs()) {}
    ULONGLONG ElapsedMs() const { return ::GetTickCount64() - m_ullStart; }
    ULONGLONG CpuUsedMs() const { return CpuMs() - m_ullCpuStart; }

private:
    static ULONGLONG CpuMs()
    {
        FILETIME created, exited, kernel, user;
        ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
        auto toMs = [](const FILETIME& ft)
        { return ((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000; };
        return toMs(kernel) + toMs(user);
    }

    ULONGLONG m_ullStart;
    ULONGLONG m_ullCpuStart;
};

// A waiting registration sleeps: over a wait of a second or more it uses
// little of a processor (a pass-counting spin used all of one).
void ExpectAsleep(const Stopwatch& watch)
{
    EXPECT_LT(watch.CpuUsedMs(), watch.ElapsedMs() / 4) << "over " << watch.ElapsedMs() << " ms";
}

// Presses Cancel in a "新規予約" window that is still up after the time given,
// so that a test whose confirmation never comes fails instead of hanging.
class NewReservationGuard
{
public:
    explicit NewReservationGuard(DWORD dwMilliseconds)
        : m_hDone(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_thread(
              [this, dwMilliseconds]
              {
                  if (::WaitForSingleObject(m_hDone, dwMilliseconds) == WAIT_TIMEOUT)
                  {
                      HWND hWnd = ::FindWindowW(L"#32770", L"新規予約"); // the stand-in's dialog
                      if (hWnd != nullptr)
                      {
                          m_bFired = true;
                          ::PostMessageW(hWnd, WM_COMMAND, IDCANCEL, 0);
                      }
                  }
              })
    {
    }
    ~NewReservationGuard()
    {
        ::SetEvent(m_hDone);
        m_thread.join();
        ::CloseHandle(m_hDone);
    }
    bool Fired() const { return m_bFired; }

private:
    HANDLE m_hDone;
    std::atomic<bool> m_bFired{false};
    std::thread m_thread;
};

// Two inputs, channel identifiers 3 and 4, with a station preset to each;
// "now" is a week before the programmes of the tests.
class WriteTest : public ReserveScene
{
protected:
    void SetUp() override
    {
        ReserveScene::SetUp();
        SetNow(2009, 4, 13, 12, 0);
        SetPreset(L"書き側局3", 3);
        SetPreset(L"書き側局4", 4);
    }
    void TearDown() override
    {
        m_tv.Close();
        ReserveScene::TearDown();
    }

    // The stand-in's scene: the switches, both inputs, the reservations and
    // the ID the next new reservation gets. The object is opened and reads its
    // list.
    void Open(const std::vector<Switch>& switches, std::vector<standin::Reservation> reservations = {},
              DWORD dwNextID = 1)
    {
        standin::State state =
            Switched(Scene({Input(1, 3, "外部入力3"), Input(2, 4, "外部入力4")}, std::move(reservations)), switches);
        state.dwNextID = dwNextID;
        WriteState(state);
        ASSERT_TRUE(m_tv.Open(nullptr, 0));
        m_tv.GetReserveList();
    }

    // What the stand-in holds under an ID; false when it holds nothing.
    bool Stored(DWORD dwReserveID, RESERVEINFO& info) { return CmAgicTVTestAccess::FindById(m_tv, dwReserveID, &info); }

    // The calls of the stand-in whose name begins so.
    std::vector<std::string> Calls(const char* pszPrefix) const
    {
        std::vector<std::string> calls;
        for (const std::string& line : ReadCalls())
        {
            if (line.compare(0, std::strlen(pszPrefix), pszPrefix) == 0)
            {
                calls.push_back(line);
            }
        }
        return calls;
    }

    // Runs fn on a thread of its own once the stand-in has logged its
    // registration call (the call has returned by then, its window is gone),
    // or after 30 seconds.
    std::thread AfterRegistrationCall(std::function<void()> fn)
    {
        return std::thread(
            [this, fn]
            {
                for (int n = 0; n < 30000 && Calls("_TVM_SetReservation@12").empty(); ++n)
                {
                    ::Sleep(1);
                }
                fn();
            });
    }

    static void Set(PROGRAMINFO& program, const wchar_t* pszStation, CTime tStart, CTime tEnd,
                    const wchar_t* pszTitle = L"番組")
    {
        program.m_strStation = pszStation;
        program.m_tStart = tStart;
        program.m_tEnd = tEnd;
        program.m_strTitle = pszTitle;
    }

    CmAgicTV m_tv;
};

// Reservation 5 on input 3, Monday 20 April 21:00-22:00, with its line.
standin::Reservation Reservation5(DWORD dwWeekdays = 0)
{
    standin::Reservation r = Reservation({5, 1, 3, "2009-04-20 21:00", "2009-04-20 22:00", dwWeekdays,
                                          dwWeekdays != 0 ? "2010-04-19" : nullptr, "古い題", "外部入力3"});
    r.dwMode = 4;
    r.bOption = 1;
    return r;
}
const char kLine5[] = "0005,0003,2009/04/20_21:00,\"書き側局3\"";

TEST_F(WriteTest, SetReserveDlgThatIsNotConfirmedChangesNothing)
{
    struct Case
    {
        const char* name;
        Switch dialogs;
        Switch answer;
    };
    const Case cases[] = {
        {"cancelled, the call answers 3", Dialogs(DialogAnswer::Cancel), RegisterCancel(Answer::Return, 3)},
        {"cancelled, code 1", Dialogs(DialogAnswer::Cancel), RegisterCancel(Answer::Notify, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_tv.Close();
        Open({c.dialogs, c.answer}, {Reservation5()}, 7);
        WriteSchedule(ScheduleFile({kLine5}));
        // A notification from before the registration must not count for it.
        Notify(2, 5);

        PROGRAMINFO program;
        Set(program, L"書き側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0));
        PROGRAMINFO before;
        before = program;
        EXPECT_FALSE(m_tv.SetReserveDlg(&program));
        ExpectSameProgram(program, before);
        EXPECT_EQ(ReadSchedule(), ScheduleFile({kLine5}));
        RESERVEINFO info;
        EXPECT_FALSE(Stored(7, info));
    }
}

// A window of the test's thread that runs a function of the test for every
// WM_APP it handles.
class HandlerWindow
{
public:
    explicit HandlerWindow(std::function<void()> onApp)
    {
        s_onApp = std::move(onApp);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &HandlerWindow::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"YorvaneWriteTestHandler";
        ::RegisterClassW(&wc);
        m_hWnd =
            ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    ~HandlerWindow()
    {
        ::DestroyWindow(m_hWnd);
        s_onApp = nullptr;
    }
    HWND Get() const { return m_hWnd; }

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg == WM_APP && s_onApp)
        {
            s_onApp();
            return 0;
        }
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    static std::function<void()> s_onApp;
    HWND m_hWnd;
};
std::function<void()> HandlerWindow::s_onApp;

// Without any notification the wait runs until its bound, asleep, and the
// windows of the calling thread are served meanwhile. The bound here is the
// one the test variable shortens it to (that the variable can only shorten
// it, never lengthen it, is the bound's own: EnvironmentTest).
TEST_F(WriteTest, WaitWithoutNotificationEndsAtItsBoundServingTheThreadsWindows)
{
    const ULONGLONG kBoundMs = 1000;
    // Code that runs for the first time may cost processor time that is not
    // the wait's (an emulator translates it): one short wait runs first.
    {
        ScopedVariable wait(kWaitVariable, L"100");
        Open({Dialogs(DialogAnswer::Cancel), RegisterCancel(Answer::None)}, {Reservation5()}, 7);
        PROGRAMINFO program;
        Set(program, L"書き側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0));
        ASSERT_FALSE(m_tv.SetReserveDlg(&program));
    }
    m_tv.Close();
    ::DeleteFileW((m_strFolder + L"\\calls.log").c_str());
    ScopedVariable wait(kWaitVariable, std::to_wstring(kBoundMs).c_str());
    Open({Dialogs(DialogAnswer::Cancel), RegisterCancel(Answer::None), CallLog()}, {Reservation5()}, 7);
    WriteSchedule(ScheduleFile({kLine5}));
    std::atomic<bool> bInCall{false};
    int nHandledInCall = 0;
    HandlerWindow window([&] { nHandledInCall += bInCall ? 1 : 0; });
    ASSERT_NE(window.Get(), nullptr);

    // The message goes to the window once the stand-in's registration call
    // has returned (its window is gone by then): only the wait can handle it.
    std::thread poster = AfterRegistrationCall([&] { ::PostMessageW(window.Get(), WM_APP, 0, 0); });
    PROGRAMINFO program;
    Set(program, L"書き側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0));
    PROGRAMINFO before;
    before = program;
    bInCall = true;
    const Stopwatch watch;
    const bool bResult = m_tv.SetReserveDlg(&program);
    const ULONGLONG ullElapsed = watch.ElapsedMs();
    bInCall = false;
    poster.join();

    EXPECT_FALSE(bResult);
    EXPECT_GE(ullElapsed + 20, kBoundMs); // the tick count may be a tick late
    EXPECT_LT(ullElapsed, kBoundMs + 3000);
    ExpectAsleep(watch);
    EXPECT_EQ(nHandledInCall, 1);
    EXPECT_EQ(Calls("_TVM_SetReservation@12"), std::vector<std::string>{"_TVM_SetReservation@12 = 0"});
    ExpectSameProgram(program, before);
    EXPECT_EQ(ReadSchedule(), ScheduleFile({kLine5}));
    RESERVEINFO info;
    EXPECT_FALSE(Stored(7, info));
}

// mAgicTV5 answers late: the registration waits for it, asleep, and counts it.
TEST_F(WriteTest, SlowNotificationIsWaitedForAsleep)
{
    struct Case
    {
        const char* name;
        bool (CmAgicTV::*call)(PROGRAMINFO*);
        DWORD reserveID; // written back into the programme
    };
    const Case cases[] = {
        {"SetReserveDlg", &CmAgicTV::SetReserveDlg, 7},
        // Its confirming thread looks for a window all the while.
        {"SetReserve", &CmAgicTV::SetReserve, 0},
    };
    // Code that runs for the first time may cost processor time that is not
    // the wait's (an emulator translates it): each registration waits a
    // little once first.
    for (const Case& c : cases)
    {
        m_tv.Close();
        Open({Dialogs(DialogAnswer::Ok), NotifyDelay(100)}, {Reservation5()}, 7);
        PROGRAMINFO program;
        Set(program, L"書き側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0));
        ASSERT_TRUE((m_tv.*c.call)(&program)) << c.name;
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_tv.Close();
        ::DeleteFileW(SchedulePath().c_str());
        Open({Dialogs(DialogAnswer::Ok), NotifyDelay(1500)}, {Reservation5()}, 7);
        PROGRAMINFO program;
        Set(program, L"書き側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0));
        const Stopwatch watch;
        EXPECT_TRUE((m_tv.*c.call)(&program));
        EXPECT_GE(watch.ElapsedMs() + 20, 1500u);
        ExpectAsleep(watch);
        EXPECT_EQ(program.m_dwReserveID, c.reserveID);
        EXPECT_EQ(ReadSchedule(), ScheduleFile({"0007,0003,2009/04/21_21:00,\"書き側局3\""}));
    }
}

// A registration whose answer comes too late takes the reservation that
// appeared for its programme meanwhile. Its late answer reaches the next
// registration while that one's window is up, and is not taken for that
// one's: it names a reservation that was there before.
TEST_F(WriteTest, LateAnswerOfAnEarlierRegistrationIsNotTaken)
{
    Open({Dialogs(DialogAnswer::Ok), NotifyDelay(1500)}, {Reservation5()}, 7);
    PROGRAMINFO first;
    Set(first, L"書き側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0), L"一番目");
    {
        ScopedVariable wait(kWaitVariable, L"300");
        EXPECT_TRUE(m_tv.SetReserveDlg(&first));
    }
    EXPECT_EQ(first.m_dwReserveID, 7u);

    // The second window stays up until the first answer has come.
    standin::State state = ReadState();
    ASSERT_EQ(state.switches.dwNotifyDelay, 1500u);
    ASSERT_EQ(state.switches.dwDialogDelay, 0u);
    state.switches.dwNotifyDelay = 0;
    state.switches.dwDialogDelay = 2500;
    WriteState(state);
    PROGRAMINFO second;
    Set(second, L"書き側局3", At(2009, 4, 22, 21, 0), At(2009, 4, 22, 22, 0), L"二番目");
    ASSERT_TRUE(m_tv.SetReserveDlg(&second));
    EXPECT_EQ(second.m_dwReserveID, 8u);
    EXPECT_EQ(second.m_tStart, At(2009, 4, 22, 21, 0));
    EXPECT_EQ(second.m_strTitle, L"二番目");
    EXPECT_EQ(ReadSchedule(),
              ScheduleFile({"0007,0003,2009/04/21_21:00,\"書き側局3\"", "0008,0003,2009/04/22_21:00,\"書き側局3\""}));
}

// The user may change input, times and title in mAgicTV5's window: the
// reservation is recorded as stored. mAgicTV5's answer "made" under a new ID
// is kept even when its list does not show the reservation yet: recorded as
// asked. Without a usable answer in time, a new reservation for the
// programme (on its input, or under its title, and meeting its time) is
// taken; nothing new at all is a cancel that mAgicTV5 did not report; a new
// reservation that is not the programme's, or no list before the call, makes
// the registration say why it failed.
TEST_F(WriteTest, RegistrationIsRecordedAsMagicTvStoredIt)
{
    using Registration = CmAgicTV::Registration;
    struct Case
    {
        const char* name;
        std::vector<Switch> switches;
        const wchar_t* asked; // the programme's title
        Registration outcome;
        DWORD channel;        // of the programme afterwards, when made
        int startHour;        // ...
        int startMinute;      // ...
        const wchar_t* title; // ...
        const char* line;     // the entry written, when made
        size_t registrations; // calls of _TVM_SetReservation@12
        bool busyAfterCall;   // the list busy from the registration call on
    };
    const Case cases[] = {
        {"edited, notified",
         {EditNew(4, 30, L"利用者の題")},
         L"番組",
         Registration::Made,
         4,
         21,
         30,
         L"利用者の題",
         "0007,0004,2009/04/21_21:30,\"書き側局3\"",
         1,
         false},
        {"notified too late",
         {NotifyDelay(1500)},
         L"番組",
         Registration::Made,
         3,
         21,
         0,
         L"番組",
         "0007,0003,2009/04/21_21:00,\"書き側局3\"",
         1,
         false},
        // The late answer of an earlier registration comes while the list is
        // read before the call: it answers nothing of this one.
        {"another code while the list is read",
         {StrayNotify(1)},
         L"番組",
         Registration::Made,
         3,
         21,
         0,
         L"番組",
         "0007,0003,2009/04/21_21:00,\"書き側局3\"",
         1,
         false},
        // Any other code may be an earlier registration's late answer: the
        // listing tells, whatever the code.
        {"confirmed, code 5",
         {RegisterOk(Answer::Notify, 5)},
         L"番組",
         Registration::Made,
         3,
         21,
         0,
         L"番組",
         "0007,0003,2009/04/21_21:00,\"書き側局3\"",
         1,
         false},
        {"an earlier registration's late cancel first",
         {LateNotify(1), NotifyDelay(300)},
         L"番組",
         Registration::Made,
         3,
         21,
         0,
         L"番組",
         "0007,0003,2009/04/21_21:00,\"書き側局3\"",
         1,
         false},
        // mAgicTV5 lists a new reservation a moment after its answer.
        {"listed a moment late",
         {ListingDelay(700), EditNew(4, 30)},
         L"番組",
         Registration::Made,
         4,
         21,
         30,
         L"番組",
         "0007,0004,2009/04/21_21:30,\"書き側局3\"",
         1,
         false},
        {"listed too late",
         {ListingDelay(6000)},
         L"番組",
         Registration::MadeAsAsked,
         3,
         21,
         0,
         L"番組",
         "0007,0003,2009/04/21_21:00,\"書き側局3\"",
         1,
         false},
        {"notified, not listed",
         {NotifyDelay(300), EditNew(4, 30)},
         L"番組",
         Registration::MadeAsAsked,
         3,
         21,
         0,
         L"番組",
         "0007,0003,2009/04/21_21:00,\"書き側局3\"",
         1,
         true},
        {"edited, never notified",
         {RegisterOk(Answer::None), EditNew(0, 30)},
         L"番組",
         Registration::Made,
         3,
         21,
         30,
         L"番組",
         "0007,0003,2009/04/21_21:30,\"書き側局3\"",
         1,
         false},
        {"moved to another input, never notified",
         {RegisterOk(Answer::None), EditNew(4, 0)},
         L"番組",
         Registration::Made,
         4,
         21,
         0,
         L"番組",
         "0007,0004,2009/04/21_21:00,\"書き側局3\"",
         1,
         false},
        {"cancelled, never notified",
         {RegisterCancel(Answer::None), Dialogs(DialogAnswer::Cancel)},
         L"番組",
         Registration::NotMade,
         0,
         0,
         0,
         nullptr,
         nullptr,
         1,
         false},
        {"retitled and moved, never notified",
         {RegisterOk(Answer::None), EditNew(4, 120, L"別の題")},
         L"番組",
         Registration::Unconfirmed,
         0,
         0,
         0,
         nullptr,
         nullptr,
         1,
         false},
        {"retitled on another input, never notified",
         {RegisterOk(Answer::None), EditNew(4, 0, L"別の題")},
         L"番組",
         Registration::Unconfirmed,
         0,
         0,
         0,
         nullptr,
         nullptr,
         1,
         false},
        // An empty title is no programme's own.
        {"untitled, moved, never notified",
         {RegisterOk(Answer::None), EditNew(4, 120)},
         L"",
         Registration::Unconfirmed,
         0,
         0,
         0,
         nullptr,
         nullptr,
         1,
         false},
        {"list never ends before the call",
         {RepeatNextReservations()},
         L"番組",
         Registration::NotListed,
         0,
         0,
         0,
         nullptr,
         nullptr,
         0,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_tv.Close();
        ::DeleteFileW(SchedulePath().c_str());
        ::DeleteFileW((m_strFolder + L"\\calls.log").c_str());
        std::vector<Switch> switches = c.switches;
        switches.insert(switches.begin(), Dialogs(DialogAnswer::Ok));
        switches.push_back(CallLog());
        Open(switches, {Reservation5()}, 7);
        // mAgicTV5's list lagging behind its notification: busy, at every
        // call, once the registration call has returned.
        std::thread lagging;
        if (c.busyAfterCall)
        {
            lagging = AfterRegistrationCall(
                [&]
                {
                    standin::State state = ReadState();
                    state.switches.dwFailListingNext = 1000;
                    WriteState(state);
                });
        }
        ScopedVariable wait(kWaitVariable, L"500");
        PROGRAMINFO program;
        Set(program, L"書き側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0), c.asked);
        PROGRAMINFO before;
        before = program;

        const bool made = m_tv.SetReserveDlg(&program);
        if (lagging.joinable())
        {
            lagging.join();
        }
        EXPECT_EQ(made, c.outcome == Registration::Made || c.outcome == Registration::MadeAsAsked);
        EXPECT_EQ(m_tv.LastRegistration(), c.outcome);
        EXPECT_EQ(Calls("_TVM_SetReservation@12").size(), c.registrations);
        if (!made)
        {
            ExpectSameProgram(program, before);
            EXPECT_FALSE(ScheduleExists());
            continue;
        }
        EXPECT_EQ(program.m_dwReserveID, 7u);
        EXPECT_EQ(program.m_dwChannel, c.channel);
        EXPECT_EQ(program.m_tStart, At(2009, 4, 21, c.startHour, c.startMinute));
        EXPECT_EQ(program.m_strTitle, c.title);
        EXPECT_EQ(program.m_strStation, L"書き側局3");
        EXPECT_EQ(ReadSchedule(), ScheduleFile({c.line}));
    }
}

// A registration asked for while another one waits (by a handler that runs
// inside the wait, through any CmAgicTV) is refused without reaching mAgicTV5.
TEST_F(WriteTest, RegistrationInsideAnothersWaitIsRefused)
{
    Open({Dialogs(DialogAnswer::Ok), NotifyDelay(1000), CallLog()}, {Reservation5()}, 7);
    CmAgicTV other;
    ASSERT_TRUE(other.Open(nullptr, 0));
    other.GetReserveList();
    std::vector<bool> nested;
    HandlerWindow window(
        [&]
        {
            PROGRAMINFO inner;
            Set(inner, L"書き側局4", At(2009, 4, 23, 21, 0), At(2009, 4, 23, 22, 0));
            nested.push_back(other.SetReserveDlg(&inner));
            nested.push_back(m_tv.SetReserve(&inner));
        });
    std::thread poster = AfterRegistrationCall([&] { ::PostMessageW(window.Get(), WM_APP, 0, 0); });
    PROGRAMINFO program;
    Set(program, L"書き側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0));
    EXPECT_TRUE(m_tv.SetReserveDlg(&program));
    poster.join();

    EXPECT_EQ(nested, (std::vector<bool>{false, false}));
    EXPECT_EQ(program.m_dwReserveID, 7u);
    EXPECT_EQ(Calls("_TVM_SetReservation@12").size(), 1u);
    RESERVEINFO info;
    EXPECT_FALSE(Stored(8, info));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({"0007,0003,2009/04/21_21:00,\"書き側局3\""}));
    other.Close();
}

// WM_QUIT ends the wait at once and stays for the thread's own message loop.
TEST_F(WriteTest, QuitEndsTheWaitAndIsLeftForTheThreadsLoop)
{
    Open({Dialogs(DialogAnswer::Ok), RegisterOk(Answer::None), CallLog()}, {Reservation5()}, 7);
    const DWORD dwThread = ::GetCurrentThreadId();
    std::thread poster = AfterRegistrationCall([&] { ::PostThreadMessageW(dwThread, WM_QUIT, 7, 0); });
    PROGRAMINFO program;
    Set(program, L"書き側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0));
    const Stopwatch watch;
    EXPECT_FALSE(m_tv.SetReserveDlg(&program));
    poster.join();
    EXPECT_LT(watch.ElapsedMs(), 5000u);
    MSG msg = {};
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(ReadSchedule(), "");
}

TEST_F(WriteTest, SetReserveDlgConfirmedHandsBackTheStoredReservation)
{
    struct Case
    {
        const wchar_t* station;
        bool kindHigh;
        DWORD channel;
        const wchar_t* channelName;
        const char* line; // null: no line, no file
    };
    const Case cases[] = {
        {L"書き側局3", false, 3, L"外部入力3", "0007,0003,2009/04/21_21:00,\"書き側局3\""},
        {L"書き側局4", true, 4, L"外部入力4", "20007,0004,2009/04/21_21:00,\"書き側局4\""},
        // An unknown station goes to the first input and gets no line.
        {L"", false, 3, L"外部入力3", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.station)));
        m_tv.Close();
        ::DeleteFileW(SchedulePath().c_str());
        Open({Dialogs(DialogAnswer::Ok)}, {Reservation5()}, 7);

        PROGRAMINFO program;
        Set(program, c.station, At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0), L"新番組");
        program.m_bKindHigh = c.kindHigh;
        ASSERT_TRUE(m_tv.SetReserveDlg(&program));

        // The notification's ID, and the input and times mAgicTV5 stored.
        EXPECT_EQ(program.m_dwReserveID, 7u);
        EXPECT_EQ(program.m_dwChannel, c.channel);
        EXPECT_EQ(program.m_strChannelName, c.channelName);
        EXPECT_EQ(program.m_tStart, At(2009, 4, 21, 21, 0));
        EXPECT_EQ(program.m_tEnd, At(2009, 4, 21, 22, 0));
        EXPECT_EQ(program.m_strTitle, L"新番組");
        EXPECT_EQ(program.m_strStation, c.station);
        EXPECT_EQ(program.m_bKindHigh, c.kindHigh);
        RESERVEINFO info;
        ASSERT_TRUE(Stored(7, info));
        EXPECT_STREQ(info.m_tvmReserve.szTitle, "\x90\x56\x94\xd4\x91\x67"); // 新番組 in Shift_JIS
        if (c.line != nullptr)
        {
            EXPECT_EQ(ReadSchedule(), ScheduleFile({c.line}));
        }
        else
        {
            EXPECT_FALSE(ScheduleExists());
        }
    }
}

TEST_F(WriteTest, SetReserveRefusesAProgrammeOverlappingOnItsInput)
{
    Open({Dialogs(DialogAnswer::Ok), CallLog()}, {Reservation5()}, 7);
    PROGRAMINFO program;
    Set(program, L"書き側局3", At(2009, 4, 20, 21, 30), At(2009, 4, 20, 22, 30));
    const int nThreads = CountThreads();
    ASSERT_GT(nThreads, 0);
    EXPECT_FALSE(m_tv.SetReserve(&program));
    // A confirmation thread, once started, searches for a while: none runs.
    EXPECT_LE(CountThreads(), nThreads);
    EXPECT_TRUE(Calls("_TVM_SetReservation@12").empty());
    EXPECT_EQ(program.m_dwChannel, 3u); // written by the overlap test
    EXPECT_EQ(program.m_dwReserveID, 0u);
    RESERVEINFO info;
    EXPECT_FALSE(Stored(7, info));
    EXPECT_FALSE(ScheduleExists());
}

// A mAgicTV5 may number its reservations by place in start order: a new one
// before the others takes an ID that was held before. Its code 2 is its own
// all the same, since the reservation under that ID is the programme asked;
// the others keep their lines under their new IDs.
TEST_F(WriteTest, ARegistrationRenumberedIntoAHeldIdIsMade)
{
    // Notified, or never: then the listing shows it as new, under an ID held
    // before but not as it was held.
    for (const bool notified : {true, false})
    {
        SCOPED_TRACE(notified ? "notified" : "never notified");
        m_tv.Close();
        standin::Reservation held = Reservation5();
        held.dwReserveID = 1;
        Open({Dialogs(DialogAnswer::Ok), IdsByStart(), notified ? Switch() : RegisterOk(Answer::None)}, {held}, 2);
        WriteSchedule(ScheduleFile({"0001,0003,2009/04/20_21:00,\"書き側局3\""}));
        m_tv.GetReserveList();
        ScopedVariable wait(kWaitVariable, L"500");
        PROGRAMINFO program;
        Set(program, L"書き側局3", At(2009, 4, 19, 21, 0), At(2009, 4, 19, 22, 0));
        ASSERT_TRUE(m_tv.SetReserveDlg(&program));
        EXPECT_EQ(m_tv.LastRegistration(), CmAgicTV::Registration::Made);
        EXPECT_EQ(program.m_dwReserveID, 1u);
        EXPECT_EQ(program.m_tStart, At(2009, 4, 19, 21, 0));
        EXPECT_EQ(ReadSchedule(), ScheduleFile({"0002,0003,2009/04/20_21:00,\"書き側局3\"",
                                                "0001,0003,2009/04/19_21:00,\"書き側局3\""}));
    }
}

// After a renumbering, another reservation's line may carry the ID of the
// reservation whose line is written: a sweep whose listing could not be
// trusted keeps it, since it cannot tell whose it is.
TEST_F(WriteTest, ALineUnderTheWrittenIdIsKeptWhenTheListingCannotBeTrusted)
{
    standin::Reservation held = Reservation5();
    held.dwReserveID = 9;
    Open({}, {held}, 10);
    const char kHeldLine[] = "0009,0003,2009/04/20_21:00,\"書き側局3\"";
    WriteSchedule(ScheduleFile({kHeldLine}));

    // mAgicTV5 renumbered: the held reservation is 3 now, the new one 9; its
    // list is busy for the whole sweep.
    standin::State state = ReadState();
    state.reservations[0].dwReserveID = 3;
    standin::Reservation made = Reservation({9, 1, 3, "2009-04-21 21:00", "2009-04-21 22:00", 0, nullptr, "番組"});
    state.reservations.push_back(made);
    state.switches.dwFailListingNext = 100;
    WriteState(state);
    RESERVEINFO info;
    standin::ToRecord(made, info.m_tvmReserve);
    info.m_strStation = L"書き側局3";
    ASSERT_TRUE(CmAgicTVTestAccess::WriteSchedule(m_tv, &info));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({kHeldLine, "0009,0003,2009/04/21_21:00,\"書き側局3\""}));
}

// Without a trusted list of mAgicTV5's inputs there is no input to check
// a programme on, nor to book it on: nothing is asked of mAgicTV5, and the
// verdict says why.
TEST_F(WriteTest, NothingIsBookedWithoutATrustedInputsList)
{
    for (const char* pszEntry : {"_TVP_GetFirstExternalInfo@12", "_TVP_GetNextExternalInfo@12"})
    {
        SCOPED_TRACE(pszEntry);
        m_tv.Close();
        ::DeleteFileW((m_strFolder + L"\\calls.log").c_str());
        Open({Dialogs(DialogAnswer::Ok), CallLog(), Fail(pszEntry, 18)}, {}, 7);
        PROGRAMINFO program;
        Set(program, L"書き側局4", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0));
        PROGRAMINFO match;
        match = program;
        EXPECT_EQ(m_tv.FindReserve(&match), CmAgicTV::kReserveNoInput);
        EXPECT_TRUE(m_tv.InputsUnread());
        EXPECT_FALSE(m_tv.SetReserveDlg(&program));
        EXPECT_EQ(m_tv.LastRegistration(), CmAgicTV::Registration::NoInput);
        EXPECT_FALSE(m_tv.SetReserve(&program));
        EXPECT_EQ(m_tv.LastRegistration(), CmAgicTV::Registration::NoInput);
        EXPECT_TRUE(Calls("_TVM_SetReservation@12").empty());
        EXPECT_TRUE(ReadState().reservations.empty());
    }
}

// The collision check and the registration of one programme take one lookup
// of the station's input: a lookup that failed for the check (the first input
// checked) and would succeed for the registration must not book the preset's
// input, where another reservation sits.
TEST_F(WriteTest, WhatIsCheckedIsWhatIsBooked)
{
    standin::Reservation other = Reservation({5, 2, 4, "2009-04-21 21:00", "2009-04-21 22:00", 0, nullptr, "他局"});
    Open({Dialogs(DialogAnswer::Ok), FailPresetNext(1)}, {other}, 7);
    PROGRAMINFO program;
    Set(program, L"書き側局4", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0));
    PROGRAMINFO match;
    match = program;
    ASSERT_EQ(m_tv.FindReserve(&match), CmAgicTV::kReserveFree);
    EXPECT_EQ(match.m_dwChannel, 3u);
    ASSERT_TRUE(m_tv.SetReserveDlg(&program));
    EXPECT_FALSE(m_tv.StationInputKnown());
    RESERVEINFO info;
    ASSERT_TRUE(Stored(7, info));
    EXPECT_EQ(info.m_tvmReserve.ChannelInfo.dwChannel, 3u);
}

// A station whose preset names an input that no input carries is checked and
// booked on one input, the first: it is never booked over a reservation there.
TEST_F(WriteTest, StalePresetIsCheckedAndBookedOnTheSameInput)
{
    SetPreset(L"書き側局9", 9);
    Open({Dialogs(DialogAnswer::Ok), CallLog()}, {Reservation5()}, 7);
    PROGRAMINFO program;
    Set(program, L"書き側局9", At(2009, 4, 20, 21, 30), At(2009, 4, 20, 22, 30));
    PROGRAMINFO match;
    match = program;
    EXPECT_EQ(m_tv.FindReserve(&match), CmAgicTV::kReserveCollides);
    EXPECT_EQ(match.m_dwReserveID, 5u);
    EXPECT_FALSE(m_tv.SetReserve(&program));
    EXPECT_TRUE(Calls("_TVM_SetReservation@12").empty());

    // Right after reservation 5: free on input 3, and booked there.
    PROGRAMINFO later;
    Set(later, L"書き側局9", At(2009, 4, 20, 22, 0), At(2009, 4, 20, 23, 0));
    match = later;
    EXPECT_EQ(m_tv.FindReserve(&match), CmAgicTV::kReserveFree);
    EXPECT_EQ(match.m_dwChannel, 3u);
    ASSERT_TRUE(m_tv.SetReserveDlg(&later));
    EXPECT_EQ(later.m_dwChannel, 3u);
    RESERVEINFO info;
    ASSERT_TRUE(Stored(7, info));
    EXPECT_EQ(info.m_tvmReserve.ChannelInfo.dwChannel, 3u);
    EXPECT_EQ(ReadSchedule(), ScheduleFile({"0007,0003,2009/04/20_22:00,\"書き側局9\""}));
}

TEST_F(WriteTest, SetReserveConfirmsMagicTVsWindowByItself)
{
    // The stand-in leaves its window to the user: only the confirmation
    // thread can press OK.
    Open({Dialogs(DialogAnswer::User)}, {Reservation5()}, 7);
    PROGRAMINFO program;
    // Same time as reservation 5, on the other input.
    Set(program, L"書き側局4", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0), L"新番組");
    program.m_nMode = 2;
    program.m_bOption = true;
    bool bResult = false;
    {
        NewReservationGuard guard(30000);
        bResult = m_tv.SetReserve(&program);
        ASSERT_FALSE(guard.Fired()) << "nobody pressed OK in 新規予約";
    }
    EXPECT_TRUE(bResult);

    RESERVEINFO info;
    ASSERT_TRUE(Stored(7, info));
    EXPECT_EQ(info.m_tvmReserve.ChannelInfo.dwChannel, 4u);
    EXPECT_EQ(info.m_tvmReserve.dwMode, 3u);
    EXPECT_EQ(info.m_tvmReserve.bOption, 1);
    EXPECT_EQ(ReadSchedule(), ScheduleFile({"0007,0004,2009/04/20_21:00,\"書き側局4\""}));
    // Only the input comes back into the programme.
    EXPECT_EQ(program.m_dwChannel, 4u);
    EXPECT_EQ(program.m_dwReserveID, 0u);
}

// The confirming thread presses OK in the window of its own registration
// only: not in one of this program that was up before, nor in one that shows
// after the registration is over (the user's own).
TEST_F(WriteTest, SetReservePressesOnlyTheWindowOfItsRegistration)
{
    Open({Dialogs(DialogAnswer::User)}, {Reservation5()}, 7);
    DecoyWindow before(L"新規予約");
    ASSERT_TRUE(before.IsMade());
    PROGRAMINFO program;
    Set(program, L"書き側局4", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0));
    {
        NewReservationGuard guard(30000);
        EXPECT_TRUE(m_tv.SetReserve(&program));
        ASSERT_FALSE(guard.Fired()) << "nobody pressed OK in 新規予約";
    }
    RESERVEINFO info;
    EXPECT_TRUE(Stored(7, info));

    // mAgicTV5 refuses the registration at once: no window of its own shows.
    m_tv.Close();
    Open({Dialogs(DialogAnswer::User), Fail("_TVM_SetReservation@12", 1)}, {Reservation5()}, 7);
    EXPECT_FALSE(m_tv.SetReserve(&program));
    DecoyWindow after(L"新規予約");
    ASSERT_TRUE(after.IsMade());
    DecoyWindow::Serve(500);
    EXPECT_EQ(before.Clicks(), 0);
    EXPECT_EQ(after.Clicks(), 0);
}

// A new-reservation window of another program (mAgicTV5's own, opened by the
// user) that shows while the registration is under way is left alone; the
// registration's own window, slow to show, is confirmed.
TEST_F(WriteTest, SetReserveLeavesAnotherProgramsWindowAlone)
{
    Open({Dialogs(DialogAnswer::User), WindowDelay(2000)}, {Reservation5()}, 7);
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    std::wstring decoy = szSelf;
    decoy = decoy.substr(0, decoy.rfind(L'\\') + 1) + L"decoywindow.exe"; // copied beside the tests
    std::wstring commandLine = L"\"" + decoy + L"\" 新規予約 4000";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::atomic<bool> bInCall{true};
    std::atomic<bool> bShownInCall{false};
    // Started as the registration begins; its window shows while mAgicTV5's
    // is still to come.
    std::thread starter(
        [&]
        {
            if (!::CreateProcessW(decoy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process))
            {
                return;
            }
            for (int n = 0; n < 5000 && !bShownInCall && bInCall; ++n)
            {
                for (HWND hWnd = ::FindWindowExW(nullptr, nullptr, nullptr, L"新規予約"); hWnd != nullptr;
                     hWnd = ::FindWindowExW(nullptr, hWnd, nullptr, L"新規予約"))
                {
                    DWORD dwProcessId = 0;
                    ::GetWindowThreadProcessId(hWnd, &dwProcessId);
                    bShownInCall = bShownInCall || (dwProcessId == process.dwProcessId && bInCall);
                }
                ::Sleep(1);
            }
        });
    PROGRAMINFO program;
    Set(program, L"書き側局4", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0));
    {
        NewReservationGuard guard(30000);
        EXPECT_TRUE(m_tv.SetReserve(&program));
        EXPECT_FALSE(guard.Fired()) << "nobody pressed OK in 新規予約";
    }
    bInCall = false;
    starter.join();
    ASSERT_NE(process.hProcess, nullptr) << "decoywindow.exe did not start";
    EXPECT_TRUE(bShownInCall);
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD dwClicks = 1;
    ::GetExitCodeProcess(process.hProcess, &dwClicks);
    EXPECT_EQ(dwClicks, 0u);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    RESERVEINFO info;
    EXPECT_TRUE(Stored(7, info));
}

TEST_F(WriteTest, UpdateRereseChangesTheReservationButNotTheProgramme)
{
    Open({Dialogs(DialogAnswer::Ok)}, {Reservation5()});
    PROGRAMINFO program;
    Set(program, L"書き側局3", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0), L"新しい題");
    program.m_dwReserveID = 5; // as the list found it, on its input
    program.m_dwChannel = 3;
    PROGRAMINFO before;
    before = program;

    // Twice: the second entry replaces the first.
    ASSERT_TRUE(m_tv.UpdateResere(&program));
    ASSERT_TRUE(m_tv.UpdateResere(&program));
    ExpectSameProgram(program, before);
    EXPECT_EQ(ReadSchedule(), ScheduleFile({kLine5}));

    // The programme's fields over the reservation's own mode and option.
    RESERVEINFO info;
    ASSERT_TRUE(Stored(5, info));
    EXPECT_STREQ(info.m_tvmReserve.szTitle, "\x90\x56\x82\xb5\x82\xa2\x91\xe8"); // 新しい題
    EXPECT_EQ(info.m_tvmReserve.dwMode, 4u);
    EXPECT_EQ(info.m_tvmReserve.bOption, 1);

    // mAgicTV5 holds no reservation of that ID: the change is refused,
    // nothing is written.
    PROGRAMINFO other;
    Set(other, L"書き側局3", At(2009, 4, 20, 23, 0), At(2009, 4, 20, 23, 30));
    other.m_dwReserveID = 8;
    EXPECT_FALSE(m_tv.UpdateResere(&other));
    EXPECT_EQ(ReadSchedule(), ScheduleFile({kLine5}));
}

// An edited title too long for mAgicTV5's record is stored cut, not left as
// it was while the change reports success.
TEST_F(WriteTest, UpdateStoresATitleTooLongCut)
{
    Open({}, {Reservation5()});
    PROGRAMINFO program;
    Set(program, L"書き側局3", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0), std::wstring(64, L'\u3042').c_str());
    program.m_dwReserveID = 5; // the reservation it was found as, on its input
    program.m_dwChannel = 3;
    ASSERT_TRUE(m_tv.UpdateResere(&program));
    RESERVEINFO info;
    ASSERT_TRUE(Stored(5, info));
    std::string cut;
    for (int i = 0; i < 63; ++i)
    {
        cut += "\x82\xA0"; // あ
    }
    EXPECT_EQ(std::string(info.m_tvmReserve.szTitle), cut);
}

TEST_F(WriteTest, UpdateReserveDlgFillsTheProgrammeOnlyWhenConfirmed)
{
    struct Case
    {
        const char* name;
        DialogAnswer dialogs;
        bool confirmed;
    };
    for (const Case& c : {Case{"OK", DialogAnswer::Ok, true}, Case{"Cancel", DialogAnswer::Cancel, false}})
    {
        SCOPED_TRACE(c.name);
        m_tv.Close();
        ::DeleteFileW(SchedulePath().c_str());
        Open({Dialogs(c.dialogs)}, {Reservation5()});
        PROGRAMINFO program;
        Set(program, L"書き側局3", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0), L"新しい題");
        program.m_dwReserveID = 5;
        program.m_dwChannel = 3;
        PROGRAMINFO before;
        before = program;

        EXPECT_EQ(m_tv.UpdateReserveDlg(&program), c.confirmed);
        RESERVEINFO info;
        ASSERT_TRUE(Stored(5, info));
        if (c.confirmed)
        {
            EXPECT_EQ(program.m_dwReserveID, 5u);
            EXPECT_EQ(program.m_dwChannel, 3u);
            EXPECT_EQ(program.m_strChannelName, L"外部入力3");
            EXPECT_EQ(program.m_strTitle, L"新しい題");
            EXPECT_EQ(program.m_strStation, L"書き側局3");
            EXPECT_EQ(ReadSchedule(), ScheduleFile({kLine5}));
            EXPECT_STREQ(info.m_tvmReserve.szTitle, "\x90\x56\x82\xb5\x82\xa2\x91\xe8"); // 新しい題
        }
        else
        {
            ExpectSameProgram(program, before);
            EXPECT_FALSE(ScheduleExists());
            EXPECT_STREQ(info.m_tvmReserve.szTitle, "\x8c\xc3\x82\xa2\x91\xe8"); // 古い題
        }
    }
}

// A programme names the reservation it changes by its ID (as listed) or,
// with ID 0 (as the family's tools call), by its input and start; ID 0 is
// never sent to mAgicTV5.
TEST_F(WriteTest, UpdatesTellTheUsersCancelFromARefusalAndNeverSendIdZero)
{
    struct Case
    {
        const char* name;
        bool dialog;        // UpdateReserveDlg, else UpdateResere
        Switch sw;          // a switch of the scene
        DWORD id;           // the programme's ID: 5 as listed, or 0
        int startHour;      // 21 is reservation 5's; another is no reservation's
        bool result;        // what the update answers
        bool cancelled;     // ChangeCancelled() afterwards
        size_t changeCalls; // calls of the entry point that changes it
    };
    const Case cases[] = {
        {"silent, accepted", false, Dialogs(DialogAnswer::Ok), 5, 21, true, false, 1},
        {"silent, refused", false, Fail("_TVM_ModifyReservation@12", 7), 5, 21, false, false, 1},
        {"silent, no ID, found by input and start", false, Dialogs(DialogAnswer::Ok), 0, 21, true, false, 1},
        {"silent, no ID, no match", false, Dialogs(DialogAnswer::Ok), 0, 19, false, false, 0},
        {"dialog, confirmed", true, Dialogs(DialogAnswer::Ok), 5, 21, true, false, 1},
        {"dialog, cancelled", true, Dialogs(DialogAnswer::Cancel), 5, 21, false, true, 1},
        // A non-zero answer of the dialog has one documented meaning.
        {"dialog, not confirmed", true, Fail("_TVM_OpenModifyReservationDialog@12", 7), 5, 21, false, true, 1},
        {"dialog, no ID, found by input and start", true, Dialogs(DialogAnswer::Ok), 0, 21, true, false, 1},
        {"dialog, no ID, no match", true, Dialogs(DialogAnswer::Ok), 0, 19, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_tv.Close();
        ::DeleteFileW((m_strFolder + L"\\calls.log").c_str());
        Open({CallLog(), c.sw}, {Reservation5()});

        PROGRAMINFO program;
        Set(program, L"書き側局3", At(2009, 4, 20, c.startHour, 0), At(2009, 4, 20, c.startHour + 1, 0), L"新しい題");
        program.m_dwReserveID = c.id;
        program.m_dwChannel = 3; // where the list showed reservation 5
        const bool result = c.dialog ? m_tv.UpdateReserveDlg(&program) : m_tv.UpdateResere(&program);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_tv.ChangeCancelled(), c.cancelled);
        const char* entry = c.dialog ? "_TVM_OpenModifyReservationDialog@12" : "_TVM_ModifyReservation@12";
        const std::vector<std::string> calls = Calls(entry);
        EXPECT_EQ(calls.size(), c.changeCalls);
        if (c.result)
        {
            EXPECT_EQ(SavedReservation(5).strTitle, L"新しい題");
        }
    }

    // A cancel is not remembered past the next update.
    m_tv.Close();
    Open({Dialogs(DialogAnswer::Cancel)}, {Reservation5()});
    PROGRAMINFO program;
    Set(program, L"書き側局3", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0));
    program.m_dwReserveID = 5;
    program.m_dwChannel = 3;
    ASSERT_FALSE(m_tv.UpdateReserveDlg(&program));
    ASSERT_TRUE(m_tv.ChangeCancelled());
    EXPECT_TRUE(m_tv.UpdateResere(&program));
    EXPECT_FALSE(m_tv.ChangeCancelled());
}

// An update changes the reservation the programme was found as, by its ID,
// on that reservation's own input, even when the station's preset has moved
// to an input where another station's reservation sits at that time; when
// the reservation is gone, nothing changes.
TEST_F(WriteTest, UpdatesChangeOnlyTheReservationFoundOnItsOwnInput)
{
    struct Case
    {
        const char* name;
        bool dialog;
    };
    const char kLine6[] = "0006,0004,2009/04/20_21:00,\"書き側局4\"";
    for (const Case& c : {Case{"UpdateResere", false}, Case{"UpdateReserveDlg", true}})
    {
        SCOPED_TRACE(c.name);
        m_tv.Close();
        standin::Reservation other =
            Reservation({6, 2, 4, "2009-04-20 21:00", "2009-04-20 22:00", 0, nullptr, "他局の題", "外部入力4"});
        WriteSchedule(ScheduleFile({kLine5, kLine6}));
        Open({Dialogs(DialogAnswer::Ok)}, {Reservation5(), other});
        PROGRAMINFO match;
        Set(match, L"書き側局3", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0));
        ASSERT_EQ(m_tv.FindReserve(&match), CmAgicTV::kReservedOnce);
        ASSERT_EQ(match.m_dwReserveID, 5u);

        // mAgicTV5's change window moved the station to the second input.
        SetPreset(L"書き側局3", 4);
        match.m_strTitle = L"新しい題";
        EXPECT_TRUE(c.dialog ? m_tv.UpdateReserveDlg(&match) : m_tv.UpdateResere(&match));
        EXPECT_EQ(SavedReservation(5).channel.dwChannel, 3u);
        EXPECT_EQ(SavedReservation(5).strTitle, L"新しい題");
        EXPECT_EQ(Fields(Scene({}, {SavedReservation(6)})), Fields(Scene({}, {other})));
        EXPECT_EQ(ReadSchedule(), ScheduleFile({kLine6, kLine5})); // the entry goes last

        // Gone since it was found, or renumbered: mAgicTV5 now holds another
        // reservation under its ID (on another input, or at another time on
        // its input), or the weekly one it was is one-off now. Refused, and
        // nothing changes.
        standin::Reservation onOtherInput = other;
        onOtherInput.dwReserveID = 5;
        standin::Reservation atOtherTime =
            Reservation({5, 1, 3, "2009-04-20 23:00", "2009-04-20 23:30", 0, nullptr, "別の予約", "外部入力3"});
        standin::Reservation renumbered = Reservation5();
        renumbered.dwReserveID = 9;
        for (const std::vector<standin::Reservation>& held :
             {std::vector<standin::Reservation>{other}, std::vector<standin::Reservation>{onOtherInput, renumbered},
              std::vector<standin::Reservation>{atOtherTime, renumbered}})
        {
            m_tv.Close();
            Open({Dialogs(DialogAnswer::Ok)}, held);
            const std::string state = ReadStateText();
            EXPECT_FALSE(c.dialog ? m_tv.UpdateReserveDlg(&match) : m_tv.UpdateResere(&match));
            EXPECT_EQ(ReadStateText(), state);
            EXPECT_EQ(ReadSchedule(), ScheduleFile({kLine6, kLine5}));
        }
        SetPreset(L"書き側局3", 3);
    }

    // A weekly reservation is where it was listed while its weekdays and time
    // are: it is changed at its next occurrence.
    m_tv.Close();
    WriteSchedule(ScheduleFile({"0005,0003,WEK0100000_21:00,\"書き側局3\""}));
    Open({Dialogs(DialogAnswer::Ok)}, {Reservation5(0x02)});
    PROGRAMINFO weekly;
    Set(weekly, L"書き側局3", At(2009, 4, 27, 21, 0), At(2009, 4, 27, 22, 0), L"毎週の題");
    ASSERT_EQ(m_tv.FindReserve(&weekly), CmAgicTV::kReservedWeekly);
    PROGRAMINFO once;
    once = weekly;
    weekly.m_strTitle = L"毎週の新しい題";
    EXPECT_TRUE(m_tv.UpdateResere(&weekly));
    EXPECT_EQ(SavedReservation(5).strTitle, L"毎週の新しい題");
    m_tv.Close();
    Open({Dialogs(DialogAnswer::Ok)}, {Reservation5()});
    EXPECT_FALSE(m_tv.UpdateResere(&once));
}

TEST_F(WriteTest, ChangesOfAFilledRecordRewriteTheLineUnderItsNewKey)
{
    struct Case
    {
        const char* name;
        bool (*change)(CmAgicTV&, RESERVEINFO*);
    };
    const Case cases[] = {
        {"modify", &CmAgicTVTestAccess::Modify},
        {"modify in the dialog", &CmAgicTVTestAccess::ModifyInDialog},
        {"modify running", &CmAgicTVTestAccess::ModifyRunning},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_tv.Close();
        Open({Dialogs(DialogAnswer::Ok)}, {Reservation5()});
        WriteSchedule(ScheduleFile({kLine5}));

        RESERVEINFO info;
        info.m_strStation = L"書き側局3";
        ASSERT_TRUE(Stored(5, info));
        // Read back, the kind holds the line's whole first column (5): the
        // rewritten line must not count the ID twice.
        EXPECT_EQ(info.m_dwKind, 5u);
        info.m_tvmReserve.stStart.wHour = 22;
        info.m_tvmReserve.stEnd.wHour = 23;
        ASSERT_TRUE(c.change(m_tv, &info));
        EXPECT_EQ(ReadSchedule(), ScheduleFile({"0005,0003,2009/04/20_22:00,\"書き側局3\""}));
        RESERVEINFO stored;
        ASSERT_TRUE(Stored(5, stored));
        EXPECT_EQ(stored.m_tvmReserve.stStart.wHour, 22);

        // mAgicTV5 refuses an ID it does not hold: the file stays.
        info.m_tvmReserve.dwReserveID = 8;
        info.m_tvmReserve.stStart.wHour = 20;
        EXPECT_FALSE(c.change(m_tv, &info));
        EXPECT_EQ(ReadSchedule(), ScheduleFile({"0005,0003,2009/04/20_22:00,\"書き側局3\""}));
    }
}

TEST_F(WriteTest, DeleteReserveStopsWhatHasStartedAndDeletesTheRest)
{
    // Reservation 6 stays throughout and keeps its line; the line of 9, which
    // mAgicTV5 does not hold and which is over, goes only with a sweep. The
    // line of 8, not listed either but not over, stays: a listing cut short
    // looks just the same.
    const char kLine6[] = "0006,0004,2009/04/21_20:00,\"書き側局4\"";
    const char kLine8[] = "0008,0003,2009/04/22_21:00,\"書き側局3\"";
    const char kLine9[] = "0009,0003,2009/04/17_21:00,\"書き側局3\"";
    const char kWeekly5[] = "0005,0003,WEK0100000_21:00,\"書き側局3\"";
    struct Case
    {
        const char* name;
        DWORD weekdays;
        int now[3]; // 20 April, hour, minute, second
        Switch fail;
        bool result;
        std::vector<std::string> calls;
        bool kept; // reservation 5
        bool swept;
    };
    const Case cases[] = {
        {"one-off, started", 0, {21, 30, 0}, nullptr, true, {"_TVM_StopReservation@12 = 0"}, true, false},
        {"one-off, started, stop refused",
         0,
         {21, 30, 0},
         Fail("_TVM_StopReservation@12", 1),
         false,
         {"_TVM_StopReservation@12 = 1"},
         true,
         false},
        {"weekly, started",
         0x02,
         {21, 30, 0},
         nullptr,
         true,
         {"_TVM_StopReservation@12 = 0", "_TVM_DeleteReservation@8 = 0"},
         false,
         true},
        {"weekly, started, delete refused",
         0x02,
         {21, 30, 0},
         Fail("_TVM_DeleteReservation@8", 1),
         false,
         {"_TVM_StopReservation@12 = 0", "_TVM_DeleteReservation@8 = 1"},
         true,
         false},
        {"one-off, starting now", 0, {21, 0, 0}, nullptr, true, {"_TVM_DeleteReservation@8 = 0"}, false, true},
        {"one-off, starting in a second",
         0,
         {20, 59, 59},
         nullptr,
         true,
         {"_TVM_DeleteReservation@8 = 0"},
         false,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_tv.Close();
        ::DeleteFileW((m_strFolder + L"\\calls.log").c_str());
        Open({CallLog(), c.fail},
             {Reservation5(c.weekdays), Reservation({6, 2, 4, "2009-04-21 20:00", "2009-04-21 21:00"})});
        const char* line5 = c.weekdays != 0 ? kWeekly5 : kLine5;
        WriteSchedule(ScheduleFile({line5, kLine6, kLine8, kLine9}));
        SetNow(2009, 4, 20, c.now[0], c.now[1], c.now[2]);

        PROGRAMINFO program;
        program.m_dwReserveID = 5;
        program.m_tStart = At(2009, 4, 20, 21, 0);
        program.m_dwContinue = c.weekdays;
        EXPECT_EQ(m_tv.DeleteReserve(&program), c.result);

        std::vector<std::string> calls = Calls("_TVM_StopReservation");
        std::vector<std::string> deletes = Calls("_TVM_DeleteReservation");
        calls.insert(calls.end(), deletes.begin(), deletes.end());
        EXPECT_EQ(calls, c.calls);
        RESERVEINFO info;
        EXPECT_EQ(Stored(5, info), c.kept);
        if (c.swept)
        {
            EXPECT_EQ(ReadSchedule(), ScheduleFile({kLine6, kLine8}));
        }
        else
        {
            EXPECT_EQ(ReadSchedule(), ScheduleFile({line5, kLine6, kLine8, kLine9}));
        }
    }
}

TEST_F(WriteTest, ClosedObjectRefusesEveryOperation)
{
    struct Case
    {
        const char* name;
        std::function<bool(CmAgicTV&, PROGRAMINFO&)> call;
    };
    const Case cases[] = {
        {"SetReserve", [](CmAgicTV& tv, PROGRAMINFO& p) { return tv.SetReserve(&p); }},
        {"SetReserveDlg", [](CmAgicTV& tv, PROGRAMINFO& p) { return tv.SetReserveDlg(&p); }},
        {"UpdateResere", [](CmAgicTV& tv, PROGRAMINFO& p) { return tv.UpdateResere(&p); }},
        {"UpdateReserveDlg", [](CmAgicTV& tv, PROGRAMINFO& p) { return tv.UpdateReserveDlg(&p); }},
        {"DeleteReserve, started one-off",
         [](CmAgicTV& tv, PROGRAMINFO& p)
         {
             SetNow(2009, 4, 20, 21, 30);
             return tv.DeleteReserve(&p);
         }},
        {"DeleteReserve, started weekly",
         [](CmAgicTV& tv, PROGRAMINFO& p)
         {
             SetNow(2009, 4, 20, 21, 30);
             PROGRAMINFO weekly;
             weekly = p;
             weekly.m_dwContinue = 0x02;
             return tv.DeleteReserve(&weekly);
         }},
        {"DeleteReserve, not started", [](CmAgicTV& tv, PROGRAMINFO& p) { return tv.DeleteReserve(&p); }},
        {"_SetReservation", [](CmAgicTV& tv, PROGRAMINFO&) { return CmAgicTVTestAccess::Register(tv, nullptr, true); }},
        {"_UpdateContinueReservation",
         [](CmAgicTV& tv, PROGRAMINFO&)
         {
             RESERVEINFO info;
             info.m_strStation = L"書き側局3";
             info.m_tvmReserve.dwReserveID = 5;
             return CmAgicTVTestAccess::Modify(tv, &info);
         }},
        {"_UpdateContinueReservationDlg",
         [](CmAgicTV& tv, PROGRAMINFO&)
         {
             RESERVEINFO info;
             info.m_tvmReserve.dwReserveID = 5;
             return CmAgicTVTestAccess::ModifyInDialog(tv, &info);
         }},
        {"_UpdateRecoding",
         [](CmAgicTV& tv, PROGRAMINFO&)
         {
             RESERVEINFO info;
             info.m_tvmReserve.dwReserveID = 5;
             return CmAgicTVTestAccess::ModifyRunning(tv, &info);
         }},
        {"_StopRecoding", [](CmAgicTV& tv, PROGRAMINFO&) { return CmAgicTVTestAccess::Stop(tv, 5); }},
        {"_DeleteReservation", [](CmAgicTV& tv, PROGRAMINFO&) { return CmAgicTVTestAccess::Delete(tv, 5); }},
    };
    WriteState(Switched(Scene({Input(1, 3, "外部入力3"), Input(2, 4, "外部入力4")}, {Reservation5()}),
                        {Dialogs(DialogAnswer::Ok)}));
    WriteSchedule(ScheduleFile({kLine5}));
    const standin::State state = ReadState();
    for (bool bOpenedBefore : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (bOpenedBefore ? ", after Close" : ", never opened"));
            SetNow(2009, 4, 13, 12, 0);
            CmAgicTV tv;
            if (bOpenedBefore)
            {
                ASSERT_TRUE(tv.Open(nullptr, 0));
                tv.Close();
            }
            PROGRAMINFO program;
            Set(program, L"書き側局3", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0), L"新しい題");
            program.m_dwReserveID = 5;
            PROGRAMINFO before;
            before = program;
            EXPECT_FALSE(c.call(tv, program));
            ExpectSameProgram(program, before);
            EXPECT_EQ(Fields(ReadState()), Fields(state));
            EXPECT_EQ(ReadSchedule(), ScheduleFile({kLine5}));
        }
    }
}

} // namespace
